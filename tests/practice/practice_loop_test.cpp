#include <gtest/gtest.h>

#include <QList>

#include "practice/practice_loop.h"

using stepview::practice::PracticeLoop;

namespace {

TEST(PracticeLoopTest, SpeedMovesOnItsGridBetweenItsBounds) {
    const struct {
        const char* name;
        double from;
        int slower;  // steps down (negative: up)
        double expected;
    } cases[] = {
        {"one step down", 1.0, 1, 0.95}, {"five steps down", 1.0, 5, 0.75},
        {"stops at 0.25", 0.3, 4, 0.25}, {"one step up", 1.0, -1, 1.05},
        {"stops at 2.00", 1.9, -5, 2.0}, {"twenty up and down comes back exactly", 0.5, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PracticeLoop loop;
        loop.setSpeed(c.from);
        for (int i = 0; i < c.slower; ++i) loop.slower();
        for (int i = 0; i < -c.slower; ++i) loop.faster();
        EXPECT_DOUBLE_EQ(loop.speed(), c.expected);
    }
    PracticeLoop loop;
    loop.setSpeed(0.5);
    for (int i = 0; i < 20; ++i) loop.faster();
    for (int i = 0; i < 20; ++i) loop.slower();
    EXPECT_DOUBLE_EQ(loop.speed(), 0.5);
    loop.setSpeed(0.77);
    EXPECT_DOUBLE_EQ(loop.speed(), 0.75);
}

TEST(PracticeLoopTest, MarksStartAndEndTheLoop) {
    PracticeLoop loop;
    EXPECT_EQ(loop.start(), 0);
    loop.setB(2000);
    loop.setLoopOn(true);
    // Without A the loop starts at 0; only frames later than B lie past its end.
    EXPECT_EQ(loop.start(), 0);
    EXPECT_FALSE(loop.pastEnd(2000));
    EXPECT_TRUE(loop.pastEnd(2001));
    loop.setA(1000);
    EXPECT_EQ(loop.start(), 1000);
    // A mark at or beyond the other clears it.
    loop.setA(2000);
    EXPECT_EQ(loop.b(), -1);
    EXPECT_FALSE(loop.pastEnd(99999));  // without B the loop ends at the lesson's end
    loop.setB(500);
    EXPECT_EQ(loop.a(), -1);
    EXPECT_EQ(loop.b(), 500);
    loop.setLoopOn(false);
    EXPECT_FALSE(loop.pastEnd(2001));
    loop.clearMarks();
    EXPECT_EQ(loop.a(), -1);
    EXPECT_EQ(loop.b(), -1);
}

TEST(PracticeLoopTest, TheGapGoesRoundNoneOneTwoFour) {
    PracticeLoop loop;
    QList<int> gaps;
    for (int i = 0; i < 5; ++i) {
        loop.nextGap();
        gaps << loop.gapSeconds();
    }
    EXPECT_EQ(gaps, (QList<int>{1, 2, 4, 0, 1}));
}

TEST(PracticeLoopTest, TheTrainerRaisesTheSpeedPerRepeatUpToOne) {
    PracticeLoop loop;
    loop.setSpeed(0.85);
    EXPECT_FALSE(loop.completeRepeat());  // trainer off: counted only
    EXPECT_DOUBLE_EQ(loop.speed(), 0.85);
    loop.setTrainerOn(true);
    for (const double expected : {0.9, 0.95, 1.0, 1.0}) {
        loop.completeRepeat();
        EXPECT_DOUBLE_EQ(loop.speed(), expected);
    }
    EXPECT_EQ(loop.repeatsCompleted(), 5);
    // A speed above 1.00 is left as it is.
    loop.setSpeed(1.5);
    EXPECT_FALSE(loop.completeRepeat());
    EXPECT_DOUBLE_EQ(loop.speed(), 1.5);
}

// A loop of one frame or less shows no movement and comes round as fast as the frame can be
// shown again: its repeats are not counted and do not raise the trainer's speed.
TEST(PracticeLoopTest, ALoopOfOneFrameOrLessIsNotCounted) {
    const struct {
        const char* name;
        qint64 a, b, duration;
        double frame;
        bool counted;
    } cases[] = {
        {"a one-frame lesson", -1, -1, 40, 40, false},
        {"a one-frame lesson of no length", -1, -1, 0, 40, false},
        {"A on the last frame", 1960, -1, 2000, 40, false},
        {"marks closer than a frame", 1200, 1230, 6000, 40, false},
        {"a two-frame lesson", -1, -1, 80, 40, true},
        {"marks a frame apart", 1200, 1240, 6000, 40, true},
        {"the frame's time unknown", -1, -1, 40, 0, true},
        {"the length unknown", -1, -1, -1, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PracticeLoop loop;
        loop.setSpeed(0.5);
        loop.setTrainerOn(true);
        loop.setLoopOn(true);
        if (c.a >= 0) loop.setA(c.a);
        if (c.b >= 0) loop.setB(c.b);
        EXPECT_EQ(loop.completeRepeat(c.duration, c.frame), c.counted);
        EXPECT_EQ(loop.repeatsCompleted(), c.counted ? 1 : 0);
    }
}

}  // namespace
