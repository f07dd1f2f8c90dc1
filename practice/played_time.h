#pragma once

#include <QtGlobal>

// The time a lesson has been practised: counted while its frames move on in a play, not while
// the view merely reads playing. A play that stands still (the picture held by a seek, a slow
// start or a fault) adds at most one frame's worth when it moves on again.
namespace stepview::practice {

class PlayedTime {
public:
    // The most one step between two frames adds: longer than a frame lasts at the slowest
    // speed of a lesson of ten frames a second.
    static constexpr qint64 kLongestStepMs = 500;

    explicit PlayedTime(qint64 totalMs = 0) : totalMs_(totalMs) {}

    // A frame at frameMs of the lesson shown at wallMs (a steady clock), while the lesson
    // plays or not: the time from the previous frame of the play counts once this one differs.
    void frameShown(qint64 frameMs, qint64 wallMs, bool playing);
    // The play stopped (a pause, its end, another lesson): nothing counts until frames come
    // in a play again.
    void stopped() { lastWallMs_ = -1; }
    qint64 totalMs() const { return totalMs_; }

private:
    qint64 totalMs_;
    qint64 lastFrameMs_ = -1;
    qint64 lastWallMs_ = -1;  // when the frame on show came in this play; -1 for none
};

}  // namespace stepview::practice
