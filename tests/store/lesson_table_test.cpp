// The lesson table and the text of the list's entries, read from small indexes.
#include "store/lesson_table.h"

#include "store/record_file.h"
#include "temp_drive.h"

namespace stepview::store {
namespace {

LessonRecord lesson(const QString& code, const QString& description = QString()) {
    LessonRecord made;
    made.setField(Field::Code, code);
    made.setField(Field::Description, description);
    return made;
}

TEST(LessonListEntry, TabRule) {
    const struct {
        const char* code;  // as stored in the Code field
        int tabs;
    } cases[] = {
        {"A-0", 2},           // the home lesson: three characters ending in a digit
        {"B-12m", 1},         // five characters ending in a lowercase m
        {"B-12M", 2},         // ... an uppercase M does not count
        {"m", 1},             // one character, a lowercase m
        {"B-123", 2},         // five characters
        {"B-1234", 1},        // six characters
        {"ABCDEFGHIJKL", 1},  // all twelve characters
        {"AB CDEFGH", 2},     // the visible part ends before the first blank
        {"ABCDEF GH", 1},
        {"", 2},        // blanks only
        {"  B-12", 2},  // moved to the left first: "B-12"
    };
    for (const auto& c : cases) {
        const LessonRecord entry = withCodeLeftAligned(lesson(QString::fromLatin1(c.code)));
        EXPECT_EQ(tabCount(entry.code()), c.tabs) << c.code;
    }
}

TEST(LessonListEntry, TextIsCodeFieldTabsDashAndWholeDescription) {
    const LessonRecord home = withCodeLeftAligned(lesson("  A-0", "Basic step"));
    EXPECT_EQ(listEntryText(home),
              "A-0" + QString(9, u' ') + "\t\t- Basic step" + QString(70, u' '));
    // Control characters show as blanks, so that an entry stays one line.
    const LessonRecord lineEnds = withCodeLeftAligned(lesson("C-1", "Two\r\nlines\t!"));
    EXPECT_EQ(listEntryText(lineEnds),
              "C-1" + QString(9, u' ') + "\t\t- Two  lines !" + QString(68, u' '));
    EXPECT_EQ(lineEnds.description().left(12), "Two\r\nlines\t!");
    const LessonRecord longCode = withCodeLeftAligned(lesson("B-1234", "Turn"));
    EXPECT_EQ(listEntryText(longCode),
              "B-1234" + QString(6, u' ') + "\t- Turn" + QString(76, u' '));
}

class LessonScanTest : public TempDrive {
protected:
    void writeIndex(std::initializer_list<std::pair<int, LessonRecord>> records) {
        RecordFile index;
        QString error;
        ASSERT_TRUE(index.open(kIndexPath, &error)) << error.toStdString();
        for (const auto& [slot, made] : records) ASSERT_TRUE(index.write(slot, made, &error));
    }
};

TEST_F(LessonScanTest, ListsLessonSlotsAndTablesEverySlot) {
    // A code with a blank inside keeps its whole code in the table (and so its file names).
    writeIndex({{1, lesson("A-0", "Home")},
                {2, lesson("1    old", "emptied")},
                {3, lesson("  B 12  ", "Blank inside")},
                {9999, lesson("SETTINGS")}});
    LessonScan scan;
    QString error;
    ASSERT_TRUE(scanLessons(scan, &error)) << error.toStdString();
    ASSERT_EQ(scan.entries.size(), 2);
    EXPECT_TRUE(scan.entries[0].startsWith("A-0         \t\t- Home"));
    EXPECT_TRUE(scan.entries[1].startsWith("B 12        \t\t- Blank inside"));
    EXPECT_EQ(scan.table[1].trimmedCode, "A-0");
    EXPECT_EQ(scan.table[1].codeLength, 3);
    EXPECT_EQ(scan.table[2].trimmedCode, "1    old");  // an empty slot is tabled all the same
    EXPECT_EQ(scan.table[3].trimmedCode, "B 12");
    EXPECT_EQ(scan.table[4].trimmedCode, "1");  // beyond the lessons: empty slots
    EXPECT_EQ(scan.table[999].trimmedCode, "1");
    EXPECT_EQ(firstLessonSlot(scan.table), 1);
    EXPECT_FALSE(isIndexFull(scan.table));
    EXPECT_FALSE(entryOf(scan.table, 0));
    EXPECT_FALSE(entryOf(scan.table, 1000));
}

TEST_F(LessonScanTest, ZeroByteGapReadsAsEmptySlots) {
    // Only slot 1 and the settings record written by hand: the gap between is zero bytes.
    QByteArray bytes = lesson("A-0").bytes();
    bytes.append(QByteArray(qsizetype(kSettingsRecordNo - 2) * LessonRecord::kSize, '\0'));
    bytes.append(lesson("SETTINGS").bytes());
    writeFile("cvglim/wd/wd.ddt", bytes);
    LessonScan scan;
    ASSERT_TRUE(scanLessons(scan, nullptr));
    EXPECT_EQ(scan.entries.size(), 1);
    EXPECT_FALSE(isIndexFull(scan.table));
}

TEST_F(LessonScanTest, FullnessLooksAtSlotsTwoTo999) {
    LessonScan scan;
    for (int slot = 1; slot <= kSlotCount; ++slot) scan.table[slot].trimmedCode = "X";
    EXPECT_TRUE(isIndexFull(scan.table));
    scan.table[999].trimmedCode = "1";
    EXPECT_FALSE(isIndexFull(scan.table));
    scan.table[999].trimmedCode = "X";
    scan.table[1].trimmedCode = "1";  // slot 1 is never looked at
    EXPECT_TRUE(isIndexFull(scan.table));
    EXPECT_EQ(firstLessonSlot(scan.table), 2);
    for (auto& entry : scan.table) entry.trimmedCode = "1";
    EXPECT_EQ(firstLessonSlot(scan.table), 0);
}

TEST_F(LessonScanTest, MissingFolderFailsNamingTheFile) {
    ASSERT_TRUE(QDir(onDrive("cvglim/wd")).removeRecursively());
    LessonScan scan;
    QString error;
    EXPECT_FALSE(scanLessons(scan, &error));
    EXPECT_TRUE(error.contains("wd.ddt")) << error.toStdString();
}

}  // namespace
}  // namespace stepview::store
