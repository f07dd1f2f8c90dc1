/*
 * These tests cover the tool's "check" command. Each test builds a library on the test drive with
 * makeLibrary, damages or adds to it, runs check, and reads the exit code and output lines. A
 * clean library gives exit 0 and a single "ok" count line. Notes for leftovers, unused media, a
 * stale lock or a missing home lesson print without failing. Each problem gives exit 1 and exactly
 * one line. The table-driven tests delete the whole cvglim folder before each case, so no case
 * sees what an earlier one left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <functional>

#include "tests/tool/tool_fixture.h"

using namespace stepview::store;

namespace {

class CheckTest : public ToolTest {};

// With no notes and no problems, the only output is the lesson count, and the exit code is 0.
TEST_F(CheckTest, CleanLibraryIsOk) {
    makeLibrary({"A-0", "B-1", "C-2"});
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_EQ(checked.outLines(), QStringList({"ok: 3 lessons"}));
}

TEST_F(CheckTest, ReportsEachProblemOnItsOwnLine) {
    // An ASSERT inside this void lambda returns only from the lambda. A failed removal is
    // recorded, but the case still goes on to run check.
    const auto removeMedia = [this](const char* name) {
        ASSERT_TRUE(QFile::remove(onDrive(QStringLiteral("cvglim/av/") + QLatin1String(name))));
    };
    // The index is rewritten as its current bytes plus a tail. With "12345" it grows by 5 bytes,
    // so its size is no longer a whole number of 101-byte records.
    const auto appendToIndex = [this](const QByteArray& tail) {
        writeFile(QStringLiteral("cvglim/wd/wd.ddt"), index() + tail);
    };
    // Each case gives the codes in slot order, the record count for makeLibrary, an optional step
    // that damages the built library, and a fragment that the single output line must hold. Only
    // the settings case uses a different record count.
    const struct {
        const char* name;
        QStringList codes;
        int recordCount;
        std::function<void()> spoil;
        const char* fragment;
    } cases[] = {
        {"gap", {"A-0", "", "B-1"}, 9999, {}, "slot 3: lesson \"B-1\" follows the empty slot 2"},
        {"duplicate",
         {"A-0", "B-1", "b-1"},
         9999,
         {},
         "slot 3: code \"b-1\" repeats the code of slot 2"},
        {"one",
         {"A-0", "1B"},
         9999,
         {},
         "slot 2: code \"1B\" begins with 1 but is not the empty code"},
        {"picture",
         {"A-0", "B-1"},
         9999,
         [&] { removeMedia("B-1.jpg"); },
         "picture of lesson \"B-1\" (slot 2) is missing"},
        {"video",
         {"A-0", "B-1"},
         9999,
         [&] { removeMedia("B-1.mpg"); },
         "video of lesson \"B-1\" (slot 2) is missing"},
        {"unsafe", {"A-0", "..\\x"}, 9999, {}, "slot 2: code \"..\\x\" is unsafe"},
        {"fifo picture",
         {"A-0", "B-1"},
         9999,
         [&] {
             // The picture is deleted first because mkfifo fails on a name that already exists.
             // Check must then judge the fifo by its file type and report it as not a regular
             // file.
             removeMedia("B-1.jpg");
             ::mkfifo(QFile::encodeName(onDrive("cvglim/av/B-1.jpg")).constData(), 0600);
         },
         "B-1.jpg: not a regular file (the picture of lesson \"B-1\", slot 2)"},
        {"blank", {"A-0", " "}, 9999, {}, "slot 2: blank code"},
        {"size", {"A-0"}, 9999, [&] { appendToIndex("12345"); }, "not a multiple of 101"},
        {"settings", {"A-0"}, 1000, {}, "holds no settings record"},
    };
    // SCOPED_TRACE puts the case name on any failure inside this loop iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim"))).removeRecursively());
        makeLibrary(c.codes, c.recordCount);
        if (c.spoil) c.spoil();
        const CommandRun checked = run({"check"});
        EXPECT_EQ(checked.exitCode, 1);
        // Exactly one line means the damage produced one report and no trailing "ok" line.
        ASSERT_EQ(checked.outLines().size(), 1) << checked.out.toStdString();
        EXPECT_TRUE(checked.out.contains(QLatin1String(c.fragment))) << checked.out.toStdString();
    }
}

// A-0 plus L-2 to L-999 gives 999 codes, which fills every slot. The full index is reported as a
// problem, after the missing video, and both lines appear in one run. --quick keeps check from
// decoding all 999 videos.
TEST_F(CheckTest, ReportsAFullIndexAndEveryProblemAtOnce) {
    QStringList codes{"A-0"};
    for (int n = 2; n <= 999; ++n) codes << QStringLiteral("L-%1").arg(n);
    makeLibrary(codes);
    ASSERT_TRUE(QFile::remove(onDrive(QStringLiteral("cvglim/av/L-5.mpg"))));
    const CommandRun checked = run({"check", "--quick"});
    EXPECT_EQ(checked.exitCode, 1);
    const QStringList lines = checked.outLines();
    ASSERT_EQ(lines.size(), 2) << checked.out.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("L-5.mpg")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("full: slots 2 to 999")));
}

TEST_F(CheckTest, NotesLeftoversAndUnusedMediaWithoutFailing) {
    makeLibrary({"A-0", "B-1"});
    // Only the temporary files and OLD.jpg draw a line. b-1.txt, wc.ddt and we.ddt are not
    // mentioned in the output.
    for (const char* name : {"cvglim/av/OLD.jpg", "cvglim/av/b-1.txt", "cvglim/av/B-1.jpg.aB3dE9",
                             "cvglim/wd/wd.ddt.Xy12Ab", "cvglim/wd/wc.ddt", "cvglim/wd/we.ddt"}) {
        writeFile(QString::fromLatin1(name), "x");
    }
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    const QString av = onDrive(QStringLiteral("cvglim/av/"));
    const QString wd = onDrive(QStringLiteral("cvglim/wd/"));
    const QString leftover =
        QStringLiteral(": temporary file left by a write that was stopped; it can be deleted");
    // The order is fixed: leftovers under wd before those under av, then unused media, then the
    // count line.
    EXPECT_EQ(checked.outLines(),
              QStringList({"note: " + wd + "wd.ddt.Xy12Ab" + leftover,
                           "note: " + av + "B-1.jpg.aB3dE9" + leftover,
                           "note: " + av + "OLD.jpg: belongs to no lesson of the index",
                           "ok: 2 lessons"}));
}

// A library made by an import has no lesson A-0: the viewer works without it, so check says
// so in a note that tells what the home lesson is, and passes.
TEST_F(CheckTest, NotesAMissingHomeLessonWithoutFailing) {
    // The lowercase a-0 does not count as the home lesson. A case difference makes no duplicate
    // here because only the home-lesson note is printed.
    makeLibrary({"B-1", "a-0"});
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_EQ(checked.outLines(),
              QStringList({"note: " + onDrive(QStringLiteral("cvglim/wd/wd.ddt")) +
                               ": no home lesson: no lesson has the code \"A-0\" (the lesson the "
                               "viewer starts from, which cannot be deleted); the viewer works "
                               "without one, and a lesson added as A-0 becomes it",
                           "ok: 2 lessons"}));
}

TEST_F(CheckTest, NotesAStaleLockWithoutFailing) {
    makeLibrary({"A-0"});
    // Left empty by a writer stopped before it wrote its process id, a minute ago.
    const QString lock = QStringLiteral("cvglim/wd/wd.lock");
    // The lock is left empty, with no process id in it. Its access and modification times are then
    // set back one minute with utimes.
    writeFile(lock, {});
    const timeval minuteAgo{time(nullptr) - 60, 0};
    const timeval times[2] = {minuteAgo, minuteAgo};
    ASSERT_EQ(::utimes(QFile::encodeName(onDrive(lock)).constData(), times), 0);
    const CommandRun checked = run({"check"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    EXPECT_EQ(checked.outLines(),
              QStringList({"note: " + onDrive(lock) +
                               ": stale lock, empty: left by a writer that was stopped before it "
                               "wrote its process id; the next writer takes it over",
                           "ok: 1 lesson"}));
    // The next writer does.
    EXPECT_EQ(run({"settings", "--start-in-viewer", "on"}).exitCode, 0);
    // The settings command writes to the library, and it removes the stale lock as it takes the
    // lock over.
    EXPECT_FALSE(exists(lock));
}

// check reads every picture and video; --quick only looks for their names.
TEST_F(CheckTest, DecodesTheMediaUnlessQuick) {
    // Each case puts the wrong bytes under the expected media name. Full check decodes the file
    // and fails, while --quick only finds the name and passes.
    const struct {
        const char* name;
        const char* file;   // under cvglim/av/
        const char* media;  // from the test media
        const char* fragment;
    } cases[] = {
        {"png picture", "B-1.jpg", "picture.png", "picture of lesson \"B-1\" (slot 2): not a JPEG"},
        {"text picture", "B-1.jpg", "notes.txt",
         "picture of lesson \"B-1\" (slot 2): not a picture"},
        {"text video", "B-1.mpg", "notes.txt", "video of lesson \"B-1\" (slot 2): not a video"},
        {"sound only", "B-1.mpg", "sound.mpg",
         "video of lesson \"B-1\" (slot 2): no video stream (sound only)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is rebuilt so that each case damages only one media file of B-1.
        ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim"))).removeRecursively());
        makeLibrary({"A-0", "B-1"});
        writeFile(QStringLiteral("cvglim/av/") + c.file, testMediaBytes(c.media));
        const CommandRun checked = run({"check"});
        EXPECT_EQ(checked.exitCode, 1);
        ASSERT_EQ(checked.outLines().size(), 1) << checked.out.toStdString();
        EXPECT_TRUE(checked.out.contains(QLatin1String(c.fragment))) << checked.out.toStdString();
        EXPECT_EQ(run({"check", "--quick"}).exitCode, 0);
    }
    // A video in another container stored as CODE.mpg plays, so it passes.
    writeFile(QStringLiteral("cvglim/av/B-1.mpg"), testMediaBytes("lesson.mp4"));
    writeFile(QStringLiteral("cvglim/av/B-1.jpg"), testMediaBytes("picture.jpg"));
    EXPECT_EQ(run({"check"}).exitCode, 0);
}

TEST_F(CheckTest, NotesWhatAStoppedAddLeft) {
    makeLibrary({"A-0"});
    // This is the name of a staged file of an add, with the process-id part 999999999. wd.adding
    // holds the code that add was taking in.
    writeFile(QStringLiteral("cvglim/av/.stage-999999999-aB3dE9"), "x");
    writeFile(QStringLiteral("cvglim/wd/wd.adding"), "B-1\n");
    const CommandRun checked = run({"check", "--quick"});
    EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
    const QStringList lines = checked.outLines();
    // The expected three lines are the stage-file note, the stopped-add note and the count line,
    // so neither leftover fails the check.
    ASSERT_EQ(lines.size(), 3) << checked.out.toStdString();
    EXPECT_TRUE(lines[0].contains(".stage-999999999-aB3dE9: temporary file of an add"));
    EXPECT_TRUE(lines[1].contains("wd.adding: an add was stopped"));
}

TEST_F(CheckTest, MediaNamedInUpperCaseCount) {
    makeLibrary({"A-0"});
    // A picture whose extension is in upper case still counts as the lesson's picture.
    ASSERT_TRUE(QFile::rename(onDrive("cvglim/av/A-0.jpg"), onDrive("cvglim/av/A-0.JPG")));
    EXPECT_EQ(run({"check"}).exitCode, 0);
}

}  // namespace
