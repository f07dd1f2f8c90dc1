#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <memory>

#include "tests/tool/tool_fixture.h"

namespace {

// An import stopped at any point leaves each lesson added whole or not at all: the index
// lists a lesson only with its media, and once the next writer has run, the media folder
// holds nothing but the listed lessons' media.
class ImportKillTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        ASSERT_TRUE(QDir(drive_.path()).mkpath("import"));
        writeFile("import/K-1.mpg", testMediaBytes("lesson.mpg"));
        writeFile("import/K-2.mp4", testMediaBytes("lesson.mp4"));
        writeFile("import/K-2.png", testMediaBytes("picture.png"));
        writeFile("import/K-3.mpg", testMediaBytes("lesson.mpg"));
    }

    void restore() {
        ASSERT_TRUE(QDir(onDrive("cvglim")).removeRecursively());
        makeLibrary({"A-0"});
    }

    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(60000)) << process->errorString().toStdString();
        return process;
    }

    // The library after a stop: whole lessons only, and no stray media after the next writer.
    void judge(const std::string& how, int lessonsAtLeast = 1) {
        SCOPED_TRACE(how);
        const CommandRun listed = run({"list"});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        QStringList codes;
        for (const QString& line : listed.outLines()) codes << line.mid(5, 12).trimmed();
        ASSERT_GE(codes.size(), lessonsAtLeast);
        EXPECT_EQ(codes.first(), QStringLiteral("A-0"));
        const CommandRun checked = run({"check", "--quick"});
        EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
        for (const QString& code : codes.mid(1)) {
            const QString source = code == u"K-2" ? "lesson.mp4" : "lesson.mpg";
            EXPECT_EQ(readFile("cvglim/av/" + code + ".mpg"), testMediaBytes(source));
            EXPECT_FALSE(QImage(onDrive("cvglim/av/" + code + ".jpg"), "JPEG").isNull());
        }
        // The next writer tidies up.
        ASSERT_EQ(run({"settings", "--start-in-viewer", "off"}).exitCode, 0);
        QStringList expected;
        for (const QString& code : codes) expected << code + ".jpg" << code + ".mpg";
        expected.sort();
        QStringList media = QDir(onDrive("cvglim/av")).entryList(QDir::Files | QDir::Hidden);
        media.sort();
        EXPECT_EQ(media, expected);
        EXPECT_FALSE(exists("cvglim/wd/wd.adding"));
    }
};

TEST_F(ImportKillTest, KilledAtEveryStepAndAnyTime) {
    // Whole runs: the three lessons in one batch, and in batches of two and one.
    constexpr int kFirstBatchSteps = 2 + 1 + 1 + 4 + 1;
    const struct {
        const char* batch;
        int steps;
    } wholeRuns[] = {
        {"3", 3 + 1 + 1 + 6 + 1},  // staged each, synced, noted, placed each twice, entered
        {"2", kFirstBatchSteps + (1 + 1 + 1 + 2 + 1)},
    };
    for (const auto& run : wholeRuns) {
        restore();
        std::unique_ptr<QProcess> whole =
            start(STEPVIEW_IMPORT_CHILD, {"0", run.batch, onDrive("import")});
        ASSERT_TRUE(whole->waitForFinished(120000));
        ASSERT_EQ(whole->exitCode(), 0) << whole->readAllStandardError().toStdString();
        EXPECT_EQ(whole->readAllStandardOutput().trimmed().toInt(), run.steps) << run.batch;
        judge(std::string("whole, batch ") + run.batch);
    }

    // Stopped at every step of an import in two batches: a stop in the second leaves the
    // first entered.
    const int steps = wholeRuns[1].steps;
    for (int stopAt = 1; stopAt <= steps; ++stopAt) {
        restore();
        std::unique_ptr<QProcess> child =
            start(STEPVIEW_IMPORT_CHILD, {QString::number(stopAt), "2", onDrive("import")});
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        judge("step " + std::to_string(stopAt), stopAt >= kFirstBatchSteps ? 3 : 1);
    }

    // The tool itself, killed after random delays.
    for (int round = 0; round < 6; ++round) {
        restore();
        std::unique_ptr<QProcess> tool =
            start(STEPVIEW_LIBRARY_TOOL, {"import", onDrive("import")});
        const int delayMs = QRandomGenerator::global()->bounded(50, 1500);
        if (!tool->waitForFinished(delayMs)) {
            ::kill(pid_t(tool->processId()), SIGKILL);
            ASSERT_TRUE(tool->waitForFinished(60000));
        }
        judge("after " + std::to_string(delayMs) + " ms");
    }
}

// True once the process catches SIGINT (its handler is installed), from /proc.
bool catchesInterrupt(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return false;
}

// Ctrl+C ends an import after the lessons under way: each file is either added and said so, or
// counted among those not imported, at whatever moment the request comes.
TEST_F(ImportKillTest, AnInterruptEndsAfterTheLessonsUnderWay) {
    for (const int delayMs : {0, 150, 400, 900}) {
        restore();
        std::unique_ptr<QProcess> tool =
            start(STEPVIEW_LIBRARY_TOOL, {"import", onDrive("import")});
        for (int polls = 0; polls < 6000 && !catchesInterrupt(tool->processId()); ++polls)
            QThread::msleep(10);
        ASSERT_TRUE(catchesInterrupt(tool->processId()));
        // Only varies the moment of the request; every outcome is judged alike.
        QThread::msleep(delayMs);
        ::kill(pid_t(tool->processId()), SIGINT);
        ASSERT_TRUE(tool->waitForFinished(120000));
        EXPECT_EQ(tool->exitStatus(), QProcess::NormalExit);
        const QStringList said =
            QString::fromLocal8Bit(tool->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString err = QString::fromLocal8Bit(tool->readAllStandardError());
        const QStringList all{"added K-1 K-1", "added K-2 K-2", "added K-3 K-3"};
        EXPECT_EQ(said, all.mid(0, said.size()));
        if (tool->exitCode() != 0) {  // the request can come after the last lesson
            EXPECT_EQ(tool->exitCode(), 2);
            EXPECT_TRUE(err.contains(
                QStringLiteral("import stopped; %1 files not imported").arg(3 - said.size())))
                << err.toStdString();
        } else {
            EXPECT_EQ(said, all);
        }
        judge("interrupted after " + std::to_string(delayMs) + " ms");
    }
}

}  // namespace
