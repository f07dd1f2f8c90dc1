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
    void judge(const std::string& how) {
        SCOPED_TRACE(how);
        const CommandRun listed = run({"list"});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        QStringList codes;
        for (const QString& line : listed.outLines()) codes << line.mid(5, 12).trimmed();
        ASSERT_FALSE(codes.isEmpty());
        EXPECT_EQ(codes.first(), QStringLiteral("A-0"));
        const CommandRun checked = run({"check", "--quick"});
        EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
        for (const QString& code : codes.mid(1)) {
            const QString source = code == u"K-1" ? "lesson.mpg" : "lesson.mp4";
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
    restore();
    std::unique_ptr<QProcess> whole = start(STEPVIEW_IMPORT_CHILD, {"0", onDrive("import")});
    ASSERT_TRUE(whole->waitForFinished(120000));
    ASSERT_EQ(whole->exitCode(), 0) << whole->readAllStandardError().toStdString();
    const int steps = whole->readAllStandardOutput().trimmed().toInt();
    ASSERT_EQ(steps, 10);  // five for each of the two lessons
    judge("whole");

    for (int stopAt = 1; stopAt <= steps; ++stopAt) {
        restore();
        std::unique_ptr<QProcess> child =
            start(STEPVIEW_IMPORT_CHILD, {QString::number(stopAt), onDrive("import")});
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        judge("step " + std::to_string(stopAt));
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

// Ctrl+C ends an import after the lesson under way.
TEST_F(ImportKillTest, AnInterruptEndsAfterTheLessonUnderWay) {
    restore();
    std::unique_ptr<QProcess> tool = start(STEPVIEW_LIBRARY_TOOL, {"import", onDrive("import")});
    ASSERT_TRUE(tool->waitForReadyRead(120000));  // the first lesson's line
    ::kill(pid_t(tool->processId()), SIGINT);
    ASSERT_TRUE(tool->waitForFinished(120000));
    EXPECT_EQ(tool->exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(tool->readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(tool->readAllStandardError());
    EXPECT_TRUE(out.startsWith("added K-1 K-1")) << out.toStdString();
    if (tool->exitCode() != 0) {  // the signal can come after the last lesson
        EXPECT_EQ(tool->exitCode(), 2);
        EXPECT_TRUE(err.contains("import stopped; 1 files not imported")) << err.toStdString();
    }
    judge("interrupted");
}

}  // namespace
