/*
 * Runs the library tool's init, list, check and settings commands on a scratch drive through the
 * ToolTest fixture. Each test checks exit codes, output lines and exact bytes of the wd.ddt index,
 * a run of 101-byte records that is 9999 records long at full size.
 */
#include <gtest/gtest.h>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

TEST_F(ToolTest, InitMakesTheFoldersAndAnEmptyIndexOnce) {
    const CommandRun first = run({"init"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("wd.ddt")));
    EXPECT_TRUE(exists(QStringLiteral("cvglim/av")));
    const QByteArray bytes = index();
    // 1009899 bytes is 9999 records of 101 bytes, the same full size the settings command later
    // extends a short index to.
    ASSERT_EQ(bytes.size(), 1009899);
    EXPECT_EQ(record(1), LessonRecord());
    EXPECT_EQ(record(999), LessonRecord());
    // The last record is not a blank lesson: after init its ValueA already holds "0   ", the value
    // settings writes for off.
    EXPECT_EQ(record(9999).field(Field::ValueA), QStringLiteral("0   "));
    EXPECT_EQ(record(9999).field(Field::ValueB), QStringLiteral("    "));

    // Cutting the index to one record shows that a second init neither rebuilds nor pads an
    // existing index: it refuses with a single error line naming the file.
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), bytes.left(101));
    const CommandRun second = run({"init"});
    EXPECT_EQ(second.exitCode, 2);
    ASSERT_EQ(second.errLines().size(), 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("wd.ddt"))) << second.err.toStdString();
    EXPECT_EQ(index(), bytes.left(101));
}

TEST_F(ToolTest, ListShowsOccupiedSlots) {
    // Only the first two codes come back from list, as slots 1 and 2; the third given code is not
    // among the listed lines.
    makeLibrary({"A-0", "B-1", "1x"});
    const CommandRun listed = run({"list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.outLines(),
              QStringList({"  1  A-0           Lesson A-0", "  2  B-1           Lesson B-1"}));
}

TEST_F(ToolTest, ZeroRecordsAreNoLessons) {
    // A short index extended by another writer with zero bytes, and one extended by the
    // settings command.
    makeLibrary({"A-0", "B-1"}, 2);
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"),
              index() + QByteArray(9997 * LessonRecord::kSize, '\0'));
    EXPECT_EQ(run({"list"}).outLines(),
              QStringList({"  1  A-0           Lesson A-0", "  2  B-1           Lesson B-1"}));
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_EQ(checked.outLines(), QStringList({"ok: 2 lessons"}));

    // 100 bytes is one byte short of a record. Settings extends it to full size with 9997 blank
    // records after the first, and the cut first record still lists as A-0 with no description.
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), lesson(QStringLiteral("A-0")).bytes().left(100));
    ASSERT_EQ(run({"settings", "--start-in-viewer", "on"}).exitCode, 0);
    const QByteArray extended = index();
    ASSERT_EQ(extended.size(), 1009899);
    EXPECT_EQ(extended.mid(101, 9997 * 101), LessonRecord().bytes().repeated(9997));
    EXPECT_EQ(run({"list"}).outLines(), QStringList({"  1  A-0"}));
}

TEST_F(ToolTest, ListOfAnEmptyIndexSaysSo) {
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const CommandRun listed = run({"list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.outLines(), QStringList({"no lessons"}));
}

TEST_F(ToolTest, StartInViewerOnAndOffTouchesOnlyValueA) {
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const QByteArray before = index();
    // 1009798 is 9998 × 101, the start of the 9999th record, so ValueA is the four bytes at offset
    // 13 of the last record.
    const qsizetype valueA = 1009798 + 13;
    for (const auto& [value, stored] : {std::pair{"on", "1   "}, std::pair{"off", "0   "}}) {
        SCOPED_TRACE(value);
        const CommandRun set = run({"settings", "--start-in-viewer", value});
        EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
        const QByteArray after = index();
        EXPECT_EQ(after.mid(valueA, 4), QByteArray(stored));
        EXPECT_EQ(after.left(valueA), before.left(valueA));
        EXPECT_EQ(after.mid(valueA + 4), before.mid(valueA + 4));
        const CommandRun shown = run({"settings"});
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_EQ(shown.outLines().value(0), QStringLiteral("start in the viewer: ") + value);
    }
}

TEST_F(ToolTest, RefusedCommandsSayWhyOnOneLine) {
    const struct {
        QStringList arguments;
        const char* fragment;
    } cases[] = {
        {{}, "no command"},
        {{"dance"}, "unknown command"},
        {{"list"}, "init"},
        {{"check"}, "init"},
        {{"settings"}, "init"},
        {{"settings", "--start-in-viewer", "maybe"}, "--start-in-viewer on|off"},
        {{"settings", "--start-in-viewer"}, "--start-in-viewer on|off"},
        {{"list", "extra"}, "no arguments"},
        {{"init", "extra"}, "no arguments"},
        {{"add", "A-0"}, "CODE DESCRIPTION [PICTURE] VIDEO"},
    };
    // Each refusal exits with 2 and gives its reason on the first error line; none of them may
    // create the cvglim folder, checked once all cases have run.
    for (const auto& c : cases) {
        const CommandRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << c.fragment;
        ASSERT_FALSE(refused.errLines().isEmpty()) << c.fragment;
        EXPECT_TRUE(refused.errLines().first().contains(QLatin1String(c.fragment)))
            << refused.err.toStdString();
    }
    EXPECT_FALSE(exists(QStringLiteral("cvglim")));
}

TEST_F(ToolTest, HelpGoesToStandardOutput) {
    const CommandRun help = run({"help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("usage: stepview-library")));
    EXPECT_TRUE(help.err.isEmpty());
}

}  // namespace
