/*
 * Snaps section marks onto the beat grid's eights and half-eights, and labels a section by its
 * counts when a grid is set or by its times when none is.
 */
#include "practice/section_snap.h"

#include <cmath>

namespace stepview::practice {

namespace {

// The position in beats from the one.
double beatsFromOne(const BeatGrid& grid, qint64 ms) {
    // This is negative for positions before the one.
    return double(ms - grid.one()) / grid.beatMs();
}

QString timeLabel(qint64 ms) {
    // It rounds to tenths of a second: 61234 ms gives 612 tenths, "1:01.2".
    const qint64 tenths = (ms + 50) / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

}  // namespace

SnappedSection snapSection(const BeatGrid& grid, qint64 a, qint64 b) {
    if (!grid.isSet()) return {a, b};
    // This takes the nearest multiple of 8 beats from the one, then moves later by eights until
    // that point is no longer before 0.
    qint64 one = std::llround(beatsFromOne(grid, a) / 8) * 8;
    while (grid.pointMs(one) < 0) one += 8;
    SnappedSection snapped{grid.pointMs(one), b};
    if (b < 0) return snapped;
    // The length is counted in units of 4 beats from A, with at least 1: a B 14 beats after A
    // gives round(3.5) = 4, so 16 beats.
    const qint64 halves = qMax<qint64>(1, std::llround((beatsFromOne(grid, b) - double(one)) / 4));
    snapped.b = grid.pointMs(one + 4 * halves);
    return snapped;
}

QString speedLabel(double speed) {
    return QString::number(speed, 'f', 2) + QStringLiteral("\u00d7");
}

QString sectionLabel(const BeatGrid& grid, qint64 a, qint64 b, double speed) {
    QString span;
    if (grid.isSet() && b > a) {
        const int first = grid.countAt(a);
        const qint64 counts = grid.beatIndex(grid.nearestPoint(b)) - grid.beatIndex(a);
        // The label counts from A's count: a first count of 1 with 16 counts between gives "1–16".
        span = QStringLiteral("%1\u2013%2").arg(first).arg(first + qMax<qint64>(1, counts) - 1);
    } else {
        span = timeLabel(a) + QStringLiteral("\u2013") +
               (b >= 0 ? timeLabel(b) : QStringLiteral("end"));
    }
    return span + QStringLiteral(", ") + speedLabel(speed);
}

}  // namespace stepview::practice
