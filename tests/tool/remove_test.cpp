/*
 * Tests the remove command: a removal prints the removed record and each deleted media file, and
 * leaves the other lessons listed and check passing. Each refusal prints one error line and leaves
 * the index and all files untouched.
 */
#include <gtest/gtest.h>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

TEST_F(ToolTest, RemoveDeletesTheLessonAndItsMediaAndSaysWhat) {
    makeLibrary({"A-0", "C-2", "B-1", "B-1.5"});
    writeFile(QStringLiteral("cvglim/av/B-1.txt"), "notes");
    const CommandRun removed = run({"remove", "B-1"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.err.isEmpty());
    // Deleted paths are printed with native separators, so the expected lines are built the same
    // way.
    const QString av = QDir::toNativeSeparators(onDrive(QStringLiteral("cvglim/av/")));
    // Every B-1 media file goes, the extra .txt too, while B-1.5, whose code begins with B-1, is
    // left.
    EXPECT_EQ(removed.outLines(),
              QStringList({"removed \"B-1\" from slot 3: Lesson B-1", "removed " + av + "B-1.jpg",
                           "removed " + av + "B-1.mpg", "removed " + av + "B-1.txt"}));
    // The remaining lessons come back in slots 1 to 3, in code order, with no gap where B-1 was.
    EXPECT_EQ(run({"list"}).outLines(),
              QStringList({"  1  A-0           Lesson A-0", "  2  B-1.5         Lesson B-1.5",
                           "  3  C-2           Lesson C-2"}));
    EXPECT_EQ(run({"check"}).exitCode, 0);
}

TEST_F(ToolTest, RemoveRefusesWithOneLineAndTouchesNothing) {
    const CommandRun noLibrary = run({"remove", "B-1"});
    EXPECT_EQ(noLibrary.exitCode, 2);
    EXPECT_EQ(noLibrary.errLines().size(), 1);
    EXPECT_TRUE(noLibrary.err.contains(QStringLiteral("init"))) << noLibrary.err.toStdString();

    makeLibrary({"A-0", "B-12"});
    const QByteArray before = index();
    const QStringList files = allFiles();
    // b-12 and B-1 are refused though B-12 exists: a code must match whole and in the same case.
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"remove"}, "CODE"},
        {{"remove", "B-12", "B-1"}, "CODE"},
        {{"remove", "A-0"}, "home lesson"},
        {{"remove", "B-1"}, "no lesson \"B-1\""},
        {{"remove", "b-12"}, "no lesson \"b-12\""},
    };
    for (const auto& c : cases) {
        const CommandRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, 2) << c.arguments.join(u' ').toStdString();
        ASSERT_EQ(refused.errLines().size(), 1) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QString::fromLatin1(c.reason)))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
        // Each refusal is compared with the index and file list taken before the first, so no case
        // may change anything.
        EXPECT_EQ(index(), before);
        EXPECT_EQ(allFiles(), files);
    }
}

}  // namespace
