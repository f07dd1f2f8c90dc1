/*
 * Checks PlayedTime, which sums time practised from the frames shown: each case starts from a
 * given total, feeds frameShown each frame's lesson time, wall time and playing flag, then
 * compares totalMs. Only wall time between playing frames whose lesson time moved on is counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "practice/played_time.h"

using stepview::practice::PlayedTime;

namespace {

// Frames shown (lesson time, wall time, playing or not) and the time practised they make.
TEST(PlayedTimeTest, CountsOnlyWhileTheFramesMoveOn) {
    struct Frame {
        qint64 frameMs, wallMs;
        bool playing;
    };
    // In the fourth case 0→40 counts 40, the frame held at 40 counts nothing, 40→80 after 5000 ms
    // of wall time counts kLongestStepMs, and 80→120 counts 40.
    const struct {
        const char* name;
        qint64 from;
        std::vector<Frame> frames;
        qint64 expected;
    } cases[] = {
        {"a steady play counts its wall time",
         1000,
         {{0, 0, true}, {40, 40, true}, {80, 80, true}, {120, 120, true}},
         1120},
        {"at half speed, each frame twice as long",
         0,
         {{0, 0, true}, {40, 80, true}, {80, 160, true}},
         160},
        {"frames shown paused (seeks, steps) count nothing",
         0,
         {{0, 0, false}, {40, 500, false}, {3000, 900, false}},
         0},
        {"a play that stands still counts one step when it moves on",
         0,
         {{0, 0, true}, {40, 40, true}, {40, 5040, true}, {80, 10040, true}, {120, 10080, true}},
         40 + PlayedTime::kLongestStepMs + 40},
        {"a pause between two plays is not counted",
         0,
         {{0, 0, true}, {40, 40, true}, {40, 50, false}, {80, 60040, true}, {120, 60080, true}},
         80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedTime played(c.from);
        for (const Frame& frame : c.frames)
            played.frameShown(frame.frameMs, frame.wallMs, frame.playing);
        EXPECT_EQ(played.totalMs(), c.expected);
    }
    // A play stopped (the lesson changed) starts counting afresh from its next frame.
    PlayedTime played;
    played.frameShown(0, 0, true);
    played.frameShown(40, 40, true);
    played.stopped();
    played.frameShown(2000, 90000, true);
    played.frameShown(2040, 90040, true);
    EXPECT_EQ(played.totalMs(), 80);
}

}  // namespace
