/*
 * Starts the built stepview-library executable as a separate process, with STEPVIEW_DRIVE_C
 * pointed at the fixture's drive folder, to test what only a real process shows: exit codes, the
 * split between standard output and standard error, and the prefix on error lines. Other tests
 * start several writers at the same time to show that the wd.lock file in cvglim/wd makes them
 * take turns. They also show that a stale empty lock is taken over, and that a live lock held
 * elsewhere makes a writer refuse while readers go on.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <QLockFile>
#include <QProcess>
#include <memory>
#include <vector>

#include "tests/tool/tool_fixture.h"

namespace {

// The executable itself: exit codes and the split between standard output and errors.
TEST_F(ToolTest, ExecutableReportsThroughExitCodeAndStreams) {
    // The cases run in order on one drive, so the first check fails with 2 because no library
    // exists yet, and the second check passes only because init ran in between.
    const struct {
        QStringList arguments;
        int exitCode;
        bool hasOut;
        bool hasErr;
    } cases[] = {
        {{"check"}, 2, false, true},
        {{"init"}, 0, true, false},
        // An empty library lacks the home lesson: a note, no failure.
        {{"check"}, 0, true, false},
        // A file that is no video is skipped.
        {{"import", testMedia("lesson.mpg"), testMedia("notes.txt")}, 1, true, false},
        {{"help"}, 0, true, false},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing STEPVIEW_DRIVE_C at drive_ is how each process is sent to the fixture's scratch
        // drive, on top of the inherited environment.
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(STEPVIEW_LIBRARY_TOOL), c.arguments);
        // A process still running after 60 s fails the test here instead of hanging it.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
        // Only whether each stream got any bytes is checked, not what it says.
        EXPECT_EQ(!process.readAllStandardOutput().isEmpty(), c.hasOut);
        EXPECT_EQ(!process.readAllStandardError().isEmpty(), c.hasErr);
    }
}

// Every error line begins with the program's name, whichever command wrote it.
TEST_F(ToolTest, ErrorLinesNameTheProgram) {
    // The three commands fail in different places: check before init, add with too few arguments,
    // and import of a path named none. This way the prefix is checked for more than one writer of
    // errors.
    for (const QStringList& arguments :
         {QStringList{"check"}, QStringList{"add", "A-0"}, QStringList{"import", "none"}}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(STEPVIEW_LIBRARY_TOOL), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 2);
        const QStringList lines =
            QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("stepview-library: ")))
                << line.toStdString();
            // A prefix written twice would still pass the check above; this one catches it.
            EXPECT_FALSE(line.startsWith(QStringLiteral("stepview-library: stepview-library")));
        }
    }
}

// Several adds at once: each waits for the other's lock, and every lesson gets a slot of
// its own.
TEST_F(ToolTest, AddsRunTogetherEachTakeTheirOwnSlot) {
    ASSERT_EQ(run({"init"}).exitCode, 0);
    writeFile(QStringLiteral("picture.jpg"), testMediaBytes(QStringLiteral("picture.jpg")));
    writeFile(QStringLiteral("video.mpg"), testMediaBytes(QStringLiteral("lesson.mpg")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
    QStringList codes;
    QStringList takenSlots;
    // Eight rounds of three adds started together give 24 codes; each add prints its slot as the
    // last word of its output.
    for (int round = 0; round < 8; ++round) {
        std::vector<std::unique_ptr<QProcess>> adds;
        for (int n = 0; n < 3; ++n) {
            const QString code = QStringLiteral("R%1-%2").arg(round).arg(n);
            codes << code;
            auto& add = adds.emplace_back(std::make_unique<QProcess>());
            add->setProcessEnvironment(environment);
            add->start(QStringLiteral(STEPVIEW_LIBRARY_TOOL),
                       {"add", code, "d", onDrive("picture.jpg"), onDrive("video.mpg")});
        }
        for (auto& add : adds) {
            ASSERT_TRUE(add->waitForFinished(60000));
            EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();
            const QString said = QString::fromLocal8Bit(add->readAllStandardOutput()).trimmed();
            takenSlots << said.section(u' ', -1);
        }
    }
    // Once duplicates are dropped, one entry per code is left only if no two adds reported the
    // same slot.
    takenSlots.removeDuplicates();
    EXPECT_EQ(takenSlots.size(), codes.size());
    const QStringList listed = run({"list"}).outLines();
    ASSERT_EQ(listed.size(), codes.size());
    for (const QString& code : codes) {
        // The two spaces before and the one after bound the code to its own column, so a code
        // cannot match inside another line.
        EXPECT_EQ(listed.filter(QStringLiteral("  ") + code + QStringLiteral(" ")).size(), 1)
            << code.toStdString();
    }
}

// A lock left empty by a writer that was stopped is taken over by the writers that come
// after it, one at a time: each add still gets a slot of its own.
TEST_F(ToolTest, WritersTakeOverAStaleLockOneAtATime) {
    ASSERT_EQ(run({"init"}).exitCode, 0);
    writeFile(QStringLiteral("picture.jpg"), testMediaBytes(QStringLiteral("picture.jpg")));
    writeFile(QStringLiteral("video.mpg"), testMediaBytes(QStringLiteral("lesson.mpg")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
    QStringList takenSlots;
    for (int round = 0; round < 4; ++round) {
        const QString lock = QStringLiteral("cvglim/wd/wd.lock");
        // An empty lock file backdated by a minute stands for a writer that stopped without
        // unlocking.
        writeFile(lock, {});
        const timeval minuteAgo{time(nullptr) - 60, 0};
        const timeval times[2] = {minuteAgo, minuteAgo};
        // utimes sets access and modification time from the two entries of times.
        ASSERT_EQ(::utimes(QFile::encodeName(onDrive(lock)).constData(), times), 0);
        std::vector<std::unique_ptr<QProcess>> adds;
        for (int n = 0; n < 3; ++n) {
            auto& add = adds.emplace_back(std::make_unique<QProcess>());
            add->setProcessEnvironment(environment);
            add->start(QStringLiteral(STEPVIEW_LIBRARY_TOOL),
                       {"add", QStringLiteral("S%1-%2").arg(round).arg(n), "d",
                        onDrive("picture.jpg"), onDrive("video.mpg")});
        }
        for (auto& add : adds) {
            ASSERT_TRUE(add->waitForFinished(60000));
            EXPECT_EQ(add->exitCode(), 0) << add->readAllStandardError().toStdString();
            takenSlots
                << QString::fromLocal8Bit(add->readAllStandardOutput()).trimmed().section(u' ', -1);
        }
        // The lock is gone once a round's adds finish, so the next round again starts from a fresh
        // stale lock.
        EXPECT_FALSE(exists(lock));
    }
    takenSlots.removeDuplicates();
    // 4 rounds of 3 adds: 12 distinct slots and 12 listed lessons.
    EXPECT_EQ(takenSlots.size(), 12);
    EXPECT_EQ(run({"list"}).outLines().size(), 12);
}

// While another program holds the library, a writing command waits, then refuses; reading
// commands go on.
TEST_F(ToolTest, WritersRefuseWhileTheLibraryIsLocked) {
    ASSERT_EQ(run({"init"}).exitCode, 0);
    const QByteArray before = index();
    QLockFile other(onDrive(QStringLiteral("cvglim/wd/wd.lock")));
    // This process holds the lock and is alive, so the lock is not stale; tryLock(0) takes it
    // without waiting, and it stays held until the test ends.
    ASSERT_TRUE(other.tryLock(0));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
    QProcess settings;
    settings.setProcessEnvironment(environment);
    settings.start(QStringLiteral(STEPVIEW_LIBRARY_TOOL), {"settings", "--start-in-viewer", "on"});
    ASSERT_TRUE(settings.waitForFinished(60000));
    EXPECT_EQ(settings.exitCode(), 2);
    const QString said = QString::fromLocal8Bit(settings.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("wd.lock: the library is in use by another program")))
        << said.toStdString();
    EXPECT_EQ(run({"list"}).exitCode, 0);
    // The refused settings command left the index exactly as init wrote it.
    EXPECT_EQ(index(), before);
}

}  // namespace
