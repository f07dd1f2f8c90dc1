#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>

#include "player/camera.h"

// The camera's pictures shown late, so that the dancer finishes a figure and then sees it.
// The frames are kept as the camera gave them (JPEG), and the delay is held in time, not in
// frames: a camera lowers its rate in dim light, and the picture stays as late as asked. A
// new delay takes effect at once, the stream going on: the picture jumps to the moment the
// new delay names, or holds where that moment has not been kept. Frozen, the picture stays
// on its frame while frames keep coming in, and the frames kept can be browsed one by one or
// by time. No window: the view feeds it the camera's frames and draws what it shows.
namespace stepview::practice {

class CameraDelay {
public:
    static constexpr qint64 kMaxDelayMs = 60000;
    // Kept behind the present whatever the delay, for browsing a frozen picture.
    static constexpr qint64 kKeptMs = 60000;
    // The most the frames kept may take; the oldest go first beyond it. A minute of 720p at
    // 30 fps from a webcam takes 100 to 180 MB.
    static constexpr qint64 kBudgetBytes = 200 * 1024 * 1024;

    // now: the monotonic clock in nanoseconds, which the frames are stamped on.
    explicit CameraDelay(std::function<qint64()> now);

    // 0 to kMaxDelayMs.
    void setDelayMs(qint64 ms);
    qint64 delayMs() const { return delayNs_ / 1000000; }

    // A new frame from the camera (in the order taken); the frames older than needed go.
    void add(const player::CameraFrame& frame);
    // Forgets every frame (a camera closed or another opened); the freeze ends.
    void clear();

    // The frame to show now: frozen, the frame browsed to; else the newest frame taken at
    // least the delay ago, or the oldest kept while none was taken that long ago. Null
    // while there is no frame.
    const player::CameraFrame* shown() const;
    // True while no frame kept is as old as the delay (just opened, or a longer delay just
    // set): the picture holds on the oldest one.
    bool holding() const;

    // --- Freeze and browse ---
    void setFrozen(bool frozen);
    void toggleFrozen() { setFrozen(!frozen_); }
    bool isFrozen() const { return frozen_; }
    // Frozen: frames forward (+) or back (-) from the frame on show, within those kept.
    void stepFrames(int frames);
    // Frozen: the frame nearest the one on show moved by ms (+: later), within those kept.
    void moveMs(qint64 ms);

    // The frames kept and the bytes their pictures take.
    qsizetype frameCount() const { return qsizetype(frames_.size()); }
    qint64 bytes() const { return bytes_; }

private:
    // The index of the newest frame taken at or before clockNs; -1 for none.
    qsizetype indexAtOrBefore(qint64 clockNs) const;
    qsizetype frozenIndex() const;
    void freezeAt(qsizetype index);
    void prune();

    std::function<qint64()> now_;
    std::deque<player::CameraFrame> frames_;
    qint64 bytes_ = 0;
    qint64 delayNs_ = 0;
    bool frozen_ = false;
    qint64 frozenNumber_ = -1;  // the frame on show while frozen
    qint64 frozenClockNs_ = -1;
};

}  // namespace stepview::practice
