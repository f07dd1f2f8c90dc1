// The library lock: a lock file that no living writer can own is taken over, one that a
// writer may still own is waited for.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>

#include "store/library_lock.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class LibraryLockTest : public TempDrive {
protected:
    const QString lockFile = QStringLiteral("cvglim/wd/wd.lock");

    // The lock file with the given content, last written secondsAgo seconds ago.
    void leaveLock(const QByteArray& content, int secondsAgo) {
        writeFile(lockFile, content);
        const timeval now{time(nullptr) - secondsAgo, 0};
        const timeval times[2] = {now, now};
        ASSERT_EQ(::utimes(QFile::encodeName(onDrive(lockFile)).constData(), times), 0);
    }

    // A process id that no process has: that of a process that has ended.
    static QByteArray endedProcessId() {
        QProcess ended;
        ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
        EXPECT_TRUE(ended.waitForStarted(60000));
        const qint64 pid = ended.processId();
        EXPECT_TRUE(ended.waitForFinished(60000));
        return QByteArray::number(pid);
    }
};

TEST_F(LibraryLockTest, ALockNoLivingWriterCanOwnIsTakenOverAndNamed) {
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"no process id", "garbage\n", "holds no process id"},
        {"ended process",
         endedProcessId() + "\nstepview-library\n" + QSysInfo::machineHostName().toUtf8() + "\n",
         "has ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leaveLock(c.content, 60);
        EXPECT_TRUE(staleLockReason().contains(QLatin1String(c.reason)))
            << staleLockReason().toStdString();
        LibraryLock lock;
        QString error;
        ASSERT_TRUE(lock.lock(&error)) << error.toStdString();
        // The lock file is this program's now.
        EXPECT_TRUE(readFile(lockFile).startsWith(
            QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        EXPECT_TRUE(staleLockReason().isEmpty());
        lock.unlock();
        EXPECT_FALSE(exists(lockFile));
    }
}

TEST_F(LibraryLockTest, AnEmptyLockAWriterMayStillOwnIsWaitedFor) {
    // Just made: its writer may be about to write its process id. It is stale only once it
    // has been empty for a while, and the waiting writer then takes it over.
    leaveLock({}, 0);
    EXPECT_TRUE(staleLockReason().isEmpty());
    QElapsedTimer waited;
    waited.start();
    LibraryLock lock;
    QString error;
    ASSERT_TRUE(lock.lock(&error)) << error.toStdString();
    EXPECT_GE(waited.elapsed(), kOwnerlessLockAgeMs - 1000);
    lock.unlock();

    // Old, but held open and locked by its writer: waited for, then refused.
    leaveLock({}, 60);
    QFile held(onDrive(lockFile));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(staleLockReason().isEmpty());
    EXPECT_FALSE(lock.lock(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.lock: the library is in use by another program")))
        << error.toStdString();
    EXPECT_TRUE(exists(lockFile));
    held.close();
    ASSERT_TRUE(lock.lock(&error)) << error.toStdString();
}

TEST_F(LibraryLockTest, ALiveLockIsNotStale) {
    QLockFile other(onDrive(lockFile));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_TRUE(staleLockReason().isEmpty());
    other.unlock();
    EXPECT_TRUE(staleLockReason().isEmpty());
}

}  // namespace
