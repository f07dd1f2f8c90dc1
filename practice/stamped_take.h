#pragma once

#include <QList>

#include <optional>

#include "player/take_stamps.h"
#include "practice/side_clock.h"

// A take recorded beside its lesson knows, frame by frame, the lesson position it was
// danced to (player/take_stamps.h). Opened beside the lesson it follows it by those stamps,
// not by a one and a tempo the dancer sets: whatever the lesson's counts, the take shows
// the moment the dancer danced to the lesson's frame on show. No window.
namespace stepview::practice {

// The lesson position over the take's time, as a line: lessonMs = offsetMs + slope × takeMs
// (slope: the lesson's speed while it was recorded).
struct StampLine {
    double offsetMs = 0;
    double slope = 1;
};

// The line through the stamps (least squares); none for fewer than two stamps or stamps
// that never move on (the lesson stood still throughout).
std::optional<StampLine> fitStamps(const QList<player::TakeStamp>& stamps);

// The timings that put the take on the lesson by the line: for the side clock, a one and a
// tempo for each side such that the take's position for a lesson position is the line's.
// The lesson's one is moved by whole beats of its own (or its start, without a tempo) to
// lie within the take, so that the take's one is a time of the take.
struct StampedTimings {
    SideTiming lesson;
    SideTiming take;
};
StampedTimings stampedTimings(const StampLine& line, const SideTiming& lesson, double takeFps);

}  // namespace stepview::practice
