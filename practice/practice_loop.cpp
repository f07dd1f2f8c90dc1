#include "practice/practice_loop.h"

#include <cmath>

namespace stepview::practice {

void PracticeLoop::setSpeed(double speed) {
    // On the grid of steps, so that repeated steps never drift (0.05 is no binary fraction).
    speed_ = qBound(kMinSpeed, std::round(speed / kSpeedStep) * kSpeedStep, kMaxSpeed);
}

void PracticeLoop::setA(qint64 ms) {
    a_ = qMax<qint64>(0, ms);
    if (b_ >= 0 && b_ <= a_) b_ = -1;
}

void PracticeLoop::setB(qint64 ms) {
    b_ = qMax<qint64>(0, ms);
    if (a_ >= 0 && a_ >= b_) a_ = -1;
}

void PracticeLoop::setGapSeconds(int seconds) {
    gapSeconds_ = (seconds == 1 || seconds == 2 || seconds == 4) ? seconds : 0;
}

void PracticeLoop::nextGap() {
    setGapSeconds(gapSeconds_ == 0 ? 1 : gapSeconds_ * 2);
}

bool PracticeLoop::completeRepeat(qint64 durationMs, double frameMs) {
    if (frameMs > 0) {
        // The frames from the loop's start up to B, or up to the lesson's end (the last frame
        // starts a frame before it).
        const qint64 end = b_ >= 0 ? b_ : durationMs - qint64(frameMs);
        if ((b_ >= 0 || durationMs >= 0) && end - start() < frameMs) return false;
    }
    ++repeats_;
    if (!trainerOn_ || speed_ >= kTrainerTop - 1e-9) return false;
    setSpeed(qMin(kTrainerTop, speed_ + kSpeedStep));
    return true;
}

}  // namespace stepview::practice
