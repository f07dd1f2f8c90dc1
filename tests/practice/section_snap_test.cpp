#include <gtest/gtest.h>

#include "practice/section_snap.h"

using namespace stepview::practice;

namespace {

// 120 beats a minute (a beat every 500 ms), the one at 1000 ms: the ones fall at 1000,
// 5000, 9000, ...; a count 4 ends at 3000, 7000, ...
TEST(SectionSnapTest, ASectionRunsFromACountOneToTheCountFourOrEightItEndsOn) {
    const BeatGrid grid(120, 1000);
    const struct {
        const char* what;
        BeatGrid grid;
        qint64 a, b;
        double speed;
        qint64 snappedA, snappedB;
        const char* label;
    } cases[] = {
        {"two eights", grid, 1100, 9000, 0.75, 1000, 9000, "1\u201316, 0.75\u00d7"},
        {"A late on a one, B on a count 4", grid, 4800, 7100, 1.0, 5000, 7000,
         "1\u20134, 1.00\u00d7"},
        {"A nearer the earlier one", grid, 2900, 6900, 1.0, 1000, 7000, "1\u201312, 1.00\u00d7"},
        {"B before A's half-eight ends: four counts", grid, 1000, 1400, 0.5, 1000, 3000,
         "1\u20134, 0.50\u00d7"},
        {"A before the lesson's first one", grid, 200, 5200, 1.0, 1000, 5000,
         "1\u20138, 1.00\u00d7"},
        {"to the lesson's end", grid, 1300, -1, 1.25, 1000, -1, "0:01.0\u2013end, 1.25\u00d7"},
        {"no tempo: as marked", BeatGrid(), 1234, 3456, 0.75, 1234, 3456,
         "0:01.2\u20130:03.5, 0.75\u00d7"},
        {"a minute in", BeatGrid(), 61000, 75040, 1.0, 61000, 75040,
         "1:01.0\u20131:15.0, 1.00\u00d7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SnappedSection snapped = snapSection(c.grid, c.a, c.b);
        EXPECT_EQ(snapped.a, c.snappedA);
        EXPECT_EQ(snapped.b, c.snappedB);
        EXPECT_EQ(sectionLabel(c.grid, snapped.a, snapped.b, c.speed).toStdString(), c.label);
    }
    // A section marked by hand off the ones is labelled from the count it starts on.
    EXPECT_EQ(sectionLabel(grid, 2000, 4000, 1.0).toStdString(), "3\u20136, 1.00\u00d7");
}

}  // namespace
