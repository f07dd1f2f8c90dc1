/*
 * Turns the dancer's taps into a tempo and places taps on the lesson's timeline. TapTempo::tap
 * gathers the taps' media times, starts over after a pause or a backward step, and keeps the last
 * kMaxTaps; it then asks tempoOfTaps for the tempo. tempoOfTaps puts each tap on a whole beat and
 * fits a line through them. TapTimeline anchors a run at the position where it was handled and
 * places later stamps from that anchor at the rate played. bpmText formats the result.
 */
#include "practice/tap_tempo.h"

#include <algorithm>
#include <cmath>

namespace stepview::practice {

bool TapTempo::tap(qint64 mediaMs, qint64 wallMs) {
    if (!taps_.empty()) {
        const qint64 media = mediaMs - taps_.back();
        const qint64 wall = wallMs - lastWallMs_;
        // Clearing before the push makes this tap the first of the new tapping.
        if (media <= 0 || media > kPauseMs || wall < 0 || wall > kPauseMs) taps_.clear();
    }
    taps_.push_back(mediaMs);
    lastWallMs_ = wallMs;
    // Only one tap is added per call, so dropping the oldest keeps the size at kMaxTaps.
    if (int(taps_.size()) > kMaxTaps) taps_.erase(taps_.begin());
    if (taps_.size() < 2) return false;
    const double bpm = tempoOfTaps(taps_);
    // Out-of-range taps stay in taps_; only bpm_ is left as it was.
    if (bpm < kMinBpm || bpm > kMaxBpm) return false;
    bpm_ = bpm;
    return true;
}

void TapTempo::restart() {
    taps_.clear();
}

qint64 TapTimeline::lessonTime(qint64 stampMs, qint64 positionMs, double rate) {
    // Rates are compared exactly, so any change of speed re-anchors. Example: anchor at stamp
    // 1000, lesson 5000, rate 0.5; a tap stamped 1600 is placed at 5300.
    if (anchored_ && rate == anchorRate_ && stampMs >= anchorStamp_ && rate > 0) {
        const qint64 placed =
            anchorLesson_ + qint64(std::llround(double(stampMs - anchorStamp_) * rate));
        // Dividing by rate turns the lesson gap back into the window system's time. Example: a
        // position of 5320 against 5300 gives 40 ≤ 2000, so the tap is placed.
        if (std::abs(double(positionMs - placed)) / rate <= double(kSlackMs)) return placed;
    }
    anchored_ = true;
    anchorStamp_ = stampMs;
    anchorLesson_ = positionMs;
    anchorRate_ = rate;
    return positionMs;
}

double tempoOfTaps(const std::vector<qint64>& tapsMs) {
    if (tapsMs.size() < 2) return 0;
    std::vector<double> intervals;
    for (size_t i = 1; i < tapsMs.size(); ++i)
        intervals.push_back(double(tapsMs[i] - tapsMs[i - 1]));
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const size_t half = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    if (median <= 0) return 0;

    // Each tap's beat: the intervals counted in median beats (at least one).
    std::vector<double> beats{0};
    for (double interval : intervals)
        beats.push_back(beats.back() + std::max(1.0, std::round(interval / median)));

    // Least squares: tap time = start + beat × slope.
    const double n = double(tapsMs.size());
    double meanBeat = 0, meanTime = 0;
    for (size_t i = 0; i < tapsMs.size(); ++i) {
        meanBeat += beats[i] / n;
        meanTime += double(tapsMs[i] - tapsMs[0]) / n;
    }
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < tapsMs.size(); ++i) {
        covariance += (beats[i] - meanBeat) * (double(tapsMs[i] - tapsMs[0]) - meanTime);
        variance += (beats[i] - meanBeat) * (beats[i] - meanBeat);
    }
    // Beats rise by at least one per tap, so the variance is above zero. The slope is in ms per
    // beat, so 500 gives 120 BPM.
    const double beatMs = covariance / variance;
    return beatMs > 0 ? 60000.0 / beatMs : 0;
}

QString bpmText(double bpm) {
    if (bpm <= 0) return {};
    return QStringLiteral("%1 BPM").arg(std::lround(bpm));
}

}  // namespace stepview::practice
