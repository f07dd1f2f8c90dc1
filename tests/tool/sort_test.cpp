/*
 * Tests the sort command: lessons are put in code order with letter case aside, and empty slots
 * are left out of the count. A missing library, an extra argument or an unwritable working copy
 * each give one error line, exit code 2 and an index left byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

TEST_F(ToolTest, SortPutsTheLessonsInCodeOrderAndListShowsIt) {
    // Slot 3 is empty. b-2 should sort between A-0 and C-1, which shows that case is ignored.
    makeLibrary({"C-1", "A-0", "", "b-2"});
    const CommandRun sorted = run({"sort"});
    EXPECT_EQ(sorted.exitCode, 0) << sorted.err.toStdString();
    // Three lessons, not four, because the empty slot is not counted.
    EXPECT_EQ(sorted.outLines(), QStringList({"sorted 3 lessons"}));
    EXPECT_TRUE(sorted.err.isEmpty());
    EXPECT_EQ(run({"list"}).outLines(),
              QStringList({"  1  A-0           Lesson A-0", "  2  b-2           Lesson b-2",
                           "  3  C-1           Lesson C-1"}));
    // The check passes after sorting, so the reordered index stays consistent.
    EXPECT_EQ(run({"check"}).exitCode, 0);

    // Rebuilt with one lesson to see the singular "lesson".
    makeLibrary({"A-0"});
    EXPECT_EQ(run({"sort"}).outLines(), QStringList({"sorted 1 lesson"}));
}

TEST_F(ToolTest, SortRefusesAndFailsWithOneLineAndLeavesTheIndex) {
    // With no library, sort is refused with a hint at init and creates no index.
    const CommandRun noLibrary = run({"sort"});
    EXPECT_EQ(noLibrary.exitCode, 2);
    ASSERT_EQ(noLibrary.errLines().size(), 1);
    EXPECT_TRUE(noLibrary.err.contains(QStringLiteral("init"))) << noLibrary.err.toStdString();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wd.ddt")));

    makeLibrary({"C-1", "A-0"});
    const QByteArray before = index();
    // Sort takes no arguments, so any extra one is refused with one line.
    const CommandRun withArgument = run({"sort", "now"});
    EXPECT_EQ(withArgument.exitCode, 2);
    EXPECT_EQ(withArgument.errLines().size(), 1);

    // The working copy cannot be written where a folder stands in its place.
    ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd/wc.ddt")));
    // The error names wc.ddt, and nothing is printed on the output.
    const CommandRun failed = run({"sort"});
    EXPECT_EQ(failed.exitCode, 2);
    ASSERT_EQ(failed.errLines().size(), 1);
    EXPECT_TRUE(failed.err.contains(QStringLiteral("wc.ddt"))) << failed.err.toStdString();
    EXPECT_TRUE(failed.out.isEmpty());
    // The index bytes still match the snapshot taken before the refusals, so a failed sort does
    // not touch wd.ddt.
    EXPECT_EQ(index(), before);
}

}  // namespace
