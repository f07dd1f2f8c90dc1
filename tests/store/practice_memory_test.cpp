#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "store/deletion.h"
#include "store/practice_memory.h"
#include "store/rebuild.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

const QString kFile = QStringLiteral("cvglim/wd/practice.json");

class PracticeMemoryTest : public IndexTest {
protected:
    void TearDown() override {
        if (immutable_) QProcess::execute("chattr", {"-i", onDrive("cvglim/wd")});
        QFile::setPermissions(onDrive(QStringLiteral("cvglim/wd")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        IndexTest::TearDown();
    }

    static LessonPractice practised() {
        LessonPractice p;
        p.speed = 0.75;
        p.mirror = true;
        p.a = 1200;
        p.b = 3400;
        p.loop = true;
        p.gapSeconds = 2;
        p.trainer = true;
        p.position = 2300;
        p.playedMs = 42 * 60000;
        p.loops = 118;
        p.take = "20261214-180000-000.mp4";
        p.takes.insert(p.take, {.one = 3000, .bpm = 125, .mirror = true, .zoom = 2, .zoomY = 0.8});
        p.takes.insert("20261201-090000-000.mov", {.one = 480});
        p.takeLayout = "over";
        p.takeSound = true;
        return p;
    }

    // The index folder made read-only; false when this system offers no way to.
    bool makeIndexFolderReadOnly() {
        if (geteuid() != 0)
            return QFile::setPermissions(onDrive("cvglim/wd"), QFile::ReadOwner | QFile::ExeOwner);
        // The superuser writes into read-only folders, but not into immutable ones.
        immutable_ = QProcess::execute("chattr", {"+i", onDrive("cvglim/wd")}) == 0;
        return immutable_;
    }
    bool immutable_ = false;

    QJsonObject lessonsOnDisk() const {
        return QJsonDocument::fromJson(readFile(kFile)).object().value("lessons").toObject();
    }

    QStringList setAsideFiles() const {
        return QDir(onDrive(QStringLiteral("cvglim/wd")))
            .entryList({QStringLiteral("practice.json.bad*")}, QDir::Files, QDir::Name);
    }
};

TEST_F(PracticeMemoryTest, ALessonComesBackAfterARestartByItsExactCode) {
    {
        PracticeMemory memory;
        memory.load();
        EXPECT_EQ(memory.takeNotice(), QString());
        EXPECT_EQ(memory.lesson("B-12"), LessonPractice{});
        memory.remember("B-12", practised());
        ASSERT_TRUE(memory.hasUnsaved());
        QString error;
        ASSERT_TRUE(memory.save(&error)) << error.toStdString();
        EXPECT_FALSE(memory.hasUnsaved());
    }
    PracticeMemory again;
    again.load();
    EXPECT_EQ(again.lesson("B-12"), practised());
    EXPECT_EQ(again.lesson("b-12"), LessonPractice{});
    EXPECT_EQ(again.lesson("B-12 "), LessonPractice{});
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(onDrive("cvglim/wd")).entryList(QDir::Files), QStringList{"practice.json"});
}

TEST_F(PracticeMemoryTest, ASaveKeepsWhatOthersWroteAndKeysItDoesNotKnow) {
    writeFile(kFile, R"({"lessons": {"B-12": {"speed": 0.5, "tempo": 182, "takes":
                                      {"20261214-180000-000.mp4": {"crop": [1, 2]},
                                       "gone.mp4": {"one": 5}}},
                                      "C-3": {"speed": 1.25}}})");
    PracticeMemory memory;
    memory.load();
    EXPECT_DOUBLE_EQ(memory.lesson("B-12").speed, 0.5);
    // Another program changes C-3 meanwhile; this one only touches B-12.
    writeFile(kFile, R"({"lessons": {"B-12": {"speed": 0.5, "tempo": 182},
                                      "C-3": {"speed": 1.5}}})");
    memory.remember("B-12", practised());
    ASSERT_TRUE(memory.save());
    const QJsonObject lessons = lessonsOnDisk();
    EXPECT_EQ(lessons.value("B-12").toObject().value("tempo").toInt(), 182);
    // A take's own unknown keys stay with it; a take no longer remembered goes.
    const QJsonObject takes = lessons.value("B-12").toObject().value("takes").toObject();
    EXPECT_EQ(takes.keys(), QStringList({"20261201-090000-000.mov", "20261214-180000-000.mp4"}));
    EXPECT_EQ(takes.value("20261214-180000-000.mp4").toObject().value("crop").toArray().size(), 2);
    EXPECT_EQ(takes.value("20261214-180000-000.mp4").toObject().value("one").toInt(), 3000);
    EXPECT_DOUBLE_EQ(lessons.value("B-12").toObject().value("speed").toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(lessons.value("C-3").toObject().value("speed").toDouble(), 1.5);
}

TEST_F(PracticeMemoryTest, FieldsOutOfRangeOrOfTheWrongTypeTakeTheirDefaults) {
    const struct {
        const char* entry;
        LessonPractice expected;
    } cases[] = {
        {R"({"speed": 3})", {}},
        {R"({"speed": 0.1})", {}},
        {R"({"speed": "fast", "mirror": 1, "loop": "yes"})", {}},
        {R"({"speed": 0.7501})", {.speed = 0.75}},
        {R"({"gap": 3})", {}},
        {R"({"gap": 4})", {.gapSeconds = 4}},
        {R"({"a": -5, "b": 1e20, "position": -1, "loops": -2})", {}},
        {R"({"a": 3000, "b": 1000})", {.a = 3000}},
        {R"({"a": 1000, "b": 3000})", {.a = 1000, .b = 3000}},
        {R"({"takeLayout": "diagonal", "takeSound": 1, "take": 7, "takes": [1]})", {}},
        {R"({"takeLayout": "stacked"})", {.takeLayout = "stacked"}},
        {R"({"takes": {"t.mp4": {"one": -3, "bpm": 900, "zoom": 9, "mirror": "no"},
                       "u.mp4": 5}})",
         {.takes = {{"t.mp4", {}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(practiceFromJson(QJsonDocument::fromJson(c.entry).object()), c.expected);
    }
}

TEST_F(PracticeMemoryTest, AGarbledFileMeansDefaultsANoticeAndIsSetAsideBeforeTheNextWrite) {
    const QByteArray cases[] = {"{\"lessons\": {\"B-12\": ", "[1, 2]", "{\"other\": 1}",
                                QByteArray("\xff\xfe\x00", 3)};
    for (const QByteArray& garbled : cases) {
        SCOPED_TRACE(garbled.toStdString());
        for (const QString& name : setAsideFiles()) QFile::remove(onDrive("cvglim/wd/" + name));
        writeFile(QStringLiteral("cvglim/wd/practice.json.bad"), "an older one");
        writeFile(kFile, garbled);
        PracticeMemory memory;
        memory.load();
        const QString notice = memory.takeNotice();
        EXPECT_TRUE(notice.contains("practice.json")) << notice.toStdString();
        EXPECT_FALSE(notice.contains('\n'));
        EXPECT_EQ(memory.takeNotice(), QString());
        EXPECT_EQ(memory.lesson("B-12"), LessonPractice{});
        // Nothing is written until something changes.
        EXPECT_EQ(readFile(kFile), garbled);

        memory.remember("B-12", practised());
        ASSERT_TRUE(memory.save());
        EXPECT_EQ(readFile("cvglim/wd/practice.json.bad"), "an older one");
        EXPECT_EQ(readFile("cvglim/wd/practice.json.bad2"), garbled);
        PracticeMemory again;
        again.load();
        EXPECT_EQ(again.lesson("B-12"), practised());
    }
}

TEST_F(PracticeMemoryTest, AReadOnlyFolderKeepsNothingAndSaysSoOnce) {
    if (!makeIndexFolderReadOnly()) GTEST_SKIP() << "no way to make a folder read-only here";
    PracticeMemory memory;
    memory.load();
    memory.remember("B-12", practised());
    QString error;
    EXPECT_FALSE(memory.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(memory.writable());
    const QString notice = memory.takeNotice();
    EXPECT_TRUE(notice.startsWith("Practice settings cannot be kept: ")) << notice.toStdString();
    // The lesson is still held for the rest of the run; no second notice.
    EXPECT_EQ(memory.lesson("B-12"), practised());
    memory.remember("B-12", LessonPractice{});
    EXPECT_FALSE(memory.save());
    EXPECT_EQ(memory.takeNotice(), QString());
    EXPECT_FALSE(exists(kFile));
}

TEST_F(PracticeMemoryTest, ADeletedLessonLosesItsEntryASortLeavesIt) {
    writeIndex(makeIndex({lesson("A-0", "Home"), lesson("C-2", "Two"), lesson("B-1", "One")}));
    writeFile("cvglim/wd/wc.ddt", index());
    PracticeMemory memory;
    memory.load();
    memory.remember("B-1", practised());
    memory.remember("C-2", practised());
    ASSERT_TRUE(memory.save());

    const RebuildResult sorted = rebuildIndex();
    ASSERT_TRUE(sorted.ok) << sorted.error.toStdString();
    EXPECT_EQ(lessonsOnDisk().keys(), (QStringList{"B-1", "C-2"}));

    const DeletionResult deleted = deleteLesson("B-1", 2);
    ASSERT_EQ(deleted.outcome, DeletionResult::Outcome::Deleted) << deleted.error.toStdString();
    EXPECT_EQ(lessonsOnDisk().keys(), QStringList{"C-2"});
    // A deletion with no memory file makes none.
    QFile::remove(onDrive(kFile));
    ASSERT_EQ(deleteLesson("C-2", 2).outcome, DeletionResult::Outcome::Deleted);
    EXPECT_FALSE(exists(kFile));
}

}  // namespace
