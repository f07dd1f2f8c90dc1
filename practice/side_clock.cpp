#include "practice/side_clock.h"

#include <algorithm>
#include <cmath>

namespace stepview::practice {

namespace {

qint64 oneOf(const SideTiming& side) {
    return side.oneMs >= 0 ? side.oneMs : 0;
}

// The start of the frame nearest ms at fps frames a second.
double nearestFrame(double ms, double fps) {
    if (fps <= 0) return ms;
    return std::round(ms * fps / 1000.0) * 1000.0 / fps;
}

}  // namespace

double SideClock::tempoRatio() const {
    if (lesson_.bpm <= 0 || take_.bpm <= 0) return 1.0;
    return take_.bpm / lesson_.bpm;
}

bool SideClock::takeRateDiffers() const {
    return std::abs(tempoRatio() - 1.0) >= 0.005;
}

double SideClock::lessonBeatMs() const {
    return lesson_.bpm > 0 ? 60000.0 / lesson_.bpm : 1.0;
}

double SideClock::takeBeatMs() const {
    return lessonBeatMs() / tempoRatio();
}

double SideClock::takePositionMs(qint64 lessonMs) const {
    const double beats = double(lessonMs - oneOf(lesson_)) / lessonBeatMs();
    return double(oneOf(take_)) + beats * takeBeatMs();
}

double SideClock::lessonPositionMs(qint64 takeMs) const {
    const double beats = double(takeMs - oneOf(take_)) / takeBeatMs();
    return double(oneOf(lesson_)) + beats * lessonBeatMs();
}

qint64 SideClock::takeFrameMs(qint64 lessonMs, qint64 durationMs) const {
    double ms = nearestFrame(takePositionMs(lessonMs), take_.fps);
    if (durationMs > 0 && ms > double(durationMs)) {
        // The last frame that starts before the end.
        ms = take_.fps > 0
                 ? std::ceil(double(durationMs) * take_.fps / 1000.0 - 1) * 1000.0 / take_.fps
                 : double(durationMs);
    }
    // Frames start on whole milliseconds at or after the frame's exact time.
    return std::max<qint64>(0, qint64(std::ceil(ms - 1e-6)));
}

SideClock::Step SideClock::step(qint64 lessonMs, int direction, qint64 takeDurationMs) const {
    const int by = direction < 0 ? -1 : 1;
    qint64 next = lessonMs + by;
    if (lesson_.fps > 0) {
        const double frame = 1000.0 / lesson_.fps;
        // The frame that holds lessonMs, then the one before or after it.
        const double index = std::floor((double(lessonMs) + 1e-6) / frame) + by;
        next = qint64(std::ceil(std::max(0.0, index) * frame - 1e-6));
    }
    next = std::max<qint64>(0, next);
    return {next, takeFrameMs(next, takeDurationMs)};
}

}  // namespace stepview::practice
