/*
 * Each grid point is the one plus n beats of 60000/bpm ms, rounded on its own, so beatIndex
 * squares a floating guess with those rounded points and every count and point lookup goes through
 * it.
 */
#include "practice/beat_grid.h"

#include <cmath>

namespace stepview::practice {

qint64 BeatGrid::pointMs(qint64 n) const {
    // Example: bpm 120, one at 1000: point 3 is at 2500, point -1 at 500.
    return std::llround(double(one_) + double(n) * 60000.0 / bpm_);
}

qint64 BeatGrid::beatIndex(qint64 positionMs) const {
    // A first guess from the tempo, then made to agree with the rounded grid points, so that
    // a position exactly on a point always lies in the beat that begins there.
    qint64 n = qint64(std::floor(double(positionMs - one_) * bpm_ / 60000.0));
    while (pointMs(n + 1) <= positionMs) ++n;
    while (pointMs(n) > positionMs) --n;
    return n;
}

int BeatGrid::countAt(qint64 positionMs) const {
    if (!isSet()) return 0;
    // Remainder taken twice so negative indices map too: index -1 gives 7, count 8.
    return int(((beatIndex(positionMs) % 8) + 8) % 8) + 1;
}

int BeatGrid::countOfFrame(qint64 frameMs, double frameDurationMs) const {
    return countAt(frameMs + qint64(std::floor(frameDurationMs / 2)));
}

qint64 BeatGrid::nearestPoint(qint64 positionMs) const {
    if (!isSet()) return positionMs;
    const qint64 n = beatIndex(positionMs);
    const qint64 before = pointMs(n);
    const qint64 after = pointMs(n + 1);
    // On a tie the strict comparison picks after.
    return positionMs - before < after - positionMs ? before : after;
}

qint64 BeatGrid::nextPoint(qint64 positionMs) const {
    if (!isSet()) return positionMs;
    return pointMs(beatIndex(positionMs) + 1);
}

qint64 BeatGrid::previousPoint(qint64 positionMs) const {
    if (!isSet()) return positionMs;
    const qint64 n = beatIndex(positionMs);
    // Exactly on a point, the point before it; else the point its beat begins on.
    return pointMs(pointMs(n) == positionMs ? n - 1 : n);
}

qint64 BeatGrid::nextOne(qint64 positionMs) const {
    if (!isSet()) return positionMs;
    qint64 n = beatIndex(positionMs);
    if (pointMs(n) < positionMs) ++n;
    while (((n % 8) + 8) % 8 != 0) ++n;
    return pointMs(n);
}

BeatGrid BeatGrid::withOneMovedBy(qint64 deltaMs) const {
    if (!isSet()) return *this;
    qint64 one = one_ + deltaMs;
    const double eight = 8 * beatMs();
    while (one < 0) one = std::llround(double(one) + eight);
    return BeatGrid(bpm_, one);
}

}  // namespace stepview::practice
