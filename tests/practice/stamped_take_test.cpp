#include "practice/stamped_take.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using stepview::player::TakeStamp;
using stepview::practice::fitStamps;
using stepview::practice::SideClock;
using stepview::practice::SideTiming;
using stepview::practice::stampedTimings;
using stepview::practice::StampLine;

// Stamps of a take at fps whose first frame was taken with the lesson at startMs, the lesson
// playing at speed (a count-in gives a start below 0); jitterMs wobbles each stamp.
QList<TakeStamp> stampsOf(double startMs, double speed, int frames, double jitterMs = 0) {
    QList<TakeStamp> stamps;
    for (int i = 0; i < frames; ++i) {
        const double takeMs = i * 1000.0 / 30;
        const double wobble = jitterMs * ((i % 3) - 1);
        stamps.append({takeMs, startMs + takeMs * speed + wobble});
    }
    return stamps;
}

// Whatever the lesson's counts, the side clock put on the take by its stamps finds, for a
// lesson position, the take's moment danced to it.
TEST(StampedTakeTest, TheTakeFollowsTheLessonByItsStamps) {
    const struct {
        const char* what;
        double startMs;
        double speed;
        SideTiming lesson;
    } cases[] = {
        {"no counts, from the start", 0, 1.0, {-1, 0, 25}},
        {"no counts, from the middle", 31250, 1.0, {-1, 0, 25}},
        {"counted in before a one", -2000, 1.0, {1200, 120, 25}},
        {"slowed down, the one long before", 42000, 0.75, {1200, 97.5, 29.97}},
        {"slowed down without a tempo", 5000, 0.5, {-1, 0, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<TakeStamp> stamps = stampsOf(c.startMs, c.speed, 300, 3);
        const auto line = fitStamps(stamps);
        ASSERT_TRUE(line.has_value());
        EXPECT_NEAR(line->slope, c.speed, 1e-3);
        const auto timings = stampedTimings(*line, c.lesson, 30);
        EXPECT_GE(timings.take.oneMs, 0);
        EXPECT_EQ(timings.lesson.fps, c.lesson.fps);
        const SideClock clock(timings.lesson, timings.take);
        for (int frame : {0, 150, 299}) {
            const TakeStamp& stamp = stamps[frame];
            EXPECT_NEAR(clock.takePositionMs(qint64(std::llround(stamp.lessonMs))), stamp.takeMs, 8)
                << "frame " << frame;
        }
        // Replayed at the speed it was danced to, the take plays at its own pace.
        EXPECT_NEAR(clock.takeRate(c.speed), 1.0, 1e-3);
    }
}

TEST(StampedTakeTest, StampsThatGiveNoLineAreNotFollowed) {
    EXPECT_FALSE(fitStamps({}).has_value());
    EXPECT_FALSE(fitStamps({{0, 100}}).has_value());
    // The lesson stood still throughout.
    EXPECT_FALSE(fitStamps({{0, 100}, {40, 100}, {80, 100}}).has_value());
    // All at one moment of the take.
    EXPECT_FALSE(fitStamps({{0, 100}, {0, 140}}).has_value());
}

}  // namespace
