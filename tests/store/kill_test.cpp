#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <functional>
#include <memory>

#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

// A process rewriting the library is killed at every file step and after random delays;
// each time the index is either the old one or the new one, whole.
class KillTest : public IndexTest {
protected:
    // The library as the test made it: the index and media files.
    struct Library {
        QByteArray index;
        QStringList media;
    };

    void restore(const Library& library) {
        for (const char* folder : {"cvglim/wd", "cvglim/av"}) {
            QDir(onDrive(QLatin1String(folder))).removeRecursively();
            ASSERT_TRUE(QDir(drive_.path()).mkpath(QLatin1String(folder)));
        }
        writeIndex(library.index);
        for (const QString& name : library.media)
            writeFile(QStringLiteral("cvglim/av/") + name, "media");
    }

    QProcess* start(const QStringList& arguments) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(STEPVIEW_LIBRARY_CHILD), arguments);
        EXPECT_TRUE(process->waitForStarted(60000)) << process->errorString().toStdString();
        return process;
    }

    // Runs the command to its end: the new index, the number of file steps, the time taken.
    void runWhole(const QStringList& command, QByteArray& newIndex, int& steps,
                  qint64& nanoseconds) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProcess> process(start(QStringList{"0"} + command));
        ASSERT_TRUE(process->waitForFinished(60000));
        nanoseconds = timer.nsecsElapsed();
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        steps = process->readAllStandardOutput().trimmed().toInt();
        newIndex = index();
        ASSERT_GT(steps, 0);
    }

    // Kills the command at each of its file steps and after random delays; checks the index
    // each time, and hands the outcome to check as well.
    void killEverywhere(const Library& library, const QStringList& command,
                        const std::function<void(bool oldIndex)>& check) {
        restore(library);
        QByteArray newIndex;
        int steps = 0;
        qint64 whole = 0;
        runWhole(command, newIndex, steps, whole);
        ASSERT_NE(newIndex, library.index);

        int oldSeen = 0, newSeen = 0;
        const auto judge = [&](const char* how, qint64 at) {
            const QByteArray now = index();
            const bool old = now == library.index;
            EXPECT_TRUE(old || now == newIndex) << how << ' ' << at << ": the index is mixed";
            (old ? oldSeen : newSeen)++;
            check(old);
        };
        for (int stopAt = 1; stopAt <= steps; ++stopAt) {
            restore(library);
            std::unique_ptr<QProcess> process(
                start(QStringList{QString::number(stopAt)} + command));
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitStatus(), QProcess::CrashExit) << "step " << stopAt;
            judge("killed at step", stopAt);
        }
        for (int run = 0; run < 40; ++run) {
            restore(library);
            const qint64 delay = QRandomGenerator::global()->bounded(whole + whole / 4) / 1000;
            std::unique_ptr<QProcess> process(start(QStringList{"0"} + command));
            QThread::usleep(delay);
            process->kill();
            ASSERT_TRUE(process->waitForFinished(60000));
            judge("killed after microseconds", delay);
        }
        RecordProperty("old", oldSeen);
        RecordProperty("new", newSeen);
    }
};

TEST_F(KillTest, SortLeavesTheOldIndexOrTheNewOne) {
    QList<LessonRecord> lessons;
    for (int n = 0; n < 999; ++n) {
        lessons << lesson(QStringLiteral("K-%1").arg(n * 331 % 999), QStringLiteral("lesson"));
    }
    killEverywhere({makeIndex(lessons), {}}, {"sort"}, [](bool) {});
}

TEST_F(KillTest, DeletionLeavesTheOldIndexWithItsMediaOrTheNewOne) {
    QList<LessonRecord> lessons;
    for (int n = 0; n < 999; ++n) {
        lessons << lesson(QStringLiteral("K-%1").arg(n * 331 % 999), QStringLiteral("lesson"));
    }
    const QStringList media = {"K-500.jpg", "K-500.mpg", "K-500.txt", "K-5.jpg", "K-50.jpg"};
    killEverywhere({makeIndex(lessons), media}, {"delete", "K-500"}, [&](bool oldIndex) {
        // While the index holds the lesson, its media files are all there.
        const QStringList left = QDir(onDrive(QStringLiteral("cvglim/av"))).entryList(QDir::Files);
        if (oldIndex) {
            EXPECT_EQ(left.size(), media.size());
        }
        for (const char* other : {"K-5.jpg", "K-50.jpg"}) EXPECT_TRUE(left.contains(other));
    });
}

}  // namespace
