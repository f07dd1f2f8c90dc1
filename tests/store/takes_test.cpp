#include "store/takes.h"
#include "library/lesson_deletion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "store/deletion.h"
#include "tests/store/index_fixture.h"

namespace {

using namespace stepview::store;

class TakesTest : public IndexTest {
protected:
    void SetUp() override {
        IndexTest::SetUp();
        for (const char* folder : {"home", "elsewhere"})
            ASSERT_TRUE(QDir(drive_.path()).mkpath(QString::fromLatin1(folder)));
    }
    QString source(const QString& name, const QByteArray& bytes) {
        writeFile(QStringLiteral("home/") + name, bytes);
        return onDrive(QStringLiteral("home/") + name);
    }
    QStringList namesOf(const QList<Take>& takes) const {
        QStringList names;
        for (const Take& take : takes) names << take.name;
        return names;
    }
    QStringList takesFolder(const QString& code) const {
        return QDir(onDrive(QStringLiteral("cvglim/takes/") + code))
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    const QDateTime t0{QDate(2026, 12, 14), QTime(18, 0, 0)};
};

// Takes are copied whole beside the lessons, into a folder of their own, listed newest first
// whatever order the folder gives, and one can be removed.
TEST_F(TakesTest, CopiedInListedNewestFirstAndRemoved) {
    writeIndex(makeIndex({lesson("A-0", "Home"), lesson("B-1", "One")}));
    const QByteArray indexBefore = index();
    const QByteArray video(3 * 1024 * 1024 + 17, 'v');  // more than a copy piece
    QString error;
    Take first, second, third;
    ASSERT_TRUE(addTake("B-1", source("phone.MP4", video), &first, &error, {}, t0))
        << error.toStdString();
    ASSERT_TRUE(addTake("B-1", source("later.mov", "mov"), &second, &error, {}, t0.addDays(1)))
        << error.toStdString();
    // Two in the same millisecond both stay.
    ASSERT_TRUE(addTake("B-1", source("again.mp4", "again"), &third, &error, {}, t0.addDays(1)))
        << error.toStdString();

    EXPECT_EQ(first.name, "20261214-180000-000.mp4");
    EXPECT_EQ(first.added, t0);
    EXPECT_EQ(readFile("cvglim/takes/B-1/" + first.name), video);
    EXPECT_EQ(readFile("cvglim/takes/B-1/" + third.name), "again");
    EXPECT_EQ(namesOf(listTakes("B-1")), QStringList({third.name, second.name, first.name}));
    EXPECT_TRUE(listTakes("C-2").isEmpty());
    // Nothing in the index's folder nor the media folder.
    EXPECT_EQ(QDir(onDrive("cvglim/av")).entryList(QDir::Files | QDir::Hidden), QStringList());

    ASSERT_TRUE(removeTake("B-1", second.name, &error)) << error.toStdString();
    EXPECT_EQ(namesOf(listTakes("B-1")), QStringList({third.name, first.name}));
    EXPECT_FALSE(removeTake("B-1", second.name, &error));
    EXPECT_TRUE(error.contains(second.name)) << error.toStdString();
    EXPECT_FALSE(removeTake("B-1", "../../wd/wd.ddt", &error));
    EXPECT_EQ(index(), indexBefore);
}

// A copy stopped half-way, or a writer killed during one, leaves no take: the stopped copy
// leaves no file, the killed one a temporary file that is never listed and that the next
// copy clears.
TEST_F(TakesTest, AnInterruptedCopyLeavesNothingAmongTheTakes) {
    QString error;
    int pieces = 0;
    const auto stopAfterOne = [&] { return ++pieces < 2; };
    EXPECT_FALSE(addTake("B-1", source("big.mp4", QByteArray(3 * 1024 * 1024, 'b')), nullptr,
                         &error, stopAfterOne, t0));
    EXPECT_TRUE(error.contains("copy stopped")) << error.toStdString();
    EXPECT_EQ(takesFolder("B-1"), QStringList());

    writeFile("cvglim/takes/B-1/.stage-999999-abcdef", "half");  // no process 999999
    EXPECT_TRUE(listTakes("B-1").isEmpty());
    Take take;
    ASSERT_TRUE(addTake("B-1", source("ok.mp4", "ok"), &take, &error, {}, t0))
        << error.toStdString();
    EXPECT_EQ(takesFolder("B-1"), QStringList({take.name}));
}

TEST_F(TakesTest, WhatIsNotATakeIsRefusedWithTheFile) {
    const struct {
        const char* what;
        QString code;
        QString source;
        const char* says;
    } cases[] = {
        {"a missing file", "B-1", "home/none.mp4", "none.mp4"},
        {"an empty file", "B-1", "home/empty.mp4", "empty.mp4"},
        {"a folder", "B-1", "home", "home"},
        {"an unsafe code", "../wd", "home/ok.mp4", "not a lesson code"},
    };
    writeFile("home/empty.mp4", "");
    writeFile("home/ok.mp4", "ok");
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(addTake(c.code, onDrive(c.source), nullptr, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.says)) << c.what << ": " << error.toStdString();
    }
    EXPECT_TRUE(listTakes("B-1").isEmpty());
}

// A link where the takes folder should be is never followed: not written through, and taken
// out (never what it points to) when the lesson goes.
TEST_F(TakesTest, ALinkedTakesFolderIsNeverFollowed) {
    writeFile("elsewhere/keep.txt", "keep");
    ASSERT_TRUE(QDir(drive_.path()).mkpath("cvglim/takes"));
    ASSERT_TRUE(QFile::link(onDrive("elsewhere"), onDrive("cvglim/takes/B-1")));
    QString error;
    EXPECT_FALSE(addTake("B-1", source("a.mp4", "a"), nullptr, &error));
    EXPECT_EQ(deleteTakesOf("B-1", &error), 0);
    EXPECT_EQ(readFile("elsewhere/keep.txt"), "keep");
    EXPECT_EQ(QDir(onDrive("elsewhere")).entryList(QDir::Files), QStringList({"keep.txt"}));
}

// A lesson deleted from the library takes its takes folder with it, and only its own.
TEST_F(TakesTest, ADeletedLessonTakesItsTakesFolder) {
    writeIndex(makeIndex({lesson("A-0", "Home"), lesson("B-1", "One"), lesson("B-10", "Ten")}));
    QString error;
    for (const char* code : {"B-1", "B-1", "B-10"})
        ASSERT_TRUE(addTake(code, source("t.mp4", "t"), nullptr, &error)) << error.toStdString();

    const DeletionResult result = stepview::library::deleteLesson("B-1");
    ASSERT_EQ(result.outcome, DeletionResult::Outcome::Deleted) << result.error.toStdString();
    EXPECT_EQ(result.takesDeleted, 2);
    EXPECT_TRUE(result.mediaNotDeleted.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(onDrive("cvglim/takes/B-1")));
    EXPECT_EQ(listTakes("B-10").size(), 1);
}

}  // namespace

// A recorded take: its video and stamps written by their paths under temporary names, listed
// as one take once put in place, and removed together; one cut short leaves no take.
TEST_F(TakesTest, ARecordedTakeIsPlacedWithItsStampsOrNotAtAll) {
    QString error;
    Take take;
    {
        RecordedTake recorded("B-1");
        ASSERT_TRUE(recorded.create(&error)) << error.toStdString();
        // Written by another writer (the recorder), not through the object.
        QFile video(recorded.videoPath());
        ASSERT_TRUE(video.open(QIODevice::WriteOnly | QIODevice::Truncate));
        video.write("webm");
        video.close();
        QFile stamps(recorded.stampsPath());
        ASSERT_TRUE(stamps.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stamps.write("stamps");
        stamps.close();
        EXPECT_TRUE(listTakes("B-1").isEmpty());
        ASSERT_TRUE(recorded.place(&take, &error, t0)) << error.toStdString();
    }
    EXPECT_EQ(take.name, "20261214-180000-000.webm");
    EXPECT_EQ(namesOf(listTakes("B-1")), QStringList({take.name}));
    EXPECT_EQ(readFile("cvglim/takes/B-1/" + take.name), "webm");
    EXPECT_EQ(stampsOf(take), take.hostPath + ".stamps");
    EXPECT_EQ(readFile("cvglim/takes/B-1/" + take.name + ".stamps"), "stamps");

    // Cut short: the object goes with the recording, or the process dies and the next one
    // clears what it left.
    {
        RecordedTake cut("B-1");
        ASSERT_TRUE(cut.create(&error)) << error.toStdString();
    }
    writeFile("cvglim/takes/B-1/.stage-999999-abcdef", "half");  // no process 999999
    {
        RecordedTake empty("B-1");
        ASSERT_TRUE(empty.create(&error)) << error.toStdString();
        EXPECT_FALSE(empty.place(nullptr, &error, t0));  // nothing recorded
        EXPECT_TRUE(error.contains("nothing was recorded")) << error.toStdString();
    }
    EXPECT_EQ(takesFolder("B-1"), QStringList({take.name, take.name + ".stamps"}));

    ASSERT_TRUE(removeTake("B-1", take.name, &error)) << error.toStdString();
    EXPECT_EQ(takesFolder("B-1"), QStringList());
    EXPECT_EQ(stampsOf(take), QString());
}
