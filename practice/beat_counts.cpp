/*
 * Holds one lesson's BeatSettings beside a TapTempo: taps and typed tempos set bpm, new settings
 * or a typed tempo restart the tapping, and the grid rebuilt from bpm and one answers the counts
 * and moves the one.
 */
#include "practice/beat_counts.h"

#include <cmath>

namespace stepview::practice {

void BeatCounts::setSettings(const BeatSettings& settings) {
    settings_ = settings;
    taps_.restart();
}

bool BeatCounts::tap(qint64 mediaMs, qint64 wallMs) {
    if (!taps_.tap(mediaMs, wallMs)) return false;
    settings_.bpm = taps_.bpm();
    return true;
}

bool BeatCounts::setBpm(double bpm) {
    const double whole = std::round(bpm);
    // Written negated so that a NaN fails too; e.g. 182.4 is kept as 182.
    if (!(whole >= TapTempo::kMinBpm && whole <= TapTempo::kMaxBpm)) return false;
    settings_.bpm = whole;
    taps_.restart();
    return true;
}

void BeatCounts::markOne(qint64 frameMs) {
    settings_.one = qMax<qint64>(0, frameMs);
}

bool BeatCounts::moveOne(int frames, double frameDurationMs) {
    if (settings_.one < 0 || frameDurationMs <= 0) return false;
    const qint64 delta = std::llround(frames * frameDurationMs);
    if (settings_.bpm > 0) {
        // With a tempo, a one moved before 0 goes on by eight counts; without a tempo, it stops at
        // 0.
        settings_.one = grid().withOneMovedBy(delta).one();
    } else {
        settings_.one = qMax<qint64>(0, settings_.one + delta);
    }
    return true;
}

int BeatCounts::countToShow(qint64 frameMs, double frameDurationMs) const {
    if (!settings_.counts || frameMs < 0) return 0;
    return grid().countOfFrame(frameMs, frameDurationMs);
}

}  // namespace stepview::practice
