/*
 * Tests the settings record kept in the index: reading it back, deciding from ValueA whether the
 * program starts in the viewer, and storing a list index in ValueB. Each test builds its index
 * through RecordFile, then checks either the returned record or the raw file bytes. A missing
 * index reads as a menu start, while a missing library folder is an error that names wd.ddt.
 */
#include <gtest/gtest.h>

#include "store/library_paths.h"
#include "store/record_file.h"
#include "store/settings.h"
#include "tests/store/temp_drive.h"

using namespace stepview::store;

namespace {

class SettingsTest : public TempDrive {
protected:
    // An index with a lesson in slot 1 and the given settings record.
    void writeIndex(const LessonRecord& settings) {
        // Writes only slot 1 and the settings slot. It runs once per case in the loops, so each
        // case rewrites the same two records.
        RecordFile file;
        ASSERT_TRUE(file.open(kIndexPath, nullptr));
        LessonRecord home;
        home.setField(Field::Code, QStringLiteral("A-0"));
        ASSERT_TRUE(file.write(1, home, nullptr));
        ASSERT_TRUE(file.write(kSettingsRecordNo, settings, nullptr));
    }
};

TEST_F(SettingsTest, StartInViewerFollowsTheNumberInValueA) {
    const struct {
        const char* valueA;
        bool starts;
    } cases[] = {{"1   ", true},  {" 1  ", true},  {"1.0 ", true},  {"    ", false},
                 {"2   ", false}, {"10  ", false}, {"0   ", false}, {"x1  ", false}};
    // The record must read back exactly as written, padding included. Only a ValueA reading as the
    // number 1 starts the viewer: "1.0 " and " 1  " do, while "10  ", "x1  " and blanks do not.
    for (const auto& c : cases) {
        LessonRecord settings;
        settings.setField(Field::ValueA, QString::fromLatin1(c.valueA));
        writeIndex(settings);
        LessonRecord read;
        QString error;
        ASSERT_TRUE(readSettingsRecord(read, &error)) << error.toStdString();
        EXPECT_EQ(read, settings);
        EXPECT_EQ(startsInViewer(read), c.starts) << '"' << c.valueA << '"';
    }
}

TEST_F(SettingsTest, StoreListIndexWritesValueBAndKeepsTheRest) {
    LessonRecord settings;
    settings.setField(Field::Code, QStringLiteral("SETTINGS"));
    settings.setField(Field::Mark, QStringLiteral("m"));
    settings.setField(Field::ValueA, QStringLiteral("1"));
    settings.setField(Field::ValueB, QStringLiteral("777"));
    settings.setField(Field::Description, QStringLiteral("kept"));
    writeIndex(settings);
    const QByteArray before = readFile(QStringLiteral("cvglim/wd/wd.ddt"));

    const struct {
        int index;
        const char* stored;
    } cases[] = {{-1, "-1  "}, {0, "0   "}, {12, "12  "}, {998, "998 "}};
    for (const auto& c : cases) {
        QString error;
        ASSERT_TRUE(storeListIndex(c.index, &error)) << error.toStdString();
        const QByteArray after = readFile(QStringLiteral("cvglim/wd/wd.ddt"));
        ASSERT_EQ(after.size(), before.size());
        // Only the four bytes of ValueB in record 9999 change.
        const qsizetype valueB = 1009798 + 17;
        EXPECT_EQ(after.mid(valueB, 4), QByteArray(c.stored));
        EXPECT_EQ(after.left(valueB), before.left(valueB));
        EXPECT_EQ(after.mid(valueB + 4), before.mid(valueB + 4));
    }
}

TEST_F(SettingsTest, MissingIndexReadsAsMenuStart) {
    LessonRecord read;
    QString error;
    ASSERT_TRUE(readSettingsRecord(read, &error)) << error.toStdString();
    EXPECT_FALSE(startsInViewer(read));
    // Reading creates no index: the file stays absent or empty.
    EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/wd.ddt")).size(), 0);
}

TEST_F(SettingsTest, MissingFolderIsAnErrorNamingTheIndex) {
    // With cvglim gone, both reading and storing fail, and each error names the index file.
    ASSERT_TRUE(QDir(onDrive(QStringLiteral("cvglim"))).removeRecursively());
    LessonRecord read;
    QString error;
    EXPECT_FALSE(readSettingsRecord(read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(storeListIndex(0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("wd.ddt"))) << error.toStdString();
}

}  // namespace
