#pragma once

#include <QtGlobal>

// The lesson and a take of it played side by side: where the take must be for the lesson's
// time, so that both show the same moment of the count, and how fast it must play. The
// lesson leads; the take follows. Apart from any window or media layer.
namespace stepview::practice {

// One side's count: the media time of its "1" (-1: none marked, the start counts as the one),
// its tempo in beats a minute (0: none tapped) and its frames a second (0: unknown).
struct SideTiming {
    qint64 oneMs = -1;
    double bpm = 0;
    double fps = 0;
};

class SideClock {
public:
    SideClock() = default;
    SideClock(const SideTiming& lesson, const SideTiming& take) : lesson_(lesson), take_(take) {}

    const SideTiming& lesson() const { return lesson_; }
    const SideTiming& take() const { return take_; }

    // The take's tempo over the lesson's: 1.04 when the dancer was 4% faster. 1 when the
    // lesson has no tempo, or the take none of its own (it is assumed to be the lesson's).
    double tempoRatio() const;
    // The rate the take plays at while the lesson plays at speed: a take danced faster
    // covers a beat in less of its own time, so it plays slower to keep the count.
    double takeRate(double speed) const { return speed / tempoRatio(); }
    // True when the take plays at a rate of its own, which the view tells the dancer.
    bool takeRateDiffers() const;

    // The take's time of the count moment the lesson shows at lessonMs; before the take's
    // start it is below 0.
    double takePositionMs(qint64 lessonMs) const;
    // The lesson's time of the count moment the take shows at takeMs.
    double lessonPositionMs(qint64 takeMs) const;
    // The start of the take's frame nearest takePositionMs(lessonMs), held within the take
    // (0 to durationMs; durationMs 0: no end known). Without a frame rate, the position
    // rounded to the millisecond.
    qint64 takeFrameMs(qint64 lessonMs, qint64 durationMs = 0) const;

    // A step of the lesson by one frame (direction +1 or -1) from lessonMs: the lesson's
    // frame to show, and the take's frame nearest the same count.
    struct Step {
        qint64 lessonMs;
        qint64 takeMs;
    };
    Step step(qint64 lessonMs, int direction, qint64 takeDurationMs = 0) const;

private:
    double lessonBeatMs() const;
    double takeBeatMs() const;

    SideTiming lesson_;
    SideTiming take_;
};

}  // namespace stepview::practice
