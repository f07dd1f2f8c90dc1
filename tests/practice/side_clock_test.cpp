/*
 * Tests SideClock, which maps lesson positions to a side take and back by matching beat counts.
 * Each SideTiming holds the time of a count one (−1 when none), a tempo in beats a minute (0 when
 * none) and a frame rate (0 when unknown). The cases check the take position, the start of its
 * nearest frame, the take's rate at a lesson speed, the reverse mapping, clamping to the take's
 * frames, and frame-by-frame stepping.
 */
#include "practice/side_clock.h"

#include <gtest/gtest.h>

#include <cmath>

using stepview::practice::SideClock;
using stepview::practice::SideTiming;

namespace {

// A lesson at 25 frames a second and a phone take at 30, started at another moment.
TEST(SideClockTest, TheTakeFollowsTheLessonsCount) {
    struct {
        const char* what;
        // Example: lesson 5000 is 8 beats of 500 ms after its one at 1000. At 125 bpm a take beat
        // is 480 ms, so the same count is 3000 + 8·480 = 6840. Frame 205 at 30 fps begins at
        // 6833.3, given as 6834.
        SideTiming lesson;
        SideTiming take;
        double speed;
        qint64 lessonMs;
        double takeMs;     // the same count moment in the take
        qint64 takeFrame;  // the start of the take's frame nearest it
        // With the dancer at 125 against 120, the take plays at 120/125 = 0.96 times the lesson
        // speed so that the counts stay together.
        double rate;       // the take's rate
    } const cases[] = {
        {"on the one", {1000, 120, 25}, {3000, 120, 30}, 1.0, 1000, 3000, 3000, 1.0},
        {"two beats on", {1000, 120, 25}, {3000, 120, 30}, 1.0, 2000, 4000, 4000, 1.0},
        {"before the one", {1000, 120, 25}, {3000, 120, 30}, 0.5, 0, 2000, 2000, 0.5},
        {"nearest frame of 33.3 ms", {1000, 120, 25}, {3000, 120, 30}, 1.0, 1017, 3017, 3034, 1.0},
        {"the frame before", {1000, 120, 25}, {3000, 120, 30}, 1.0, 1016, 3016, 3000, 1.0},
        {"take started after the lesson's moment",
         {1000, 120, 25},
         {200, 120, 30},
         1.0,
         0,
         -800,
         0,
         1.0},
        {"dancer faster: 8 beats later",
         {1000, 120, 25},
         {3000, 125, 30},
         1.0,
         5000,
         6840,
         6834,
         120.0 / 125},
        {"dancer faster, slowed together",
         {1000, 120, 25},
         {3000, 125, 30},
         0.5,
         5000,
         6840,
         6834,
         0.5 * 120 / 125},
        {"dancer slower", {0, 120, 25}, {0, 100, 30}, 0.75, 6000, 7200, 7200, 0.75 * 120 / 100},
        {"no tempo tapped: the lesson's",
         {1000, 120, 25},
         {3000, 0, 30},
         0.5,
         5000,
         7000,
         7000,
         0.5},
        {"no tempo in the lesson: time offset",
         {-1, 0, 25},
         {1500, 130, 30},
         1.25,
         2000,
         3500,
         3500,
         1.25},
        {"no one marked: the starts", {-1, 120, 25}, {-1, 120, 30}, 1.0, 1234, 1234, 1234, 1.0},
        {"no frame rate known", {1000, 120, 0}, {3000, 120, 0}, 1.0, 1017, 3017, 3017, 1.0},
        {"a long way on, no drift",
         {1000, 120, 25},
         {3000, 125, 30},
         1.0,
         1000 + 600 * 500,
         3000 + 600 * 480,
         3000 + 600 * 480,
         120.0 / 125},
    };
    for (const auto& c : cases) {
        const SideClock clock(c.lesson, c.take);
        EXPECT_NEAR(clock.takePositionMs(c.lessonMs), c.takeMs, 1e-6) << c.what;
        EXPECT_EQ(clock.takeFrameMs(c.lessonMs), c.takeFrame) << c.what;
        EXPECT_NEAR(clock.takeRate(c.speed), c.rate, 1e-9) << c.what;
        // The reverse mapping from the rounded take time lands within 1 ms of the lesson time.
        EXPECT_NEAR(clock.lessonPositionMs(qint64(std::llround(c.takeMs))), double(c.lessonMs), 1.0)
            << c.what;
    }
}

TEST(SideClockTest, TheTakeIsHeldWithinItsFrames) {
    const SideClock clock({1000, 120, 25}, {3000, 120, 30});
    // A 10 s take at 30 fps has 300 frames, and the last one begins at 9966.7, given as 9967.
    // Times past either end are held to the first or last frame.
    EXPECT_EQ(clock.takeFrameMs(60000, 10000), 9967);  // the last frame of a 10 s take
    EXPECT_EQ(clock.takeFrameMs(-5000, 10000), 0);
}

TEST(SideClockTest, ARateOfItsOwnIsToldOnlyWhenTheTempiDiffer) {
    // A take with no tempo, or one 0.2 bpm off, gets no rate of its own; 124.8 against 120 does.
    EXPECT_FALSE(SideClock({0, 120, 25}, {0, 0, 30}).takeRateDiffers());
    EXPECT_FALSE(SideClock({0, 120, 25}, {0, 120.2, 30}).takeRateDiffers());
    EXPECT_TRUE(SideClock({0, 120, 25}, {0, 124.8, 30}).takeRateDiffers());
}

// Thirty steps each way from anywhere: the lesson moves one 40 ms frame at a time, and the
// take shows its frame nearest the same count, never more than half a take frame off.
TEST(SideClockTest, StepsMoveTheLessonAFrameAndTheTakeToTheSameCount) {
    const SideClock clock({1000, 120, 25}, {3000, 125, 30});
    for (const qint64 start : {qint64(0), qint64(1000), qint64(4017), qint64(123457)}) {
        qint64 lesson = start;
        for (const int direction : {1, -1}) {
            for (int i = 0; i < 30; ++i) {
                const SideClock::Step s = clock.step(lesson, direction);
                // Stepping back from below 40 ms cannot go under zero, so that step's frame is not
                // checked.
                if (lesson >= 40 || direction > 0) {
                    EXPECT_EQ(s.lessonMs / 40, lesson / 40 + direction) << start;
                    EXPECT_EQ(s.lessonMs % 40, 0) << start;
                }
                const double exact = clock.takePositionMs(s.lessonMs);
                if (exact >= 0) {
                    // Half a take frame (16.7 ms at 30 fps), plus 1 ms for rounding. Take times
                    // before 0 are not checked.
                    EXPECT_LE(std::abs(double(s.takeMs) - exact), 1000.0 / 60 + 1);
                }
                lesson = s.lessonMs;
            }
        }
        // Only starts on a 40 ms boundary come back exactly; 4017 and 123457 snap to the grid on
        // their first step.
        if (start % 40 == 0) {
            EXPECT_EQ(lesson, start) << "thirty each way comes back";
        }
    }
}

}  // namespace
