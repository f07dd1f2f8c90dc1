#include "practice/stamped_take.h"

#include <cmath>

namespace stepview::practice {

namespace {

// The tempo the side clock is given where the lesson has none: any will do, as only the
// ratio of the two sides' tempi and their ones count.
constexpr double kNominalBpm = 60;

}  // namespace

std::optional<StampLine> fitStamps(const QList<player::TakeStamp>& stamps) {
    if (stamps.size() < 2) return std::nullopt;
    const double n = double(stamps.size());
    double meanTake = 0;
    double meanLesson = 0;
    for (const player::TakeStamp& stamp : stamps) {
        meanTake += stamp.takeMs / n;
        meanLesson += stamp.lessonMs / n;
    }
    double covariance = 0;
    double variance = 0;
    for (const player::TakeStamp& stamp : stamps) {
        covariance += (stamp.takeMs - meanTake) * (stamp.lessonMs - meanLesson);
        variance += (stamp.takeMs - meanTake) * (stamp.takeMs - meanTake);
    }
    if (variance <= 0) return std::nullopt;
    const double slope = covariance / variance;
    // A lesson that stood still, or ran backwards, gives no line to follow.
    if (!(slope > 0.01) || !std::isfinite(slope)) return std::nullopt;
    return StampLine{meanLesson - slope * meanTake, slope};
}

StampedTimings stampedTimings(const StampLine& line, const SideTiming& lesson, double takeFps) {
    const double bpm = lesson.bpm > 0 ? lesson.bpm : kNominalBpm;
    const double beatMs = 60000.0 / bpm;
    const double one = lesson.oneMs >= 0 ? double(lesson.oneMs) : 0.0;
    // The lesson's first one (on its beats) at or after both the take's start and 0.
    const double start = std::max(line.offsetMs, 0.0);
    const double lessonOne = one + std::ceil((start - one) / beatMs) * beatMs;
    const qint64 lessonOneMs = qint64(std::llround(lessonOne));
    const double takeOne = (double(lessonOneMs) - line.offsetMs) / line.slope;
    StampedTimings timings;
    timings.lesson = {lessonOneMs, bpm, lesson.fps};
    timings.take = {qint64(std::llround(std::max(takeOne, 0.0))), bpm * line.slope, takeFps};
    return timings;
}

}  // namespace stepview::practice
