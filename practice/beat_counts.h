#pragma once

#include <QString>
#include <QtGlobal>

#include "practice/beat_grid.h"
#include "practice/tap_tempo.h"

// The counts of one lesson as the practice view keeps them: the tempo tapped, the one
// marked, whether the counts show and whether plays are counted in.
namespace stepview::practice {

// What is remembered per lesson.
struct BeatSettings {
    double bpm = 0;      // 0: no tempo
    qint64 one = -1;     // media time of a "1"; -1: none
    bool counts = true;  // the counts show (with a tempo and a one)
    bool countIn = false;

    bool operator==(const BeatSettings&) const = default;
};

class BeatCounts {
public:
    void setSettings(const BeatSettings& settings);
    const BeatSettings& settings() const { return settings_; }
    BeatGrid grid() const { return BeatGrid(settings_.bpm, settings_.one); }

    // A tap of the tempo at the lesson's mediaMs (wallMs from a steady clock, for pauses).
    // True when it gives a new tempo.
    bool tap(qint64 mediaMs, qint64 wallMs);
    // The tempo typed or nudged: bpm rounded to a whole beat, within TapTempo's range; the
    // tapping under way ends. False, with nothing changed, for a tempo out of range.
    bool setBpm(double bpm);
    // Taps of the tapping under way.
    int taps() const { return taps_.taps(); }
    // The one at the frame on show.
    void markOne(qint64 frameMs);
    // The one a frame back (-1) or forward (1); false without a one.
    bool moveOne(int frames, double frameDurationMs);
    void setCountsShown(bool shown) { settings_.counts = shown; }
    void setCountIn(bool on) { settings_.countIn = on; }

    // The count to show over the frame on show: 1 to 8, or 0 for none (hidden, or no tempo
    // or one).
    int countToShow(qint64 frameMs, double frameDurationMs) const;
    // Where a loop mark at ms lands: on the nearest count with a tempo and a one, else at ms.
    qint64 snapped(qint64 ms) const { return grid().nearestPoint(ms); }
    // True when plays are counted in: count-in on, with a tempo and a one.
    bool countsIn() const { return settings_.countIn && grid().isSet(); }
    // "182 BPM"; empty without a tempo.
    QString tempoText() const { return bpmText(settings_.bpm); }

private:
    BeatSettings settings_;
    TapTempo taps_;
};

}  // namespace stepview::practice
