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

    // A tap at mediaMs of the lesson and wallMs of a steady clock. A tap more than 2 s after
    // the last one, or one that is not later in the lesson (paused, or moved back), begins a
    // new tapping. Returns true when the tap gives a new tempo: from the second tap on, when it
    // lies between kMinBpm and kMaxBpm.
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

// The tempo from tap times in milliseconds, the oldest first (at least two): the median of
// the intervals gives the beat, which places every tap on a beat (a tap left out spans two),
// and the line through those taps gives the tempo, so that no single early or late tap
// decides it. 0 when the taps do not rise.
double tempoOfTaps(const std::vector<qint64>& tapsMs);

// "182 BPM": the tempo rounded to whole beats; empty for no tempo.
QString bpmText(double bpm);

}  // namespace stepview::practice
