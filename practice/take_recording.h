#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>

#include "player/camera.h"
#include "store/takes.h"

// A take recorded while the lesson plays: the camera's frames go to the recorder, each
// stamped with the lesson position at the moment it was taken (not when it reached us), and
// the take goes into the lesson's takes folder once complete. The view tells it where the
// lesson is (each frame it shows, each start and pause, and the start a count-in leads to);
// frames taken during a count-in are stamped before the lesson's start by the time still to
// count. No window.
namespace stepview::practice {

class TakeRecording {
public:
    struct Callbacks {
        // The take is in place; a notice where it stopped early (a full disk).
        std::function<void(const store::Take& take, const QString& notice)> finished;
        // Nothing was kept; the notice says why.
        std::function<void(const QString& notice)> failed;
    };

    // now: the monotonic clock in nanoseconds, which camera frames are stamped on.
    TakeRecording(player::TakeRecorder& recorder, std::function<qint64()> now);
    ~TakeRecording();

    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // --- Where the lesson is ---
    // The lesson shows lessonMs now, playing at rate or standing still.
    void lessonAt(double lessonMs, double rate, bool playing);
    // A count-in runs: the lesson will play from startMs at rate at the clock time startNs.
    void lessonStartsAt(qint64 startNs, double startMs, double rate);
    // The lesson position at the clock time clockNs (the past, mostly): that of the last
    // report at or before it, moved on at its rate; but where the lesson reported nothing
    // after it for longer than two of its frames take, its frames stalled and the last one
    // showed: no more than two frames past it.
    double lessonMsAt(qint64 clockNs) const;
    // The time of one of the lesson's frames (40 ms unless told).
    void setLessonFrameMs(double ms) { frameMs_ = ms > 0 ? ms : 40; }

    // --- The recording ---
    // Starts a take of the lesson code from a camera at fps; false with error where it
    // cannot.
    bool start(const QString& code, double fps, QString* error);
    bool isRecording() const { return recording_; }
    // A frame from the camera; taken in while recording.
    void add(const player::CameraFrame& frame);
    // Ends it: the recorder finishes and the take is put in place (or failed is called).
    void stop();
    // Ends it, or the finishing under way, at once: waits up to waitMs for the recorder to
    // finish and puts the take in place before it returns; where the recorder cannot finish,
    // its files are deleted and nothing is left among the takes.
    void finishNow(int waitMs);

private:
    void recorderFinished(const QString& notice);
    void recorderFailed(const QString& notice);

    player::TakeRecorder& recorder_;
    std::function<qint64()> now_;
    Callbacks callbacks_;
    std::unique_ptr<store::RecordedTake> take_;
    bool recording_ = false;
    // The lesson's last moments reported, oldest first: at ns it was at ms, moving at rate
    // (0: still).
    struct Anchor {
        qint64 ns;
        double ms;
        double rate;
    };
    std::deque<Anchor> anchors_;
    double frameMs_ = 40;
    // A start a count-in leads to: before startNs_ the lesson stands at startMs_; 0: none.
    qint64 startNs_ = 0;
    double startMs_ = 0;
    double startRate_ = 1;
};

}  // namespace stepview::practice
