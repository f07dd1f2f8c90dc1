#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "library/lesson_deletion.h"
#include "store/deletion.h"
#include "store/practice_log.h"
#include "store/rebuild.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

const QString kFile = QStringLiteral("cvglim/wd/practice-log.json");
const QDate kMonday(2026, 12, 14);

class PracticeLogTest : public IndexTest {
protected:
    void writeVideo(const QString& code, const QByteArray& bytes = "video") {
        writeFile("cvglim/av/" + code + ".mpg", bytes);
    }

    QJsonObject onDisk() const { return QJsonDocument::fromJson(readFile(kFile)).object(); }

    static PracticeLogData read() {
        const PracticeLogRead log = readPracticeLog();
        EXPECT_EQ(log.error, QString());
        return log.lessons;
    }

    static void save(PracticeLog& log) {
        QString error;
        ASSERT_TRUE(log.save(&error)) << error.toStdString();
        EXPECT_FALSE(log.hasUnsaved());
    }
};

// What is added comes back from the file, a day's repeats folded into one entry per section;
// a later save (another program's, or this one's) adds to the days rather than replacing them.
TEST_F(PracticeLogTest, PracticeComesBackFoldedPerDayAndLaterSavesAddToIt) {
    writeVideo("B-12");
    writeVideo("C-3");
    PracticeLog log;
    log.add("B-12", "", kMonday, 60000, 1, 0.6);
    log.add("B-12", "", kMonday, 30000, 1, 0.7);
    log.add("B-12", "", kMonday, 20000, 1, 0.65);
    log.add("B-12", "Turn", kMonday.addDays(1), 45000, 2, 0.8);
    log.add("C-3", "", kMonday, 5000, 0, 0);  // played, no repeat completed
    save(log);

    PracticeLogData expected;
    expected["B-12"][""][kMonday] = {110000, 3, 0.7, 0.65};
    expected["B-12"]["Turn"][kMonday.addDays(1)] = {45000, 2, 0.8, 0.8};
    expected["C-3"][""][kMonday] = {5000, 0, 0, 0};
    EXPECT_EQ(read(), expected);

    PracticeLog other;
    other.add("B-12", "", kMonday, 10000, 1, 0.5);
    save(other);
    expected["B-12"][""][kMonday] = {120000, 4, 0.7, 0.5};
    EXPECT_EQ(read(), expected);
    // Nothing else is left beside it.
    EXPECT_EQ(QDir(onDrive("cvglim/wd")).entryList(QDir::Files), QStringList{"practice-log.json"});
}

TEST_F(PracticeLogTest, KeysItDoesNotKnowStayWhereTheyStand) {
    writeVideo("B-12");
    writeFile(kFile, R"({"later": 1, "lessons": {"B-12": {"goal": "2.0", "sections": {
        "": {"note": "kept", "2026-12-14": {"ms": 1000, "repeats": 1, "best": 0.5,
                                           "last": 0.5, "mood": "good"}}}}}})");
    PracticeLog log;
    log.add("B-12", "", kMonday, 1000, 1, 0.75);
    save(log);
    const QJsonObject top = onDisk();
    EXPECT_EQ(top.value("later").toInt(), 1);
    const QJsonObject lesson = top.value("lessons").toObject().value("B-12").toObject();
    EXPECT_EQ(lesson.value("goal").toString(), "2.0");
    const QJsonObject section = lesson.value("sections").toObject().value("").toObject();
    EXPECT_EQ(section.value("note").toString(), "kept");
    const QJsonObject day = section.value("2026-12-14").toObject();
    EXPECT_EQ(day.value("mood").toString(), "good");
    EXPECT_EQ(day.value("repeats").toInt(), 2);
    EXPECT_EQ(day.value("best").toDouble(), 0.75);
}

// Entries that make no sense are left out of what is read, the rest read as written.
TEST_F(PracticeLogTest, DaysThatMakeNoSenseAreLeftOut) {
    writeFile(kFile, R"({"lessons": {"B-12": {"sections": {"": {
        "2026-12-14": {"ms": 1000, "repeats": 1, "best": 9, "last": 0.5},
        "2026-02-30": {"ms": 1000, "repeats": 1},
        "yesterday": {"ms": 1000, "repeats": 1},
        "2026-12-15": {"ms": -5, "repeats": 1},
        "2026-12-16": {"ms": "many", "repeats": 1},
        "2026-12-17": [1000, 1]}}}, "C-3": "no object"}})");
    PracticeLogData expected;
    expected["B-12"][""][kMonday] = {1000, 1, 0, 0.5};
    EXPECT_EQ(read(), expected);
}

// A file that is not the log's reads as an empty log with the reason, and is set aside
// under a name of its own before the next write, never over an earlier one.
TEST_F(PracticeLogTest, AGarbledFileIsSetAsideNeverOverwritten) {
    writeVideo("B-12");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{\"lessons\": {"},
        {"no lessons", "[1, 2]"},
        {"lessons of the wrong type", "{\"lessons\": 3}"},
    };
    writeFile("cvglim/wd/practice-log.json.bad", "an earlier one");
    int n = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(kFile, c.bytes);
        const PracticeLogRead garbled = readPracticeLog();
        EXPECT_TRUE(garbled.error.contains(onDrive(kFile))) << garbled.error.toStdString();
        EXPECT_TRUE(garbled.lessons.isEmpty());

        PracticeLog log;
        log.add("B-12", "", kMonday, 1000, 1, 1.0);
        save(log);
        EXPECT_TRUE(log.takeNotice().contains("set aside"));
        EXPECT_EQ(readFile(QStringLiteral("cvglim/wd/practice-log.json.bad%1").arg(n++)), c.bytes);
        EXPECT_EQ(readFile("cvglim/wd/practice-log.json.bad"), "an earlier one");
        PracticeLogData expected;
        expected["B-12"][""][kMonday] = {1000, 1, 1.0, 1.0};
        EXPECT_EQ(read(), expected);
    }
}

// A link in the log's place is never followed: not read, not written through, set aside.
TEST_F(PracticeLogTest, ALinkInItsPlaceIsNeverFollowed) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath("elsewhere.json");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray elsewhere = R"({"lessons": {"B-12": {"sections": {"": {"2026-12-14":
        {"ms": 1000, "repeats": 1, "best": 1, "last": 1}}}}}})";
    file.write(elsewhere);
    file.close();
    ASSERT_TRUE(QFile::link(target, onDrive(kFile)));
    writeVideo("B-12");

    const PracticeLogRead linked = readPracticeLog();
    EXPECT_TRUE(linked.error.contains("link")) << linked.error.toStdString();
    EXPECT_TRUE(linked.lessons.isEmpty());
    PracticeLog log;
    log.add("B-12", "", kMonday, 2000, 1, 0.5);
    save(log);
    EXPECT_EQ(QFileInfo(onDrive(kFile + ".bad")).symLinkTarget(), target);
    EXPECT_FALSE(QFileInfo(onDrive(kFile)).isSymLink());
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), elsewhere);
    EXPECT_EQ(read().value("B-12").value("").value(kMonday).playedMs, 2000);
}

// A deleted lesson takes its log with it; a sort leaves every lesson's. Practice of the
// deleted lesson played in a view that had it open is not written back, nor is it given to a
// lesson added later under the same code.
TEST_F(PracticeLogTest, ADeletedLessonLosesItsLogASortLeavesIt) {
    writeIndex(makeIndex({lesson("A-0", "Home"), lesson("C-2", "Two"), lesson("B-1", "One")}));
    writeFile("cvglim/wd/wc.ddt", index());
    writeVideo("B-1");
    writeVideo("C-2");
    PracticeLog log;
    log.add("B-1", "", kMonday, 1000, 1, 1.0);
    log.add("C-2", "Turn", kMonday, 1000, 1, 1.0);
    save(log);

    const RebuildResult sorted = rebuildIndex();
    ASSERT_TRUE(sorted.ok) << sorted.error.toStdString();
    EXPECT_EQ(read().keys().size(), 2);

    log.add("B-1", "", kMonday, 2000, 1, 1.0);  // still playing as it is deleted
    const DeletionResult deleted = stepview::library::deleteLesson("B-1", 2);
    ASSERT_EQ(deleted.outcome, DeletionResult::Outcome::Deleted) << deleted.error.toStdString();
    EXPECT_EQ(read().keys(), QStringList{"C-2"});
    writeVideo("B-1", "another lesson's video");
    save(log);
    EXPECT_TRUE(log.takeNotice().contains("B-1"));
    EXPECT_EQ(read().keys(), QStringList{"C-2"});
    log.add("B-1", "", kMonday, 2000, 1, 1.0);  // played on, not opened again
    save(log);
    EXPECT_EQ(read().keys(), QStringList{"C-2"});

    // Deleted after it was opened and before anything was logged.
    PracticeLog opened;
    opened.lessonOpened("C-2");
    ASSERT_EQ(stepview::library::deleteLesson("C-2", 2).outcome, DeletionResult::Outcome::Deleted);
    opened.add("C-2", "Turn", kMonday, 1000, 1, 1.0);
    save(opened);
    EXPECT_TRUE(read().isEmpty());
}

// Saving never waits for a lock another program holds: the practice waits, said once, and is
// saved once the lock is free.
TEST_F(PracticeLogTest, ALockedLibraryDelaysTheSaveWithoutWaiting) {
    writeVideo("B-12");
    PracticeLog log;
    log.add("B-12", "", kMonday, 1000, 1, 1.0);
    QProcess holder;
    holder.start(STEPVIEW_LIBRARY_CHILD, {"0", "hold", "1500"});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "locked");

    EXPECT_FALSE(log.save());
    EXPECT_TRUE(log.waiting());
    EXPECT_TRUE(log.takeNotice().startsWith("Practice log not saved yet: " + onDrive(kFile)));
    EXPECT_FALSE(log.save());
    EXPECT_EQ(log.takeNotice(), QString());
    EXPECT_TRUE(log.hasUnsaved());

    ASSERT_TRUE(holder.waitForFinished(60000));
    save(log);
    EXPECT_FALSE(log.waiting());
    EXPECT_EQ(read().value("B-12").value("").value(kMonday).repeats, 1);
}

}  // namespace
