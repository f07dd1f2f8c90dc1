#include <gtest/gtest.h>

#include "practice/beat_grid.h"

using stepview::practice::BeatGrid;

namespace {

// At 180 BPM a beat is 333.33 ms; with the one at 1000 the grid points are 0, 333, 667,
// 1000 (the one), 1333, 1667, 2000, ..., 3667 (the next one).
struct CountCase {
    double bpm;
    qint64 one;
    qint64 position;
    int count;
};

TEST(BeatGridTest, CountsFromTheMediaPosition) {
    const CountCase cases[] = {
        {180, 1000, 1000, 1},          // on the one
        {180, 1000, 999, 8},           // just before it
        {180, 1000, 1332, 1},          // the second point lies at 1333.33, rounded to 1333
        {180, 1000, 1333, 2},          //
        {180, 1000, 1666, 2},          // 1666.67 rounds up
        {180, 1000, 1667, 3},          //
        {180, 1000, 2000, 4},          // exactly on a point
        {180, 1000, 3666, 8},          //
        {180, 1000, 3667, 1},          // the next one
        {180, 1000, 667, 8},           // before the one the counts go on backwards
        {180, 1000, 666, 7},           //
        {180, 1000, 0, 6},             //
        {180, 1000, -1, 5},            //
        {200, 0, 0, 1},                //
        {200, 0, 2399, 8},             //
        {200, 0, 2400, 1},             //
        {120, 500, 40499, 8},          // ten eights later, no drift
        {120, 500, 40500, 1},          //
        {182.5, 250, 250 + 31562, 1},  // 96 beats of 328.767 ms: 31561.6 rounds up
        {182.5, 250, 250 + 31561, 8},  //
    };
    for (const CountCase& c : cases) {
        const BeatGrid grid(c.bpm, c.one);
        EXPECT_EQ(grid.countAt(c.position), c.count)
            << c.bpm << " BPM, one at " << c.one << ", position " << c.position;
    }
}

TEST(BeatGridTest, AFrameShowsTheCountAtItsMiddle) {
    // The count 4 begins at 2000; frames of 40 ms change it on the frame nearest to 2000.
    struct {
        qint64 frame;
        double duration;
        int count;
    } const cases[] = {
        {1960, 40, 3},      // middle 1980
        {1979, 40, 3},      // middle 1999: half a frame and a millisecond early
        {1980, 40, 4},      // middle 2000: half a frame early
        {2000, 40, 4},      //
        {1984, 33.367, 4},  // 29.97 frames a second: middle 2000.7
        {1983, 33.367, 3},  // middle 1999.7
        {2000, 0, 4},       // frame duration unknown: the frame's own time
        {1999, 0, 3},       //
    };
    const BeatGrid grid(180, 1000);
    for (const auto& c : cases)
        EXPECT_EQ(grid.countOfFrame(c.frame, c.duration), c.count)
            << "frame at " << c.frame << " lasting " << c.duration;
}

TEST(BeatGridTest, NoGridNoCounts) {
    for (const BeatGrid& grid : {BeatGrid(), BeatGrid(0, 1000), BeatGrid(180, -1)}) {
        EXPECT_FALSE(grid.isSet());
        EXPECT_EQ(grid.countAt(1000), 0);
        EXPECT_EQ(grid.nearestPoint(1234), 1234);
        EXPECT_EQ(grid.nextOne(1234), 1234);
    }
}

TEST(BeatGridTest, FindsTheNearestNextAndPreviousPoints) {
    const BeatGrid grid(180, 1000);
    struct {
        qint64 position, nearest, next, previous, nextOne;
    } const cases[] = {
        {1000, 1000, 1333, 667, 1000},   // on the one
        {1001, 1000, 1333, 1000, 3667},  //
        {1166, 1000, 1333, 1000, 3667},  // 166 after a point, 167 before the next
        {1167, 1333, 1333, 1000, 3667},  // 167 after, 166 before
        {999, 1000, 1000, 667, 1000},    //
        {0, 0, 333, -333, 1000},         // before the one
        {3667, 3667, 4000, 3333, 3667},  // the next one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.nearestPoint(c.position), c.nearest) << c.position;
        EXPECT_EQ(grid.nextPoint(c.position), c.next) << c.position;
        EXPECT_EQ(grid.previousPoint(c.position), c.previous) << c.position;
        EXPECT_EQ(grid.nextOne(c.position), c.nextOne) << c.position;
    }
    // Two points as near: the later one.
    EXPECT_EQ(BeatGrid(120, 0).nearestPoint(250), 500);
}

TEST(BeatGridTest, MovingTheOneMovesEveryCount) {
    const BeatGrid grid(180, 20);
    const BeatGrid later = grid.withOneMovedBy(40);
    EXPECT_EQ(later.one(), 60);
    EXPECT_EQ(later.bpm(), 180);
    EXPECT_EQ(later.countAt(59), 8);
    EXPECT_EQ(later.countAt(60), 1);

    // Moved before the lesson's start, the one goes on by eight counts: the counts stay.
    const BeatGrid earlier = grid.withOneMovedBy(-40);
    EXPECT_EQ(earlier.one(), 2647);  // -20 + 8 × 333.33
    for (int k = 0; k < 24; ++k) {
        const qint64 middleOfBeat = qint64(-20 + (k + 0.5) * 60000.0 / 180);
        EXPECT_EQ(earlier.countAt(middleOfBeat), k % 8 + 1) << "beat " << k;
    }
}

}  // namespace
