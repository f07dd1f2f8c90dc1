// The index under faults: read-only files, a second writer, files that are no index, a full
// disk and another writer replacing the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLockFile>
#include <QThread>
#include <future>

#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/rebuild.h"
#include "store/record_file.h"
#include "store/settings.h"
#include "tests/store/file_faults.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class RecordFileFaultTest : public TempDrive {
protected:
    // Path of the index relative to the drive root, as onDrive, writeFile and readFile take it.
    const QString indexFile = QStringLiteral("cvglim/wd/wd.ddt");

    // Returns a settings record with ValueA set to the given text. The tests use "1" and "0" to
    // tell one index's content from another's.
    static LessonRecord settingsWith(const char* valueA) {
        LessonRecord settings;
        settings.setField(Field::ValueA, QString::fromLatin1(valueA));
        return settings;
    }
    // A whole index: the settings record at its place, empty slots before it.
    QByteArray wholeIndex(const LessonRecord& settings) const {
        // With 101-byte records and kSettingsRecordNo 9999, this is 9998 empty slots (1009798
        // bytes) followed by the settings record: 1009899 bytes in all.
        return LessonRecord().bytes().repeated(kSettingsRecordNo - 1) + settings.bytes();
    }
};

TEST_F(RecordFileFaultTest, ReadOnlyIndexIsReadAndAWriteFailsNamingIt) {
    // A whole index is written in place, a short one extended: both must fail alike.
    for (const QByteArray& content :
         {wholeIndex(settingsWith("1")), QByteArray("A-0         ").leftJustified(100, ' ')}) {
        // The second case is 100 bytes, one byte short of a single record, so record 9999 can only
        // be stored by extending the file.
        writeFile(indexFile, content);
        ASSERT_TRUE(QFile::setPermissions(onDrive(indexFile), QFile::ReadOwner | QFile::ReadGroup));
        PermissionsBind bind;
        LessonRecord settings;
        QString error;
        ASSERT_TRUE(readSettingsRecord(settings, &error)) << error.toStdString();
        // The whole index has ValueA "1" and starts in the viewer. The 100-byte one has no record
        // 9999, which reads as an empty slot, so the result is false.
        EXPECT_EQ(startsInViewer(settings), content.size() > 100);

        EXPECT_FALSE(storeListIndex(3, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt: cannot write record 9999: ")) &&
                    error.contains(QStringLiteral("Permission denied")))
            << error.toStdString();
        // The failed store must leave every byte in place and create no lock or scratch file.
        EXPECT_EQ(readFile(indexFile), content);
        EXPECT_EQ(allFiles(), QStringList({indexFile}));
        // Write permission is given back so the next round's writeFile and the fixture's cleanup
        // can replace the file.
        ASSERT_TRUE(
            QFile::setPermissions(onDrive(indexFile), QFile::ReadOwner | QFile::WriteOwner));
    }
}

TEST_F(RecordFileFaultTest, ASecondWriterWaitsThenRefusesAndReadersGoOn) {
    writeFile(indexFile, wholeIndex(settingsWith("1")));
    // Another program's lock: the lock file held open and locked by it.
    QLockFile other(onDrive(QStringLiteral("cvglim/wd/wd.lock")));
    // tryLock(0) tries once without waiting. Holding this lock plays the part of another program
    // that has the library locked.
    ASSERT_TRUE(other.tryLock(0));

    LessonRecord settings;
    QString error;
    // Reading takes no lock, so it succeeds while the other program holds one.
    ASSERT_TRUE(readSettingsRecord(settings, &error)) << error.toStdString();
    EXPECT_TRUE(startsInViewer(settings));
    // The store waits for the lock, then gives up and names the lock file as the cause.
    EXPECT_FALSE(storeListIndex(4, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.lock: the library is in use by another program")))
        << error.toStdString();
    EXPECT_EQ(readFile(indexFile), wholeIndex(settingsWith("1")));

    // Once the lock is released, the same store succeeds. 1009798 is 9998 × 101, the start of the
    // settings record, and the list index sits at its byte 17, left-justified in four bytes.
    other.unlock();
    ASSERT_TRUE(storeListIndex(4, &error)) << error.toStdString();
    EXPECT_EQ(readFile(indexFile).mid(1009798 + 17, 4), QByteArray("4   "));
    // The lock file goes with the lock.
    EXPECT_EQ(allFiles(), QStringList({indexFile}));
}

// A lock this program already holds must not block the record write or the copy, which would
// otherwise wait and be refused as in the second-writer test.
TEST_F(RecordFileFaultTest, LockNestsWithinOneProgram) {
    LibraryLock outer;
    QString error;
    ASSERT_TRUE(outer.lock(&error)) << error.toStdString();
    RecordFile index;
    ASSERT_TRUE(index.open(kIndexPath, &error));
    ASSERT_TRUE(index.write(kSettingsRecordNo, settingsWith("1"), &error)) << error.toStdString();
    index.close();
    ASSERT_TRUE(copyFileReplacing(kIndexPath, kWorkingCopyPath, &error)) << error.toStdString();
    // The lock file stays while the outer lock is held and is removed only when that lock is
    // released.
    EXPECT_TRUE(exists(QStringLiteral("cvglim/wd/wd.lock")));
    outer.unlock();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wd.lock")));
}

TEST_F(RecordFileFaultTest, FilesThatAreNoIndexAreRefused) {
    const QString path = onDrive(indexFile);
    // Each case puts at the index path something that open must refuse. The same refusal must then
    // stop both the settings read and the list store.
    const struct {
        const char* name;
        std::function<bool()> make;
        const char* fragment;
    } cases[] = {
        {"fifo", [&] { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         "wd.ddt: not a regular file"},
        {"device", [&] { return QFile::link(QStringLiteral("/dev/zero"), path); },
         "wd.ddt: not a regular file"},
        {"folder", [&] { return QDir().mkdir(path); }, "wd.ddt: not a regular file"},
        {"sparse 20 GB",
         [&] {
             QFile file(path);
             // resize to 20 << 30 = 21474836480 bytes makes a sparse file without writing its
             // data, which matches the size in the expected message.
             return file.open(QIODevice::WriteOnly) && file.resize(20LL << 30);
         },
         "wd.ddt: 21474836480 bytes, larger than any file of the library can be (16 MB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        RecordFile index;
        QString error;
        EXPECT_FALSE(index.open(kIndexPath, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.fragment))) << error.toStdString();
        LessonRecord settings;
        EXPECT_FALSE(readSettingsRecord(settings, &error));
        EXPECT_FALSE(storeListIndex(0, &error));
        // QFile::remove deletes the FIFO, the link or the file, and rmdir deletes the folder, so
        // the next case finds the path free.
        ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
    }
}

TEST_F(RecordFileFaultTest, AFullDiskLeavesTheIndexAsItWasAndSaysWhy) {
    // The file is one byte short of a record, so the store must grow it to hold record 9999
    // (1009899 bytes), which is well past the 64 KiB limit below.
    const QByteArray shortIndex = QByteArray("A-0         ").leftJustified(100, ' ');
    writeFile(indexFile, shortIndex);
    QString error;
    {
        // The limit lasts only for this block, so the reads and checks after it run without it.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(storeListIndex(0, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt: cannot write: File too large")))
        << error.toStdString();
    EXPECT_EQ(readFile(indexFile), shortIndex);
    EXPECT_EQ(allFiles(), QStringList({indexFile}));
}

TEST_F(RecordFileFaultTest, AFullDiskIsNamedAsTheReasonWhereverAWriteFails) {
    // The system's reason, never "Unknown error", and never a lock said to be in use.
    writeFile(indexFile, wholeIndex(settingsWith("0")));
    {
        // Eight bytes are too few for the lock file, so taking the lock must fail with the
        // file-size reason and not claim the library is in use.
        FileSizeLimit limit(8);
        LibraryLock lock;
        QString error;
        EXPECT_FALSE(lock.lock(&error));
        EXPECT_TRUE(
            error.contains(QStringLiteral("wd.lock: cannot lock the library: File too large")))
            << error.toStdString();
    }
    {
        FileSizeLimit limit(64 * 1024);
        // A rebuild writes the sorted records to wc.ddt, and a copy of the 1009899-byte index
        // passes 64 KiB.
        const RebuildResult sorted = rebuildIndex();
        EXPECT_FALSE(sorted.ok);
        EXPECT_TRUE(sorted.error.contains(QStringLiteral("wc.ddt: cannot write: File too large")))
            << sorted.error.toStdString();
    }
    EXPECT_EQ(readFile(indexFile), wholeIndex(settingsWith("0")));
    // A full disk is said plainly.
    EXPECT_EQ(systemReason(ENOSPC), QStringLiteral("no space left on the disk"));
    EXPECT_EQ(plainReason(QString::fromLocal8Bit(std::strerror(ENOSPC))),
              QStringLiteral("no space left on the disk"));
    EXPECT_EQ(plainReason(QStringLiteral("Permission denied")),
              QStringLiteral("Permission denied"));
}

TEST_F(RecordFileFaultTest, AWriteRefusesAnIndexReplacedSinceItWasOpened) {
    writeFile(indexFile, wholeIndex(settingsWith("0")));
    RecordFile index;
    QString error;
    ASSERT_TRUE(index.open(kIndexPath, &error));
    LessonRecord settings;
    ASSERT_TRUE(index.read(kSettingsRecordNo, settings, &error));
    // Another writer replaces the index meanwhile.
    ASSERT_TRUE(replaceFileContent(onDrive(indexFile), wholeIndex(settingsWith("1")), &error));
    settings.setField(Field::ValueB, QStringLiteral("5"));
    // The write goes through the handle opened before the replacement, so it must notice the
    // replacement and refuse instead of writing.
    EXPECT_FALSE(index.write(kSettingsRecordNo, settings, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("replaced by another program")))
        << error.toStdString();
    index.close();
    EXPECT_EQ(readFile(indexFile), wholeIndex(settingsWith("1")));
}

TEST_F(RecordFileFaultTest, TheListIndexGoesIntoAnIndexReplacedWhileItWaitedForTheLock) {
    writeFile(indexFile, wholeIndex(settingsWith("0")));
    QLockFile other(onDrive(QStringLiteral("cvglim/wd/wd.lock")));
    ASSERT_TRUE(other.tryLock(0));
    QString error;
    // Runs on another thread because the store blocks while `other` holds the lock.
    auto stored = std::async(std::launch::async, [&] { return storeListIndex(6, &error); });
    // The other writer replaces the index while the store waits for it, then lets go.
    QThread::msleep(300);
    QString replaceError;
    ASSERT_TRUE(
        replaceFileContent(onDrive(indexFile), wholeIndex(settingsWith("1")), &replaceError));
    other.unlock();
    EXPECT_TRUE(stored.get()) << error.toStdString();
    const QByteArray after = readFile(indexFile);
    // Bytes 13 to 20 of the settings record hold the "1" that only the replacing content has, then
    // the stored 6. This shows the store wrote into the index as it stood after the wait.
    EXPECT_EQ(after.mid(1009798 + 13, 8), QByteArray("1   6   "));
}

TEST_F(RecordFileFaultTest, ARelativeDriveRootHoldsWhenTheProgramChangesFolder) {
    // The program makes drive C: its current folder before it reads the settings.
    writeFile(indexFile, wholeIndex(settingsWith("1")));
    const QString started = QDir::currentPath();
    // The drive root is given relative to the starting folder, so resolving it only after the
    // change of folder below would point somewhere else.
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(QDir(started).relativeFilePath(drive_.path())));
    ASSERT_TRUE(QDir::setCurrent(onDrive(QStringLiteral("cvglim"))));
    LessonRecord settings;
    QString error;
    const bool read = readSettingsRecord(settings, &error);
    const bool stored = storeListIndex(2, &error);
    // The starting folder is restored before the checks, so a failing check cannot leave later
    // tests running in cvglim.
    ASSERT_TRUE(QDir::setCurrent(started));
    EXPECT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(startsInViewer(settings));
    EXPECT_TRUE(stored) << error.toStdString();
    EXPECT_EQ(readFile(indexFile).mid(1009798 + 17, 4), QByteArray("2   "));
}

}  // namespace
