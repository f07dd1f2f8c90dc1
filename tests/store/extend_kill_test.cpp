// Extending a short index, stopped by kill -9 at many moments: the index is always either the
// old one or the new one whole, and the next writer goes on.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "store/lesson_record.h"
#include "tests/store/temp_drive.h"

using stepview::store::LessonRecord;

namespace {

class ExtendKillTest : public TempDrive {
protected:
    const QString indexFile = QStringLiteral("cvglim/wd/wd.ddt");

    // Starts the writer and waits until it is about to write.
    void startWriter(QProcess& writer) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STEPVIEW_DRIVE_C"), drive_.path());
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(STEPVIEW_EXTEND_CHILD), QStringList());
        ASSERT_TRUE(writer.waitForStarted(30000));
        while (!writer.canReadLine()) ASSERT_TRUE(writer.waitForReadyRead(30000));
        ASSERT_EQ(writer.readLine(), QByteArray("ready\n"));
    }
    // Puts the short index back and drops what a stopped writer left beside it.
    void resetIndex(const QByteArray& content) {
        QDir folder(onDrive(QStringLiteral("cvglim/wd")));
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            ASSERT_TRUE(folder.remove(name));
        }
        writeFile(indexFile, content);
    }
};

TEST_F(ExtendKillTest, IndexIsOldOrNewWholeWhereverTheWriterStops) {
    // A 100-byte index: a home lesson cut off by one byte.
    LessonRecord home;
    home.setField(stepview::store::Field::Code, QStringLiteral("A-0"));
    const QByteArray before = home.bytes().left(100);

    // Once through, to learn the new content and how long the write takes.
    resetIndex(before);
    QProcess writer;
    startWriter(writer);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(writer.waitForFinished(60000));
    const qint64 took = clock.nsecsElapsed() / 1000;
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const QByteArray after = readFile(indexFile);
    ASSERT_EQ(after.size(), 1009899);
    ASSERT_EQ(after.left(101), home.bytes().left(100) + ' ');

    // Stops spread from the start of the write to its usual end.
    const int rounds = 60;
    int old = 0, whole = 0;
    for (int round = 0; round < rounds; ++round) {
        resetIndex(before);
        QProcess stopped;
        startWriter(stopped);
        QThread::usleep(qMax<qint64>(0, took * round / rounds));
        stopped.kill();
        ASSERT_TRUE(stopped.waitForFinished(30000));
        const QByteArray content = readFile(indexFile);
        if (content == before) {
            ++old;
        } else {
            ASSERT_EQ(content, after) << "round " << round << ": " << content.size() << " bytes";
            ++whole;
        }
    }
    EXPECT_EQ(old + whole, rounds);
    std::printf("stopped %d times before the index was replaced, %d times after\n", old, whole);

    // A writer that was killed holding the lock does not keep the next one out.
    resetIndex(before);
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), before);
    QProcess next;
    startWriter(next);
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(indexFile), after);
}

}  // namespace
