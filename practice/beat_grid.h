#pragma once

#include <QtGlobal>

// The counts of eight laid over a lesson: its tempo and the time of a count "1", both in the
// lesson's own time (the media position), so that a count depends on where the lesson is and
// never on a clock or on the speed it plays at.
namespace stepview::practice {

class BeatGrid {
public:
    // No grid: no tempo, no one.
    BeatGrid() = default;
    // bpm: beats a minute of the lesson at its own speed; oneMs: the media time of a "1".
    BeatGrid(double bpm, qint64 oneMs) : bpm_(bpm), one_(oneMs) {}

    // True with a tempo above zero and a one.
    bool isSet() const { return bpm_ > 0 && one_ >= 0; }
    double bpm() const { return bpm_; }
    qint64 one() const { return one_; }
    // One beat, in milliseconds of the lesson.
    double beatMs() const { return bpm_ > 0 ? 60000.0 / bpm_ : 0; }

    // The time of grid point n (n = 0 is the one, n = 8 the next one, n = -1 the eight before
    // it), rounded to the millisecond.
    qint64 pointMs(qint64 n) const;
    // The number of the grid point a beat begins on: the last point at or before positionMs.
    qint64 beatIndex(qint64 positionMs) const;

    // The count, 1 to 8, of the beat that holds positionMs (also before the one: the eight
    // before it, and so on); 0 without a grid. A beat begins on its grid point.
    int countAt(qint64 positionMs) const;
    // The count a frame shows: the count at the frame's middle, so that the count changes on
    // the frame nearest to its grid point (at most half a frame early or late).
    int countOfFrame(qint64 frameMs, double frameDurationMs) const;

    // The grid point nearest to positionMs (the later one of two as near); positionMs without
    // a grid.
    qint64 nearestPoint(qint64 positionMs) const;
    // The first grid point after / the last before positionMs; positionMs without a grid.
    qint64 nextPoint(qint64 positionMs) const;
    qint64 previousPoint(qint64 positionMs) const;
    // The first "1" at or after positionMs; positionMs without a grid.
    qint64 nextOne(qint64 positionMs) const;

    // The same tempo with the one moved by deltaMs (a frame back or forward). The one stays
    // at or after 0: a one moved before the lesson's start goes on by eight counts, which
    // leaves every count where it was.
    BeatGrid withOneMovedBy(qint64 deltaMs) const;

private:
    double bpm_ = 0;
    qint64 one_ = -1;
};

}  // namespace stepview::practice
