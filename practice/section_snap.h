#pragma once

#include <QString>
#include <QtGlobal>

#include "practice/beat_grid.h"

// A section's edges on the counts: with a tempo and a one, a section runs from a count "1"
// to the count 8 (or 4) it ends on, so that it is danced in whole eights or half-eights.
namespace stepview::practice {

struct SnappedSection {
    qint64 a = 0;
    qint64 b = -1;  // -1: to the lesson's end
};

// A snapped to the nearest "1" at or after the lesson's start, B to the nearest end of a
// count 4 or 8 after it (the section then holds 4, 8, 12, ... counts, at least 4). Without
// a grid, or for a B of -1, the marks stay as they are.
SnappedSection snapSection(const BeatGrid& grid, qint64 a, qint64 b);

// The section as its panel names it: its counts and its speed, "1–16, 0.75×" (counted from
// the count A falls on); without a grid, or to the lesson's end, its times, "0:01.2–0:03.4,
// 0.75×" and "0:01.2–end, 1.00×".
QString sectionLabel(const BeatGrid& grid, qint64 a, qint64 b, double speed);

// "0.75×".
QString speedLabel(double speed);

}  // namespace stepview::practice
