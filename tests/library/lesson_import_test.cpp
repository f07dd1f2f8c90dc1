// The import's events, in their order, with a stand-in for the media checks: each file is
// told as added or skipped once its batch is in, a failure or a cancel ends the import, and
// the library keeps what was entered and nothing half made.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "library/lesson_import.h"
#include "library/library_setup.h"
#include "tests/store/temp_drive.h"
#include "tests/support/stand_in_checks.h"

namespace stepview::library {
namespace {

using StandInChecks = stepview::testing::StandInChecks;

// Every event as a line; the failures' messages apart. Cancels the import when it comes to
// the file named by cancelAt.
class Recorder final : public ImportObserver {
public:
    Recorder(CancelToken& cancel, QString cancelAt)
        : cancel_(cancel), cancelAt_(std::move(cancelAt)) {}

    void planned(qsizetype files) override { events << QStringLiteral("planned %1").arg(files); }
    void looking(qsizetype at, const QString& source) override {
        events << QStringLiteral("looking %1 %2").arg(at).arg(source);
        if (source == cancelAt_) cancel_.cancel();
    }
    void added(const AddedLesson& lesson) override {
        events << QStringLiteral("added %1 \"%2\" from %3 in slot %4")
                      .arg(lesson.code, lesson.description, lesson.source)
                      .arg(lesson.slot);
    }
    void skipped(const SkippedFile& file) override {
        events << QStringLiteral("skipped %1: %2").arg(file.source, file.reason);
    }
    void failed(const LibraryError& error) override {
        events << QStringLiteral("failed %1").arg(int(error.what));
        failures << error.message();
    }
    void stopped(qsizetype notImported) override {
        events << QStringLiteral("stopped %1").arg(notImported);
    }

    QStringList events;
    QStringList failures;

private:
    CancelToken& cancel_;
    const QString cancelAt_;
};

class LessonImportTest : public TempDrive {
protected:
    LessonImportTest() { makeFolders_ = false; }
    void SetUp() override {
        TempDrive::SetUp();
        CreatedLibrary created;
        LibraryError error;
        ASSERT_TRUE(createLibrary(&created, &error)) << error.message().toStdString();
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("import")));
        // One batch for all, whatever the machine's speed.
        setImportBatchLimit(64);
    }
    void TearDown() override {
        setImportBatchLimit(0);
        TempDrive::TearDown();
    }
};

TEST_F(LessonImportTest, EventsComeInTheFilesOrderUntilAFailureOrACancel) {
    const QString write = QString::number(int(LibraryError::What::Write));
    const struct {
        const char* name;
        QString cancelAt;    // the file at which the user cancels
        bool blockVideoOfC;  // a folder stands where c's video would go
        QStringList events;
        ImportResult result;  // added, skipped, failed, stopped
        QStringList lessons;  // the media in the library afterwards
    } cases[] = {
        {"all in",
         {},
         false,
         {"planned 4", "looking 0 a.mpg", "looking 1 b.txt", "looking 2 c.mpg", "looking 3 d.mpg",
          "added a \"a\" from a.mpg in slot 1", "skipped b.txt: not a video",
          "added c \"c\" from c.mpg in slot 2", "added d \"d\" from d.mpg in slot 3"},
         {3, 1, false, false},
         {"a.jpg", "a.mpg", "c.jpg", "c.mpg", "d.jpg", "d.mpg"}},
        // The lessons looked at before the cancel go in; the one under way does not.
        {"cancelled at c",
         QStringLiteral("c.mpg"),
         false,
         {"planned 4", "looking 0 a.mpg", "looking 1 b.txt", "looking 2 c.mpg",
          "added a \"a\" from a.mpg in slot 1", "skipped b.txt: not a video", "stopped 2"},
         {1, 1, false, true},
         {"a.jpg", "a.mpg"}},
        // The batch goes in whole or not at all: the skip is told, then the failure.
        {"c cannot be put in place",
         {},
         true,
         {"planned 4", "looking 0 a.mpg", "looking 1 b.txt", "looking 2 c.mpg", "looking 3 d.mpg",
          "skipped b.txt: not a video", "failed " + write},
         {0, 1, true, false},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(onDrive("cvglim")).removeRecursively());
        CreatedLibrary created;
        LibraryError error;
        ASSERT_TRUE(createLibrary(&created, &error)) << error.message().toStdString();
        for (const char* name : {"a.mpg", "c.mpg", "d.mpg"})
            writeFile("import/" + QString(name), "video");
        writeFile("import/b.txt", "notes");
        if (c.blockVideoOfC) {
            ASSERT_TRUE(QDir().mkdir(onDrive("cvglim/av/c.mpg")));
        }

        StandInChecks checks;
        CancelToken cancel;
        Recorder recorder(cancel, c.cancelAt);
        const ImportResult result =
            importLessons({.paths = {onDrive("import")}}, checks, recorder, cancel);
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(result.added, c.result.added);
        EXPECT_EQ(result.skipped, c.result.skipped);
        EXPECT_EQ(result.failed, c.result.failed);
        EXPECT_EQ(result.stopped, c.result.stopped);
        if (c.blockVideoOfC) {
            ASSERT_EQ(recorder.failures.size(), 1);
            EXPECT_TRUE(recorder.failures[0].contains("c.mpg: cannot put in place"))
                << recorder.failures[0].toStdString();
        }
        // Nothing staged is left, nothing half made is in place.
        QStringList media = QDir(onDrive("cvglim/av")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(media, c.lessons);
        EXPECT_EQ(QImage(onDrive("cvglim/av/a.jpg")).isNull(), !c.lessons.contains("a.jpg"));
        ASSERT_TRUE(QDir(onDrive("import")).removeRecursively());
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("import")));
    }
}

// Before anything is planned: a missing index (where lesson media lie) and a path that is not
// there are failures that name the file, and nothing is looked at.
TEST_F(LessonImportTest, WhatCannotStartFailsWithTheFileAndTheReason) {
    const struct {
        const char* name;
        bool removeIndex;
        QString path;
        LibraryError::What what;
        QString fragment;
    } cases[] = {
        {"no such folder", false, QStringLiteral("none"), LibraryError::What::Source,
         QStringLiteral("none: no such file or folder")},
        {"no index", true, QStringLiteral("import"), LibraryError::What::Index,
         QStringLiteral("wd.ddt: no index here")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeIndex) {
            // A library's media without its index: no bare drive root to make a library on.
            ASSERT_TRUE(QFile::remove(onDrive("cvglim/wd/wd.ddt")));
            writeFile("cvglim/av/B-1.mpg", "video");
        }
        StandInChecks checks;
        CancelToken cancel;
        Recorder recorder(cancel, {});
        const ImportResult result =
            importLessons({.paths = {onDrive(c.path)}}, checks, recorder, cancel);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(result.added, 0);
        ASSERT_FALSE(recorder.events.isEmpty());
        EXPECT_EQ(recorder.events[0], QStringLiteral("failed %1").arg(int(c.what)));
        EXPECT_FALSE(recorder.events.join(u'\n').contains("looking"));
        ASSERT_FALSE(recorder.failures.isEmpty());
        EXPECT_TRUE(recorder.failures[0].contains(c.fragment))
            << recorder.failures[0].toStdString();
    }
}

}  // namespace
}  // namespace stepview::library
