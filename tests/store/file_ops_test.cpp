/*
 * Checks the store's file operations against a temporary drive. The covered operations are
 * whole-file copies that replace their target, deleting the export file, and deleting the media
 * files of one code. The tests also check the rules that keep a code from naming any path but its
 * own media file, and the checks run on a media file before it is opened. Each test plants files
 * with writeFile, runs one operation and compares what is left through readFile, exists or
 * allFiles. This way a stray temporary file or an extra deletion shows as a changed file list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "store/file_ops.h"
#include "store/library_paths.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class FileOpsTest : public TempDrive {};

TEST_F(FileOpsTest, CopyReplacesTheTargetWhole) {
    const QByteArray index = QByteArray(101 * 3, 'i');
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), index);
    // The target is three times larger than the source, so the copy must cut it to length, not
    // just write over its start.
    writeFile(QStringLiteral("cvglim/wd/wc.ddt"), QByteArray(101 * 9, 'w'));
    QString error;
    ASSERT_TRUE(copyFileReplacing(kIndexPath, kWorkingCopyPath, &error)) << error.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wc.ddt")), index);

    // And back, over a larger file, and into a missing one.
    writeFile(QStringLiteral("cvglim/wd/wc.ddt"), QByteArray(101, 'n'));
    // In the other direction, the 303-byte wd.ddt is replaced by 101 bytes.
    ASSERT_TRUE(copyFileReplacing(kWorkingCopyPath, kIndexPath, &error)) << error.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")), QByteArray(101, 'n'));
    ASSERT_TRUE(QFile::remove(onDrive(QStringLiteral("cvglim/wd/wc.ddt"))));
    // The target is now missing, and the copy creates it.
    ASSERT_TRUE(copyFileReplacing(kIndexPath, kWorkingCopyPath, &error)) << error.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wc.ddt")), QByteArray(101, 'n'));
    // Exactly two files remain, so no temporary file is left beside them.
    EXPECT_EQ(allFiles(), QStringList({"cvglim/wd/wc.ddt", "cvglim/wd/wd.ddt"}));
}

TEST_F(FileOpsTest, InterruptedReplaceLeavesTheOldIndexByteIdentical) {
    QByteArray oldIndex;
    // Each 101-byte record holds its own number, so any overwritten or shifted byte of the old
    // index would break the comparison.
    for (int i = 0; i < 9999; ++i) oldIndex += QByteArray::number(i).leftJustified(101, ' ');
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), oldIndex);
    writeFile(QStringLiteral("cvglim/wd/wc.ddt"), QByteArray(101 * 9999, 'N'));

    bool reachedCommit = false;
    QString error;
    // The last argument is called before the replacement is committed. Returning false stops it,
    // so the copy fails and the old index stays byte for byte.
    const bool replaced = copyFileReplacing(kWorkingCopyPath, kIndexPath, &error, [&] {
        reachedCommit = true;
        return false;
    });
    EXPECT_TRUE(reachedCommit);
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt"))) << error.toStdString();
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")), oldIndex);
    // No temporary file is left behind.
    EXPECT_EQ(allFiles(), QStringList({"cvglim/wd/wc.ddt", "cvglim/wd/wd.ddt"}));

    // The same replacement let through takes the new content whole.
    ASSERT_TRUE(copyFileReplacing(kWorkingCopyPath, kIndexPath, &error, [] { return true; }));
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")), QByteArray(101 * 9999, 'N'));
}

TEST_F(FileOpsTest, CopyErrorsNameTheFile) {
    QString error;
    EXPECT_FALSE(copyFileReplacing(kWorkingCopyPath, kIndexPath, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wc.ddt"))) << error.toStdString();
    // A missing source fails before anything is created at the target.
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wd.ddt")));

    // Writing into a folder that does not exist fails, names the file and does not create the
    // folder.
    EXPECT_FALSE(replaceFileContent(onDrive(QStringLiteral("nowhere/wd.ddt")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt"))) << error.toStdString();
    EXPECT_FALSE(exists(QStringLiteral("nowhere")));
}

TEST_F(FileOpsTest, DeleteExportFileIgnoresAnAbsentFile) {
    // On an absent file the call just returns. Once the file is there, the call removes it.
    deleteExportFile();
    writeFile(QStringLiteral("cvglim/wd/we.ddt"), "\"A-0         \"\r\n");
    deleteExportFile();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/we.ddt")));
}

TEST_F(FileOpsTest, DeletesEveryMediaFileOfTheCodeAndNoOther) {
    for (const char* name : {"A-1.jpg", "A-1.JPG", "a-1.mpg", "A-1.txt.bak", "A-10.jpg", "A-1x.mpg",
                             "A-1", "B-1.jpg", "XA-1.jpg"}) {
        writeFile(QStringLiteral("cvglim/av/") + QLatin1String(name), "media");
    }
    // Deleted are the names that are the code, compared without case, followed by a dot.
    // A-1.txt.bak goes; A-1 with no dot, A-10.jpg and A-1x.mpg stay.
    QStringList deleted = deleteMediaOf(QStringLiteral("A-1"));
    // Deleted paths come back absolute, so they are made relative to the drive before comparing.
    for (QString& path : deleted) path = QDir(drive_.path()).relativeFilePath(path);
    deleted.sort();
    EXPECT_EQ(deleted, QStringList({"cvglim/av/A-1.JPG", "cvglim/av/A-1.jpg",
                                    "cvglim/av/A-1.txt.bak", "cvglim/av/a-1.mpg"}));
    EXPECT_EQ(allFiles(), QStringList({"cvglim/av/A-1", "cvglim/av/A-10.jpg", "cvglim/av/A-1x.mpg",
                                       "cvglim/av/B-1.jpg", "cvglim/av/XA-1.jpg"}));
    // A second call finds nothing left and returns an empty list.
    EXPECT_TRUE(deleteMediaOf(QStringLiteral("A-1")).isEmpty());
}

TEST_F(FileOpsTest, HostileCodesNeverReachAFile) {
    // Files that each code would reach if it were taken as part of a path or a pattern.
    const QStringList planted = {"cvglim/x.jpg",     "cvglim/x.mpg",     "cvglim/av/a/b.jpg",
                                 "cvglim/av/AB.jpg", "cvglim/av/A1.mpg", "cvglim/av/...jpg",
                                 "cvglim/av/A.jpg",  "cvglim/wd/wd.ddt", "cvglim/av/c/x.jpg"};
    for (const QString& file : planted) {
        // mkpath creates the parent folders that the planted files need.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(onDrive(file)).path()));
        writeFile(file, "keep");
    }
    const QStringList before = allFiles();
    for (const char* code : {"..\\x", "a/b", "c:x", "A*", "A?", "..", "..\\..\\cvglim\\wd\\wd",
                             "/etc/passwd", "*", "A\"", "A<", "A|", "A\tB", ""}) {
        const QString hostile = QString::fromLatin1(code);
        // Separators, wildcards, a drive prefix, characters Windows bars from names, a tab and the
        // empty code are all refused. A refused code gives no media path and deletes nothing.
        EXPECT_FALSE(isSafeCode(hostile)) << code;
        EXPECT_TRUE(mediaPath(hostile, QStringLiteral(".jpg")).isEmpty()) << code;
        EXPECT_TRUE(deleteMediaOf(hostile).isEmpty()) << code;
    }
    // Not one planted file was touched.
    EXPECT_EQ(allFiles(), before);
}

TEST(LibraryPathsTest, NamesWindowsKeepsForDevicesAreUnsafe) {
    for (const char* code : {"CON", "con", "PRN", "AUX", "NUL", "Nul.x", "COM1", "com9", "LPT1",
                             "lpt9.jpg", "CON.A.B", "AUX .x"}) {
        // Windows device names are refused in any case, before an extension, and with blanks
        // before the dot, as in AUX .x.
        EXPECT_FALSE(isSafeCode(QString::fromLatin1(code))) << code;
    }
    for (const char* code :
         {"CONGA", "CO", "COM", "COM0", "COM10", "LPT", "NULL", "A-CON", "XCOM1"}) {
        // Only the exact names, COM1 to COM9 and LPT1 to LPT9 are reserved, so CONGA, COM0, COM10
        // and names holding them are accepted.
        EXPECT_TRUE(isSafeCode(QString::fromLatin1(code))) << code;
    }
}

TEST(LibraryPathsTest, SafeCodesNameTheirMediaFiles) {
    for (const char* code : {"A-0", "A-1", "B 12", "x.y", "\xe1-2", "A-0123456789"}) {
        const QString safe = QString::fromLatin1(code);
        EXPECT_TRUE(isSafeCode(safe)) << code;
        // The path is in Windows form under c:\cvglim\av, with the code and extension appended
        // unchanged.
        EXPECT_EQ(mediaPath(safe, QStringLiteral(".mpg")),
                  QStringLiteral("c:\\cvglim\\av\\") + safe + QStringLiteral(".mpg"));
    }
}

TEST_F(FileOpsTest, OnlyRegularMediaFilesAreOpened) {
    const QString picture = onDrive(QStringLiteral("cvglim/av/B-1.jpg"));
    QString error;
    EXPECT_TRUE(checkMediaFile(picture, kMaxPictureBytes, &error));  // missing: said where loaded
    // A FIFO in place of the picture is refused, and the message names the file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    EXPECT_FALSE(checkMediaFile(picture, kMaxPictureBytes, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("B-1.jpg: not a regular file")))
        << error.toStdString();
    ASSERT_TRUE(QFile::remove(picture));
    // A symbolic link to a device is refused as well.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), picture));
    EXPECT_FALSE(checkMediaFile(picture, kMaxPictureBytes, &error));
    ASSERT_TRUE(QFile::remove(picture));
    writeFile(QStringLiteral("cvglim/av/B-1.jpg"), "jpeg");
    EXPECT_TRUE(checkMediaFile(picture, kMaxPictureBytes, &error));
    // The four-byte file passes the real limit but fails a limit of three bytes.
    EXPECT_FALSE(checkMediaFile(picture, 3, &error));
}

TEST_F(FileOpsTest, MediaWrittenInUpperCaseIsFound) {
    writeFile(QStringLiteral("cvglim/av/A-1.JPG"), "jpeg");
    // findPath maps the Windows path onto the drive and finds a file whose name differs only in
    // case.
    const QString found =
        stepview::platform::findPath(mediaPath(QStringLiteral("A-1"), QStringLiteral(".jpg")));
    EXPECT_EQ(found, onDrive(QStringLiteral("cvglim/av/A-1.JPG")));
}

}  // namespace
