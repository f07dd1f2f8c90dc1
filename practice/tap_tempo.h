#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The tempo a dancer taps. Each tap is taken at the lesson's media position, so that the
// intervals are the lesson's own time: tapping along at 0.5× gives the lesson's tempo.
namespace stepview::practice {

class TapTempo {
public:
    // Taps kept for the estimate.
    static constexpr int kMaxTaps = 8;
    // A longer pause (in either time) starts a new tapping.
    static constexpr qint64 kPauseMs = 2000;
    // Tempi outside these are taken for taps gone astray and leave the tempo as it was.
    static constexpr double kMinBpm = 20;
    static constexpr double kMaxBpm = 400;

    // A tap at mediaMs of the lesson and wallMs of a steady clock (the event's stamp). A tap
    // more than 2 s after the last one or before it, or one that is not later in the lesson
    // (paused, or moved back), begins a new tapping. Returns true when the tap gives a new tempo:
    // from the second tap on, when it lies between kMinBpm and kMaxBpm.
    bool tap(qint64 mediaMs, qint64 wallMs);
    // Forgets the taps (the tempo found stays).
    void restart();

    // The tempo found, in beats a minute of the lesson; 0 while there is none.
    double bpm() const { return bpm_; }
    // The taps of the current tapping.
    int taps() const { return int(taps_.size()); }

private:
    std::vector<qint64> taps_;
    qint64 lastWallMs_ = 0;
    double bpm_ = 0;
};

// Where taps fall in the lesson, from the time stamps of the key or click events that made
// them (the window system's milliseconds) rather than from when the main thread got to
// them: a busy thread hands the events on late, but their stamps keep the dancer's timing.
// The first tap of a run is placed at the lesson's position when it is handled; each later
// one at that place plus the time between the stamps at the speed played. A tap whose place
// lies far from the position read when it is handled (a seek, a pause, another speed) begins
// a new run, placed as the first.
class TapTimeline {
public:
    // Taps handled this much later or earlier (in the window system's time) than their place
    // says are taken for a jump of the lesson.
    static constexpr qint64 kSlackMs = 2000;

    // The lesson's time of a tap stamped stampMs, handled while the lesson played at rate and
    // stood at positionMs.
    qint64 lessonTime(qint64 stampMs, qint64 positionMs, double rate);
    void restart() { anchored_ = false; }

private:
    bool anchored_ = false;
    qint64 anchorStamp_ = 0;
    qint64 anchorLesson_ = 0;
    double anchorRate_ = 1.0;
};

// The tempo from tap times in milliseconds, the oldest first (at least two): the median of
// the intervals gives the beat, which places every tap on a beat (a tap left out spans two),
// and the line through those taps gives the tempo, so that no single early or late tap
// decides it. 0 when the taps do not rise.
double tempoOfTaps(const std::vector<qint64>& tapsMs);

// "182 BPM": the tempo rounded to whole beats; empty for no tempo.
QString bpmText(double bpm);

}  // namespace stepview::practice
