/*
 * Tests deleteLesson on an index written to a temporary drive. Each case fills lesson slots, adds
 * media files, deletes one lesson by code (with an optional slot hint), then checks the result,
 * the packed index, the records past the lesson slots, the working copy, the export file and which
 * media files remain. A file step can be made to fail through a callback that returns false for
 * one FileStep, and a media file can be made undeletable. TearDown undoes both kinds of protection
 * so the drive can be removed. The NotFound, HomeLesson and Failed outcomes must leave the index
 * and the media untouched.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QProcess>

#include "store/deletion.h"
#include "store/file_step.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

using Outcome = DeletionResult::Outcome;
using Lessons = QList<std::pair<QString, QString>>;

class DeletionTest : public IndexTest {
protected:
    void TearDown() override {
        // A media file made undeletable by a test is released, so that the drive can go.
        for (const QString& path : protected_) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        }
        QFile::setPermissions(onDrive(QStringLiteral("cvglim/av")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The base TearDown runs last, only after the folder and its files are writable again.
        IndexTest::TearDown();
    }

    // Slot n + 1 holds the lesson codes[n], described by its code and with a Mark, ValueA and
    // ValueB of its own; a code that begins with "1" is written as it is.
    static QList<LessonRecord> lessonsNamed(const QStringList& codes) {
        QList<LessonRecord> filled;
        for (const QString& code : codes) {
            // slot is the position the record will take, counted before it is appended. Slot 2,
            // for example, gets Mark 'c', ValueA "6" and ValueB "14", so records that trade places
            // can be told apart.
            const int slot = int(filled.size()) + 1;
            filled << lesson(code, QStringLiteral("About ") + code, QString(QChar(u'a' + slot)),
                             QString::number(slot * 3), QString::number(slot * 7));
        }
        return filled;
    }

    void writeMedia(const QStringList& names) {
        // Every file gets the same content: only its name matters to the deletion.
        for (const QString& name : names) writeFile(QStringLiteral("cvglim/av/") + name, "media");
    }

    QStringList media() const {
        // This gives names only, with no folder, sorted so they can be compared with the sorted
        // expected lists.
        return QDir(onDrive(QStringLiteral("cvglim/av"))).entryList(QDir::Files, QDir::Name);
    }

    QStringList names(const QStringList& paths) const {
        QStringList result;
        // The result reports full paths; only the file name is kept for comparison.
        for (const QString& path : paths) result << QFileInfo(path).fileName();
        result.sort();
        return result;
    }

    // The index after a deletion, beside its lessons: the records after slot 999 as they
    // were but for the list position, the working copy a copy of it, we.ddt its pair lines.
    void expectTheRestKept(const QByteArray& before, int lessons) {
        const QByteArray after = index();
        // lessonBytes is where the lesson slots end and settingsAt is where the settings record
        // begins. The bytes between them are the records after the lesson slots, which must come
        // through unchanged.
        const qsizetype lessonBytes = qsizetype(kSlotCount) * LessonRecord::kSize;
        const qsizetype settingsAt = qsizetype(kSettingsRecordNo - 1) * LessonRecord::kSize;
        // An unchanged size means the deletion neither adds nor drops any record.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.mid(lessonBytes, settingsAt - lessonBytes),
                  before.mid(lessonBytes, settingsAt - lessonBytes));
        LessonRecord settings = recordOf(before, kSettingsRecordNo);
        // The settings record must equal the old one, except that ValueB is set to "-1".
        settings.setField(Field::ValueB, QStringLiteral("-1"));
        EXPECT_EQ(recordOf(after, kSettingsRecordNo), settings);
        EXPECT_EQ(after.mid(settingsAt + LessonRecord::kSize),
                  before.mid(settingsAt + LessonRecord::kSize));
        EXPECT_EQ(workingCopy(), after);
        // The export file holds 99 bytes per remaining lesson; three lessons, for example, give
        // 297 bytes.
        EXPECT_EQ(exportFile().size(), 99 * lessons);
        // Every slot past the remaining lessons must hold the empty code after packing.
        for (int slot = lessons + 1; slot <= kSlotCount; ++slot) {
            ASSERT_EQ(recordOf(after, slot).code(), QString::fromLatin1(kEmptyCode)) << slot;
        }
    }

    // Makes a media file undeletable; false when this system offers no way to.
    bool protect(const QString& name) {
        const QString path = onDrive(QStringLiteral("cvglim/av/") + name);
        // Without root, removing write permission from the folder stops any of its files from
        // being deleted. Root ignores those permission bits, so the immutable attribute is used
        // instead.
        if (geteuid() != 0) {
            // The folder without write permission: none of its files can be deleted.
            return QFile::setPermissions(onDrive(QStringLiteral("cvglim/av")),
                                         QFile::ReadOwner | QFile::ExeOwner);
        }
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0) {
            return false;
        }
        // Only chattr paths are recorded, because TearDown restores the folder permissions
        // unconditionally.
        protected_ << path;
        return true;
    }

    QStringList protected_;
};

TEST_F(DeletionTest, TakesOutTheLessonOnShowAndItsMediaOnly) {
    const struct {
        const char* name;
        QStringList codes;
        QString code;
        int currentSlot;
        int foundSlot;
        QStringList remaining;  // in code order
        QStringList mediaBefore;
        QStringList mediaDeleted;
    } cases[] = {
        {"a middle lesson",
         {"A-0", "C-2", "B-1", "D-3"},
         "B-1",
         3,
         3,
         {"A-0", "C-2", "D-3"},
         {"A-0.jpg", "B-1.jpg", "B-1.mpg", "B-1.txt", "b-1.JPG", "B-10.jpg", "B-1x.mpg"},
         {"B-1.jpg", "B-1.mpg", "B-1.txt", "b-1.JPG"}},
        {"the last lesson",
         {"A-0", "B-1", "C-2"},
         "C-2",
         3,
         3,
         {"A-0", "B-1"},
         {"C-2.jpg", "C-2.mpg", "B-1.jpg"},
         {"C-2.jpg", "C-2.mpg"}},
        {"the first lesson, not the home lesson",
         {"0-1", "A-0", "B-1"},
         "0-1",
         1,
         1,
         {"A-0", "B-1"},
         {"0-1.jpg"},
         {"0-1.jpg"}},
        {"a one-character code",
         {"A-0", "X", "B-1"},
         "X",
         2,
         2,
         {"A-0", "B-1"},
         {"X.jpg", "X.mpg", "XY.jpg"},
         {"X.jpg", "X.mpg"}},
        {"a twelve-character code beside its eleven-character start",
         {"A-0", "ABCDEFGHIJK", "ABCDEFGHIJKL"},
         "ABCDEFGHIJKL",
         0,
         3,
         {"A-0", "ABCDEFGHIJK"},
         {"ABCDEFGHIJK.jpg", "ABCDEFGHIJKL.jpg"},
         {"ABCDEFGHIJKL.jpg"}},
        {"an eleven-character code before a twelve-character one",
         {"A-0", "ABCDEFGHIJKL", "ABCDEFGHIJK"},
         "ABCDEFGHIJK",
         0,
         3,
         {"A-0", "ABCDEFGHIJKL"},
         {"ABCDEFGHIJK.jpg", "ABCDEFGHIJKL.jpg"},
         {"ABCDEFGHIJK.jpg"}},
        {"A-1 beside A-1.5",
         {"A-0", "A-1.5", "A-1"},
         "A-1",
         3,
         3,
         {"A-0", "A-1.5"},
         {"A-1.jpg", "A-1.mpg", "A-1.5.jpg", "A-1.5.mpg"},
         {"A-1.jpg", "A-1.mpg"}},
        {"a code that begins an earlier lesson's code, slot not given",
         {"A-0", "B-12", "B-1"},
         "B-1",
         0,
         3,
         {"A-0", "B-12"},
         {"B-1.jpg", "B-12.jpg"},
         {"B-1.jpg"}},
        {"the slot given holds another lesson",
         {"A-0", "B-12", "B-1"},
         "B-1",
         2,
         3,
         {"A-0", "B-12"},
         {},
         {}},
        {"a record beginning with 1 is dropped with the packing",
         {"A-0", "1x", "C-2", "B-1"},
         "C-2",
         3,
         3,
         {"A-0", "B-1"},
         {},
         {}},
        {"the home code in lower case is not protected",
         {"A-0", "a-0"},
         "a-0",
         2,
         2,
         {"A-0"},
         {"A-0.jpg"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(onDrive(QStringLiteral("cvglim/av"))).removeRecursively();
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av")));
        writeMedia(c.mediaBefore);
        const QList<LessonRecord> filled = lessonsNamed(c.codes);
        const QByteArray before = makeIndex(filled);
        writeIndex(before);

        // A currentSlot of 0 gives no slot hint. When the given slot holds another lesson, as in
        // the B-12 case, the lesson is still found by its code at foundSlot.
        const DeletionResult result = deleteLesson(c.code, c.currentSlot);
        ASSERT_EQ(result.outcome, Outcome::Deleted) << result.error.toStdString();
        EXPECT_EQ(result.slot, c.foundSlot);
        EXPECT_EQ(result.record, filled[c.foundSlot - 1]);
        EXPECT_EQ(result.lessons, c.remaining.size());
        QStringList codes;
        // A media file goes only when its name up to the last dot equals the code, letter case
        // aside. In the first case b-1.JPG goes but B-10.jpg and B-1x.mpg stay, and A-1.5.jpg
        // stays beside A-1. A file also stays when its name belongs to a remaining lesson, as
        // A-0.jpg does beside a-0.
        for (const auto& [code, description] : lessonsOf(index())) codes << code;
        EXPECT_EQ(codes, c.remaining);
        expectTheRestKept(before, int(c.remaining.size()));

        // Packing moves whole records up over the gap; the sort then leaves Mark, ValueA and
        // ValueB with the slots.
        QList<LessonRecord> packed = filled;
        // The expected packing drops the deleted record and any record that isEmptySlot reports.
        // This is why 1x appears neither among the remaining codes nor in the packed slots.
        packed.removeAt(c.foundSlot - 1);
        packed.removeIf([](const LessonRecord& record) { return isEmptySlot(record); });
        // packedSlots holds the records in packed order. The index itself is in code order, yet
        // each slot's Mark, ValueA and ValueB must equal those of the packed record at that
        // position.
        for (int n = 0; n < packed.size(); ++n) {
            EXPECT_EQ(result.packedSlots[n], packed[n]) << "packed slot " << n + 1;
            for (Field field : {Field::Mark, Field::ValueA, Field::ValueB}) {
                EXPECT_EQ(recordOf(index(), n + 1).field(field), packed[n].field(field));
            }
        }

        QStringList deleted = c.mediaDeleted;
        deleted.sort();
        EXPECT_EQ(names(result.mediaDeleted), deleted);
        // No file in these cases is protected, so nothing may be reported as undeletable.
        EXPECT_TRUE(result.mediaNotDeleted.isEmpty());
        QStringList left = c.mediaBefore;
        for (const QString& name : c.mediaDeleted) left.removeAll(name);
        left.sort();
        EXPECT_EQ(media(), left);
    }
}

// Codes that differ only in letter case: the deleted lesson's files go unless the file
// system gives them to a remaining lesson too, which one that ignores letter case does (a
// second name of one file stands for that here). Files that are another lesson's by the
// Windows rule of names stay.
TEST_F(DeletionTest, CaseTwinsKeepOnlyTheFilesTheFileSystemGivesTheRemainingLesson) {
    // Whether the drive's file system tells letter case apart.
    writeMedia({QStringLiteral("probe.jpg")});
    // If the upper-case name finds the lower-case file, the file system ignores letter case, and
    // the expected lists below are adjusted for that.
    const bool caseBlind = QFile::exists(onDrive(QStringLiteral("cvglim/av/PROBE.jpg")));
    const struct {
        const char* name;
        QStringList codes;
        QString code;
        QStringList mediaBefore;
        QList<std::pair<QString, QString>> secondNames;  // a second name of the first file
        QStringList mediaDeleted;                        // where the file system tells case apart
    } cases[] = {
        {"B-2 beside b-2",
         {"A-0", "b-2", "B-2"},
         "B-2",
         {"B-2.jpg", "B-2.mpg", "b-2.jpg", "b-2.mpg"},
         {},
         {"B-2.jpg", "B-2.mpg"}},
        {"a-0 beside A-0",
         {"A-0", "a-0"},
         "a-0",
         {"A-0.jpg", "A-0.mpg", "a-0.jpg", "a-0.mpg"},
         {},
         {"a-0.jpg", "a-0.mpg"}},
        {"B-2 beside b-2 that has no files",
         {"A-0", "b-2", "B-2"},
         "B-2",
         {"B-2.jpg", "B-2.mpg"},
         {},
         {"B-2.jpg", "B-2.mpg"}},
        {"one file under both names",
         {"A-0", "b-2", "B-2"},
         "B-2",
         {"B-2.jpg", "B-2.mpg"},
         {{"B-2.jpg", "b-2.jpg"}},
         {"B-2.mpg"}},
        {"another lesson's file in other letter case",
         {"A-0", "A-1.5", "A-1"},
         "A-1",
         {"A-1.jpg", "a-1.5.jpg"},
         {},
         {"A-1.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(onDrive(QStringLiteral("cvglim/av"))).removeRecursively();
        ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/av")));
        writeMedia(c.mediaBefore);
        for (const auto& [name, second] : c.secondNames) {
            if (caseBlind) continue;
            // A hard link gives one file two names that differ only in case. A case-blind file
            // system already treats those names as one, so the link is made only on a case-aware
            // one.
            ASSERT_EQ(::link(QFile::encodeName(onDrive("cvglim/av/" + name)).constData(),
                             QFile::encodeName(onDrive("cvglim/av/" + second)).constData()),
                      0);
        }
        // The listing is taken after the links are made, so a second name counts among the files
        // that must remain.
        const QStringList before = media();
        writeIndex(makeIndex(lessonsNamed(c.codes)));

        const DeletionResult result = deleteLesson(c.code);
        ASSERT_EQ(result.outcome, Outcome::Deleted) << result.error.toStdString();
        QStringList deleted = c.mediaDeleted;
        // On a case-blind drive, each file name of the deleted lesson also names its case twin's
        // files, so nothing is expected to go. A-1 beside A-1.5 has no twin, so A-1.jpg is still
        // expected to go.
        if (caseBlind) {
            // Each name of the deleted lesson is also the remaining twin's.
            for (const QString& twin : c.codes) {
                if (twin != c.code && twin.compare(c.code, Qt::CaseInsensitive) == 0)
                    deleted.clear();
            }
        }
        deleted.sort();
        EXPECT_EQ(names(result.mediaDeleted), deleted);
        QStringList left = before;
        for (const QString& name : deleted) left.removeAll(name);
        EXPECT_EQ(media(), left);
    }
}

TEST_F(DeletionTest, TheRecordsAfterTheLessonSlotsComeThroughWhateverTheWorkingCopyHolds) {
    // The same index is rewritten for every case, so only the working copy differs between cases.
    const QByteArray before = makeIndex(lessonsNamed({"A-0", "B-1", "C-2"}));
    const struct {
        const char* name;
        bool present;
        QByteArray workingCopy;
    } cases[] = {
        {"no working copy", false, {}},
        {"a short working copy", true, QByteArray(LessonRecord::kSize * 5, 'w')},
        {"a working copy of other bytes", true, QByteArray(before.size(), 'w')},
        {"an empty working copy", true, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIndex(before);
        // The working copy is removed first, so the no-copy case really has none.
        QFile::remove(onDrive(QStringLiteral("cvglim/wd/wc.ddt")));
        if (c.present) writeFile(QStringLiteral("cvglim/wd/wc.ddt"), c.workingCopy);
        const DeletionResult result = deleteLesson(QStringLiteral("B-1"), 2);
        ASSERT_EQ(result.outcome, Outcome::Deleted) << result.error.toStdString();
        EXPECT_EQ(lessonsOf(index()), Lessons({{"A-0", "About A-0"}, {"C-2", "About C-2"}}));
        expectTheRestKept(before, 2);
        // ValueA of the settings record decides whether the program starts in the viewer.
        EXPECT_EQ(recordOf(index(), kSettingsRecordNo).field(Field::ValueA),
                  QStringLiteral("1   "));
    }
}

TEST_F(DeletionTest, NothingIsTouchedUnlessTheLessonIsFound) {
    // Slot 2 holds B-12 and slot 3 holds the record coded "1". Every case below passes slot 2, so
    // the hint never matches the code sought, and A-0 is refused as the home lesson even though
    // the hint points elsewhere.
    const QByteArray before = makeIndex(lessonsNamed({"A-0", "B-12", "1", "C-2"}));
    writeMedia({"A-0.jpg", "B-1.jpg", "Z-9.jpg", "1.jpg"});
    const QStringList mediaBefore = media();
    const struct {
        const char* code;
        Outcome outcome;
    } cases[] = {
        {"Z-9", Outcome::NotFound},   // changed on disk since the viewer read it
        {"B-1", Outcome::NotFound},   // only the start of a lesson's code
        {"b-12", Outcome::NotFound},  // letter case counts
        {"1", Outcome::NotFound},     // an empty slot is no lesson
        {"A-0", Outcome::HomeLesson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        writeIndex(before);
        const DeletionResult result = deleteLesson(QString::fromLatin1(c.code), 2);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == Outcome::NotFound) {
            // A lesson that is not found is reported with the index file named in the error.
            EXPECT_TRUE(result.error.contains(QStringLiteral("wd.ddt")))
                << result.error.toStdString();
        }
        EXPECT_EQ(index(), before);
        EXPECT_EQ(media(), mediaBefore);
        // Neither the working copy nor the export file may be created when nothing is deleted.
        EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wc.ddt")));
        EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/we.ddt")));
    }
}

TEST_F(DeletionTest, AFailedFileStepLeavesTheIndexAndTheMedia) {
    const QByteArray before = makeIndex(lessonsNamed({"A-0", "C-2", "B-1"}));
    writeMedia({"B-1.jpg", "B-1.mpg"});
    const struct {
        FileStep step;
        const char* file;
    } cases[] = {
        {FileStep::ReadIndex, "wd.ddt"},    {FileStep::ReadWorkingCopy, "wc.ddt"},
        {FileStep::WriteExport, "we.ddt"},  {FileStep::WriteWorkingCopy, "wc.ddt"},
        {FileStep::ReplaceIndex, "wd.ddt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeIndex(before);
        const DeletionResult result =
            deleteLesson(QStringLiteral("B-1"), 3, [&](FileStep step) { return step != c.step; });
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.file)))
            << result.error.toStdString();
        EXPECT_EQ(index(), before);
        // Media are deleted only after the index is replaced, so any failed step before that
        // leaves both media files in place.
        EXPECT_EQ(media(), QStringList({"B-1.jpg", "B-1.mpg"}));
        EXPECT_TRUE(result.mediaDeleted.isEmpty());
    }

    // A working copy that cannot be read.
    writeIndex(before);
    QFile::remove(onDrive(QStringLiteral("cvglim/wd/wc.ddt")));
    // A folder in the working copy's place makes the read fail through the file system itself
    // rather than through the callback.
    ASSERT_TRUE(QDir(drive_.path()).mkpath(QStringLiteral("cvglim/wd/wc.ddt")));
    const DeletionResult unreadable = deleteLesson(QStringLiteral("B-1"), 3);
    EXPECT_EQ(unreadable.outcome, Outcome::Failed);
    EXPECT_TRUE(unreadable.error.contains(QStringLiteral("wc.ddt")))
        << unreadable.error.toStdString();
    EXPECT_EQ(index(), before);
    EXPECT_EQ(media(), QStringList({"B-1.jpg", "B-1.mpg"}));
}

TEST_F(DeletionTest, AMediaFileThatCannotBeDeletedIsNamedAndTheDeletionStands) {
    writeIndex(makeIndex(lessonsNamed({"A-0", "B-1"})));
    writeMedia({"B-1.jpg", "B-1.mpg"});
    if (!protect(QStringLiteral("B-1.mpg"))) GTEST_SKIP() << "no way to protect a file here";

    const DeletionResult result = deleteLesson(QStringLiteral("B-1"), 2);
    ASSERT_EQ(result.outcome, Outcome::Deleted) << result.error.toStdString();
    EXPECT_EQ(lessonsOf(index()), Lessons({{"A-0", "About A-0"}}));
    ASSERT_FALSE(result.mediaNotDeleted.isEmpty());
    // Without root, the whole folder is unwritable, so B-1.jpg also stays. Each file left on the
    // drive must be named in exactly one line of mediaNotDeleted.
    for (const QString& name : media()) {
        EXPECT_EQ(result.mediaNotDeleted.filter(name).size(), 1) << name.toStdString();
    }
    for (const QString& line : result.mediaNotDeleted) {
        EXPECT_TRUE(line.contains(QStringLiteral("cannot delete"))) << line.toStdString();
    }
    // Every path reported as deleted must really be gone.
    for (const QString& path : result.mediaDeleted) EXPECT_FALSE(QFile::exists(path));

    // Stopped after the index was replaced: the media stay, and the deletion stands.
    writeIndex(makeIndex(lessonsNamed({"A-0", "C-1"})));
    writeMedia({"C-1.jpg"});
    const DeletionResult stopped = deleteLesson(
        QStringLiteral("C-1"), 2, [](FileStep step) { return step != FileStep::DeleteMedia; });
    EXPECT_EQ(stopped.outcome, Outcome::Deleted);
    EXPECT_EQ(stopped.mediaNotDeleted.size(), 1);
    EXPECT_TRUE(media().contains(QStringLiteral("C-1.jpg")));
    EXPECT_EQ(lessonsOf(index()).size(), 1);
}

}  // namespace
