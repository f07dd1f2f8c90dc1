/*
 * Tests RecordFile, which reads and writes fixed 101-byte records numbered from 1 in the file a
 * library path names on a temporary drive. Record n starts at byte (n - 1) × 101. Writing past the
 * end fills the gap with empty slots. Reading past the end, or reading a slot of zero bytes, gives
 * an empty LessonRecord and does not grow the file. A cut-off last record reads blank-padded but
 * is left out of recordCount, and open creates a missing file but not a missing folder.
 */
#include <gtest/gtest.h>

#include "store/library_paths.h"
#include "store/record_file.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class RecordFileTest : public TempDrive {};

// Sets only Code and Description, so every other field keeps LessonRecord's defaults.
LessonRecord lesson(const QString& code, const QString& description) {
    LessonRecord record;
    record.setField(Field::Code, code);
    record.setField(Field::Description, description);
    return record;
}

TEST_F(RecordFileTest, SettingsRecordLiesAtItsPlace) {
    RecordFile file;
    QString error;
    ASSERT_TRUE(file.open(kIndexPath, &error)) << error.toStdString();
    const LessonRecord settings = lesson(QStringLiteral("S"), QStringLiteral("settings"));
    ASSERT_TRUE(file.write(kSettingsRecordNo, settings, &error)) << error.toStdString();
    // Writing record 9999 into an empty file makes the file 9999 records long.
    EXPECT_EQ(file.recordCount(), 9999);
    file.close();

    const QByteArray bytes = readFile(QStringLiteral("cvglim/wd/wd.ddt"));
    // 9999 × 101 = 1009899 bytes, and the settings record starts at 9998 × 101 = 1009798.
    ASSERT_EQ(bytes.size(), 1009899);
    EXPECT_EQ(bytes.mid(1009798), settings.bytes());
    // The records in between are empty slots.
    EXPECT_EQ(bytes.left(1009798), LessonRecord().bytes().repeated(9998));
}

TEST_F(RecordFileTest, ExtendingAShortIndexFillsTheGapWithEmptySlots) {
    // 100 bytes: one record cut off by a byte.
    const LessonRecord home = lesson(QStringLiteral("A-0"), QStringLiteral("Home"));
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"), home.bytes().left(100));
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    const LessonRecord third = lesson(QStringLiteral("C-3"), QStringLiteral("Third"));
    // Record 3 starts at byte 202: the cut-off record 1 is completed to a whole record and slot 2
    // becomes an empty slot.
    ASSERT_TRUE(file.write(3, third, nullptr));
    EXPECT_EQ(file.recordCount(), 3);
    file.close();
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")),
              home.bytes() + LessonRecord().bytes() + third.bytes());
}

TEST_F(RecordFileTest, RecordsOfZeroBytesReadAsEmptySlots) {
    const LessonRecord a = lesson(QStringLiteral("A-0"), QStringLiteral("Home"));
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"),
              a.bytes() + QByteArray(101, '\0') + a.bytes() + QByteArray(60, '\0'));
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    LessonRecord read;
    for (int recordNo : {2, 4}) {
        ASSERT_TRUE(file.read(recordNo, read, nullptr));
        EXPECT_EQ(read, LessonRecord()) << recordNo;
        // An empty slot carries kEmptyCode as its code.
        EXPECT_EQ(read.code(), QLatin1String(kEmptyCode));
    }
    ASSERT_TRUE(file.read(3, read, nullptr));
    EXPECT_EQ(read, a);
}

TEST_F(RecordFileTest, WriteAndReadBackKeepsTheOtherRecords) {
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    const LessonRecord a = lesson(QStringLiteral("A-0"), QStringLiteral("Home"));
    const LessonRecord b = lesson(QStringLiteral("B-1"), QStringLiteral("Cross body, lead"));
    ASSERT_TRUE(file.write(1, a, nullptr));
    ASSERT_TRUE(file.write(2, b, nullptr));
    ASSERT_TRUE(file.write(1, b, nullptr));
    LessonRecord read;
    ASSERT_TRUE(file.read(2, read, nullptr));
    EXPECT_EQ(read, b);
    ASSERT_TRUE(file.read(1, read, nullptr));
    EXPECT_EQ(read, b);
    // Overwriting record 1 does not grow the file, which still holds two records.
    EXPECT_EQ(file.recordCount(), 2);
}

TEST_F(RecordFileTest, MissingFileIsCreatedAndReadsAsEmptySlots) {
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    EXPECT_TRUE(exists(QStringLiteral("cvglim/wd/wd.ddt")));
    // Starts with stale values so the test can see each read replace them.
    LessonRecord read = lesson(QStringLiteral("X"), QStringLiteral("stale"));
    for (int recordNo : {1, 999, kSettingsRecordNo}) {
        ASSERT_TRUE(file.read(recordNo, read, nullptr));
        EXPECT_EQ(read, LessonRecord()) << recordNo;
    }
    file.close();
    // Reads past the end left the newly created file empty.
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")).size(), 0);
}

TEST_F(RecordFileTest, CutOffLastRecordReadsWhatIsThereBlankPadded) {
    writeFile(QStringLiteral("cvglim/wd/wd.ddt"),
              lesson(QStringLiteral("A-0"), QStringLiteral("Home")).bytes() + "B-2         x0");
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    LessonRecord read;
    ASSERT_TRUE(file.read(2, read, nullptr));
    // The 14 bytes plus 87 blanks make up the 101 bytes of a record.
    EXPECT_EQ(read.bytes(), QByteArray("B-2         x0") + QByteArray(87, ' '));
    EXPECT_EQ(read.trimmedCode(), QStringLiteral("B-2"));
    // Only whole records count, so the tail is not included.
    EXPECT_EQ(file.recordCount(), 1);
}

TEST_F(RecordFileTest, MissingFolderFailsNamingTheFileAndCreatesNothing) {
    ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim/wd"))).removeRecursively());
    RecordFile file;
    QString error;
    EXPECT_FALSE(file.open(kIndexPath, &error));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt"))) << error.toStdString();
    // The error must fit on a single line.
    EXPECT_FALSE(error.contains(u'\n'));
    // The failed open must not create the removed folder.
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd")));
    LessonRecord read;
    // A RecordFile whose open failed refuses reads.
    EXPECT_FALSE(file.read(1, read, &error));
}

TEST_F(RecordFileTest, RecordNumbersCountFromOne) {
    RecordFile file;
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    LessonRecord read;
    QString error;
    // Record 0 is refused both for reading and for writing.
    EXPECT_FALSE(file.read(0, read, &error));
    EXPECT_FALSE(file.write(0, read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt")));
}

TEST_F(RecordFileTest, FindsAnIndexWhoseNameDiffersInCase) {
    ASSERT_TRUE(
        QDir(onDrive(QStringLiteral("cvglim"))).rename(QStringLiteral("wd"), QStringLiteral("WD")));
    const LessonRecord a = lesson(QStringLiteral("A-0"), QStringLiteral("Home"));
    writeFile(QStringLiteral("cvglim/WD/WD.DDT"), a.bytes());
    RecordFile file;
    // kIndexPath is spelled in lower case, yet it finds WD/WD.DDT.
    ASSERT_TRUE(file.open(kIndexPath, nullptr));
    LessonRecord read;
    ASSERT_TRUE(file.read(1, read, nullptr));
    EXPECT_EQ(read, a);
}

TEST_F(RecordFileTest, NewFileGoesIntoAFolderWhoseNameDiffersInCase) {
    ASSERT_TRUE(
        QDir(onDrive(QStringLiteral("cvglim"))).rename(QStringLiteral("wd"), QStringLiteral("WD")));
    RecordFile file;
    QString error;
    ASSERT_TRUE(file.open(kWorkingCopyPath, &error)) << error.toStdString();
    // The new wc.ddt goes into the existing WD folder under its lower-case name.
    EXPECT_TRUE(exists(QStringLiteral("cvglim/WD/wc.ddt")));
}

}  // namespace
