#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace stepview::media {

// The video sink of the engine's pipeline: converts each frame on the processor to BGRx,
// which a QImage (Format_RGB32) takes as it is, and keeps the latest one for the engine's
// thread. The image shares the decoded buffer; nothing is copied.
class FrameTap {
public:
    struct Frame {
        QImage image;
        qint64 timeNs = -1;  // its timestamp in the file
        qint64 durationNs = 0;
        QSize displaySize;  // its size with the pixel aspect ratio applied
        unsigned generation = 0;
    };

    FrameTap() = default;
    FrameTap(const FrameTap&) = delete;
    FrameTap& operator=(const FrameTap&) = delete;

    // The sink for the playbin (a new floating element), which calls waiting on its
    // streaming thread whenever a frame is waiting that was not waiting before.
    GstElement* makeSink(std::function<void()> waiting);

    // Frames from now on belong to generation; one still waiting is dropped.
    void setGeneration(unsigned generation);
    // The frame waiting, if any, and of the current generation.
    bool take(Frame& frame);

    // Of the latest frame taken; empty or 0 while none has been.
    QSize displaySize() const { return shown_.displaySize; }
    qint64 frameDurationNs() const { return shown_.durationNs; }
    qint64 frameTimeNs() const { return shown_.timeNs; }
    void forget() { shown_ = Frame{}; }

    // From the sink's thread.
    void deliver(GstSample* sample);

private:
    std::function<void()> waiting_;
    mutable std::mutex mutex_;
    Frame latest_;  // guarded by mutex_
    bool pending_ = false;
    unsigned generation_ = 0;
    Frame shown_;  // the engine's thread only
};

}  // namespace stepview::media
