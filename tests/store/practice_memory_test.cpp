#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "library/lesson_deletion.h"
#include "store/content_key.h"
#include "store/deletion.h"
#include "store/library_paths.h"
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
        p.takeHidden = true;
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

    // What stands at the path: "link", "folder", "fifo", "file" or "none".
    static QString kindOf(const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return "none";
        if (S_ISLNK(info.st_mode)) return "link";
        if (S_ISDIR(info.st_mode)) return "folder";
        if (S_ISFIFO(info.st_mode)) return "fifo";
        return S_ISREG(info.st_mode) ? "file" : "other";
    }

    // Every entry below folder with its content, a link's target or its kind.
    static QStringList snapshot(const QString& folder) {
        QStringList entries;
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString what = kindOf(path);
            if (what == "link") what += " " + QFileInfo(path).symLinkTarget();
            QFile file(path);
            if (what == "file" && file.open(QIODevice::ReadOnly)) what += " " + file.readAll();
            entries << QDir(folder).relativeFilePath(path) + ": " + what;
        }
        entries.sort();
        return entries;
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
        {R"({"takeLayout": "diagonal", "takeSound": 1, "take": 7, "takes": [1], "takeHidden": 1})",
         {}},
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

    const DeletionResult deleted = stepview::library::deleteLesson("B-1", 2);
    ASSERT_EQ(deleted.outcome, DeletionResult::Outcome::Deleted) << deleted.error.toStdString();
    EXPECT_EQ(lessonsOnDisk().keys(), QStringList{"C-2"});
    // A deletion with no memory file makes none.
    QFile::remove(onDrive(kFile));
    ASSERT_EQ(stepview::library::deleteLesson("C-2", 2).outcome, DeletionResult::Outcome::Deleted);
    EXPECT_FALSE(exists(kFile));
}

// Whatever stands in the memory file's place, nothing outside the library's folder is read
// or written: a link (to a file, or to nowhere), a folder or a FIFO is set aside as a
// garbled file is, and the memory is written beside it. A lock another program holds for
// longer than any wait delays the save, which is then made once the lock is free.
TEST_F(PracticeMemoryTest, NoWriteLeavesTheLibraryFolderAndSavingResumes) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString path = onDrive(kFile);
    const QString elsewhere = outside.filePath("practice.json");
    QProcess holder;
    const struct {
        const char* name;
        std::function<void()> make;
        QString setAside;  // what is set aside, as it stands
        std::function<void()> release;
    } cases[] = {
        {"a link to a file elsewhere",
         [&] {
             QFile file(elsewhere);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(R"({"lessons": {"B-12": {"speed": 0.5}}})");
             file.close();
             ASSERT_TRUE(QFile::link(elsewhere, path));
         },
         "link",
         {}},
        {"a link to nowhere",
         [&] { ASSERT_TRUE(QFile::link(outside.filePath("made"), path)); },
         "link",
         {}},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "folder", {}},
        {"a FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "fifo",
         {}},
        {"the lock held by another program for 6 s",
         [&] {
             holder.start(STEPVIEW_LIBRARY_CHILD, {"0", "hold", "6000"});
             ASSERT_TRUE(holder.waitForReadyRead(60000));
             ASSERT_EQ(holder.readLine().trimmed(), "locked");
         },
         "",
         [&] {
             ASSERT_TRUE(holder.waitForFinished(60000));
             ASSERT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name :
             QDir(onDrive("cvglim/wd"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString entry = onDrive("cvglim/wd/" + name);
            if (kindOf(entry) == "folder")
                QDir(entry).removeRecursively();
            else
                QFile::remove(entry);
        }
        c.make();
        const QStringList before = snapshot(outside.path());

        PracticeMemory memory;
        memory.load();
        if (!c.setAside.isEmpty()) {
            const QString notice = memory.takeNotice();
            EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
            EXPECT_EQ(memory.lesson("B-12"), LessonPractice{});
        }
        memory.remember("B-12", practised());
        QString error;
        const bool saved = memory.save(&error);
        if (c.release) {
            // Not waited for: the lesson waits for the next save, and the notice says so.
            EXPECT_FALSE(saved);
            EXPECT_TRUE(memory.waiting());
            const QString notice = memory.takeNotice();
            EXPECT_TRUE(notice.startsWith("Practice settings not saved yet: " + path))
                << notice.toStdString();
            EXPECT_FALSE(memory.save());
            EXPECT_EQ(memory.takeNotice(), QString());  // said once
            c.release();
            EXPECT_TRUE(memory.save(&error)) << error.toStdString();
            EXPECT_FALSE(memory.waiting());
        } else {
            EXPECT_TRUE(saved) << error.toStdString();
            EXPECT_EQ(kindOf(onDrive("cvglim/wd/practice.json.bad")), c.setAside);
        }
        EXPECT_TRUE(memory.writable());
        EXPECT_EQ(kindOf(path), "file");
        EXPECT_EQ(lessonsOnDisk().keys(), QStringList{"B-12"});
        // Saving goes on.
        memory.remember("C-3", practised());
        EXPECT_TRUE(memory.save(&error)) << error.toStdString();
        EXPECT_EQ(lessonsOnDisk().keys(), (QStringList{"B-12", "C-3"}));
        EXPECT_EQ(snapshot(outside.path()), before);
    }
}

// What a view opened stays that lesson's: once the lesson is deleted (its entry and its
// video go), a save does not bring the entry back, and a lesson added later under the same
// code starts afresh even where an entry of the old one is left.
TEST_F(PracticeMemoryTest, AnEntryRemovedSinceTheLessonOpenedIsNotWrittenBack) {
    const struct {
        const char* name;
        bool savedBefore;  // the entry was on disk before the deletion
    } cases[] = {{"an entry on the disk", true}, {"an entry not yet saved", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(onDrive(kFile));
        writeIndex(makeIndex({lesson("A-0", "Home"), lesson("B-1", "One"), lesson("C-2", "Two")}));
        writeFile("cvglim/wd/wc.ddt", index());
        writeFile("cvglim/av/B-1.mpg", "the first video");
        writeFile("cvglim/av/C-2.mpg", "another video");
        PracticeMemory memory;
        memory.load();
        EXPECT_EQ(memory.lesson("B-1"), LessonPractice{});
        memory.remember("C-2", practised());
        if (c.savedBefore) {
            memory.remember("B-1", practised());
            ASSERT_TRUE(memory.save());
            ASSERT_TRUE(lessonsOnDisk().contains("B-1"));
        }
        ASSERT_EQ(stepview::library::deleteLesson("B-1", 2).outcome,
                  DeletionResult::Outcome::Deleted);
        LessonPractice changed = practised();
        changed.speed = 0.5;
        memory.remember("B-1", changed);
        EXPECT_TRUE(memory.save());
        EXPECT_FALSE(lessonsOnDisk().contains("B-1"));
        EXPECT_TRUE(memory.takeNotice().contains("B-1"));
        // Nor later, whatever the view goes on to remember.
        memory.remember("B-1", practised());
        EXPECT_TRUE(memory.save());
        EXPECT_FALSE(lessonsOnDisk().contains("B-1"));
        EXPECT_TRUE(lessonsOnDisk().contains("C-2"));
    }

    // An entry of the old lesson left by an older program: the new lesson's video is another.
    QJsonObject stale = practiceToJson(practised());
    stale.insert("video", QJsonObject{{"size", 15}, {"modified", 1000}});
    writeFile(kFile, QJsonDocument(QJsonObject{{"lessons", QJsonObject{{"B-1", stale}}}}).toJson());
    writeFile("cvglim/av/B-1.mpg", "a new video of the same code");
    PracticeMemory added;
    added.load();
    EXPECT_EQ(added.lesson("B-1"), LessonPractice{});
    // An entry that names no video, as an older file's, is the lesson's.
    writeFile(
        kFile,
        QJsonDocument(QJsonObject{{"lessons", QJsonObject{{"B-1", practiceToJson(practised())}}}})
            .toJson());
    added.load();
    EXPECT_EQ(added.lesson("B-1"), practised());
    added.remember("B-1", practised());
    ASSERT_TRUE(added.save());
    added.load();
    EXPECT_EQ(added.lesson("B-1"), practised());
    EXPECT_EQ(
        lessonsOnDisk().value("B-1").toObject().value("video").toObject().value("size").toInt(),
        QFileInfo(onDrive("cvglim/av/B-1.mpg")).size());
}

// A file from outside the library is keyed by its size and its first and last MiB: the same
// bytes anywhere give the same key, a change at either end or in the size another one.
TEST_F(PracticeMemoryTest, AFilesKeyFollowsWhatItHoldsNotWhereItLies) {
    const auto keyOf = [this](const QString& name, const QByteArray& bytes) {
        writeFile(name, bytes);
        QString error;
        const QString key = contentKey(onDrive(name), &error);
        EXPECT_TRUE(isContentKey(key)) << error.toStdString();
        return key;
    };
    const qsizetype mib = 1024 * 1024;
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray other;  // at another path
        bool same;
    } cases[] = {
        {"same bytes", "video", "video", true},
        {"empty", "", "", true},
        {"last byte of 3 MiB", QByteArray(3 * mib, 'a'), QByteArray(3 * mib - 1, 'a') + 'b', false},
        {"last byte of 1.5 MiB", QByteArray(mib * 3 / 2, 'a'),
         QByteArray(mib * 3 / 2 - 1, 'a') + 'b', false},
        {"first byte", QByteArray(3 * mib, 'a'), 'b' + QByteArray(3 * mib - 1, 'a'), false},
        {"longer", QByteArray(3 * mib, 'a'), QByteArray(3 * mib + 1, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyOf("clip.mp4", c.bytes) == keyOf("renamed.mp4", c.other), c.same);
    }
    // A key is never a lesson's code.
    EXPECT_FALSE(isSafeCode(keyOf("clip.mp4", "video")));
    QString error;
    EXPECT_EQ(contentKey(onDrive("none.mp4"), &error), QString());
    EXPECT_TRUE(error.contains(onDrive("none.mp4"))) << error.toStdString();
}

// What was remembered under a file's key goes to the lesson it became: written under the
// lesson's code at the next save, and the file's entry removed from the file.
TEST_F(PracticeMemoryTest, AnEntryMovedToALessonLeavesNoneBehind) {
    const QString key = "file:5-0123456789abcdef";
    {
        PracticeMemory memory;
        memory.load();
        memory.remember(key, practised());
        ASSERT_TRUE(memory.save());
    }
    ASSERT_TRUE(lessonsOnDisk().contains(key));
    PracticeMemory memory;
    memory.load();
    memory.lesson(key);
    memory.moveEntry(key, "B-12");
    EXPECT_TRUE(memory.hasUnsaved());
    ASSERT_TRUE(memory.save());
    EXPECT_EQ(lessonsOnDisk().keys(), QStringList{"B-12"});
    PracticeMemory again;
    again.load();
    EXPECT_EQ(again.lesson("B-12"), practised());
    EXPECT_EQ(again.lesson(key), LessonPractice{});
}

}  // namespace
