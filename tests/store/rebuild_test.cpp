/*
 * Tests for rebuildIndex, which reorders the lessons of the index file into code order from slot 1
 * and rewrites the working copy (wc.ddt) and the export file (we.ddt) alongside it. RebuildTest
 * builds an index through slotsOf, runs a rebuild and checks the result with expectRebuilt, which
 * also covers the per-slot fields, the emptied slots and the bytes after the slot table. Failures
 * are forced either with a FileStep predicate or by putting a folder where a file must be written,
 * and each must leave the index byte-identical. The last test calls sortPairLines directly.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "store/file_step.h"
#include "store/rebuild.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

using Lessons = QList<std::pair<QString, QString>>;

class RebuildTest : public IndexTest {
protected:
    // Slot n + 1 holds lessons[n], with a Mark, ValueA and ValueB of its own slot (ValueB of
    // slot 1 is "7"); a code that begins with "1" makes the slot empty.
    static QList<LessonRecord> slotsOf(const Lessons& lessons) {
        QList<LessonRecord> filled;
        for (const auto& [code, description] : lessons) {
            // Slots are numbered from 1, so the first lesson gets slot 1, the second slot 2, and
            // so on.
            const int slot = int(filled.size()) + 1;
            // The Mark cycles through the alphabet from slot number modulo 26: slot 1 gives 'B',
            // slot 25 'Z', slot 26 'A'. ValueA and ValueB are 3 and 7 times the slot, so slot 2
            // holds "6" and "14".
            filled << lesson(code, description, QString(QChar(u'A' + slot % 26)),
                             QString::number(slot * 3), QString::number(slot * 7));
        }
        return filled;
    }

    // What every rebuild leaves, beside the order of the lessons: the fields of each slot
    // that stay with it, the empty slots, the records after slot 999, the working copy and
    // the export file.
    void expectRebuilt(const QByteArray& before, const Lessons& expected) {
        const QByteArray after = index();
        // Checked first and fatally, so that the per-slot reads below compare the same record
        // layout in both buffers.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(lessonsOf(after), expected);
        const int lessons = int(expected.size());
        QByteArray exportLines;
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const LessonRecord was = recordOf(before, slot);
            const LessonRecord is = recordOf(after, slot);
            for (Field field : {Field::Mark, Field::ValueA, Field::ValueB}) {
                EXPECT_EQ(is.field(field), was.field(field)) << "slot " << slot;
            }
            // Slots past the last lesson must be emptied with kEmptyCode yet keep the description
            // that was already in that slot.
            if (slot > lessons) {
                EXPECT_EQ(is.code(), QString::fromLatin1(kEmptyCode)) << "slot " << slot;
                EXPECT_EQ(is.description(), was.description()) << "slot " << slot;
            } else {
                // Export lines are built only from filled slots, in slot order, with quotes inside
                // a code or description written through as they stand.
                exportLines +=
                    '"' + is.code().toLatin1() + "\",\"" + is.description().toLatin1() + "\"\r\n";
            }
        }
        const qsizetype lessonBytes = qsizetype(kSlotCount) * LessonRecord::kSize;
        // Everything after slot kSlotCount, meaning the records beyond slot 999, must come through
        // unchanged.
        EXPECT_EQ(after.mid(lessonBytes), before.mid(lessonBytes));
        EXPECT_EQ(workingCopy(), after);
        EXPECT_EQ(exportFile(), exportLines);
        // Each export line comes to 99 bytes, so the export's size follows from the lesson count
        // alone.
        EXPECT_EQ(exportFile().size(), 99 * lessons);
    }
};

TEST_F(RebuildTest, PutsTheLessonsInCodeOrderFromSlot1) {
    Lessons fiftyOne, fiftyOneSorted;
    for (int n = 0; n < 51; ++n) {
        // 37 and 51 share no factor, so n * 37 % 51 visits every number from 0 to 50 once (n = 1
        // gives 37, n = 2 gives 23). The two-digit zero padding makes text order match numeric
        // order.
        fiftyOne.append({QStringLiteral("M-%1").arg(n * 37 % 51, 2, 10, QChar(u'0')), "m"});
        fiftyOneSorted.append({QStringLiteral("M-%1").arg(n, 2, 10, QChar(u'0')), "m"});
    }
    const struct {
        const char* name;
        Lessons filled;
        Lessons sorted;
    } cases[] = {
        {"one lesson", {{"B-1", "Basic"}}, {{"B-1", "Basic"}}},
        {"two in descending order",
         {{"B-2", "Second"}, {"B-1", "First"}},
         {{"B-1", "First"}, {"B-2", "Second"}}},
        {"51 lessons, more than the first buffer holds", fiftyOne, fiftyOneSorted},
        {"letter case ignored",
         {{"b-1", "x"}, {"A-2", "x"}, {"a-3", "x"}, {"B-0", "x"}},
         {{"A-2", "x"}, {"a-3", "x"}, {"B-0", "x"}, {"b-1", "x"}}},
        {"case twins ordered by their descriptions",
         {{"b-1", "Second"}, {"B-1", "first"}},
         {{"B-1", "first"}, {"b-1", "Second"}}},
        // The three A-1 lines compare equal; the shell sort leaves them in this order,
        // which a stable sort would not.
        {"equal lines stay where the shell sort leaves them",
         {{"A-1", "step"}, {"B-1", "x"}, {"a-1", "STEP"}, {"A-1", "Step"}},
         {{"A-1", "step"}, {"A-1", "Step"}, {"a-1", "STEP"}, {"B-1", "x"}}},
        {"a code that begins another sorts first",
         {{"A-10", "x"}, {"A-1x", "x"}, {"A-1", "x"}, {"A", "x"}},
         {{"A", "x"}, {"A-1", "x"}, {"A-10", "x"}, {"A-1x", "x"}}},
        {"gaps closed, emptied slots keep their descriptions",
         {{"C-1", "c"},
          {"1", "old one"},
          {"A-1", "a"},
          {"1", "old two"},
          {"1x", "odd"},
          {"B-1", "b"}},
         {{"A-1", "a"}, {"B-1", "b"}, {"C-1", "c"}}},
        {"commas in descriptions kept",
         {{"B-1", "Cross, turn, and back"}, {"A-1", "Out, in"}},
         {{"A-1", "Out, in"}, {"B-1", "Cross, turn, and back"}}},
        {"no lesson", {{"1", "gone"}, {"1x", "odd"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = makeIndex(slotsOf(c.filled));
        writeIndex(before);
        const RebuildResult result = rebuildIndex();
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Only codes that do not begin with "1" count, so the "gaps closed" case reports 3 lessons
        // out of 6 slots.
        EXPECT_EQ(result.lessons, c.sorted.size());
        EXPECT_TRUE(result.error.isEmpty());
        expectRebuilt(before, c.sorted);
        // ValueB of record 1, the list offset the viewer starts from, stays with slot 1.
        EXPECT_EQ(recordOf(index(), 1).field(Field::ValueB), QStringLiteral("7   "));
    }
}

TEST_F(RebuildTest, DoubleQuotesComeThroughIntact) {
    const QList<LessonRecord> filled = {
        lesson(QStringLiteral("C-1"), QStringLiteral("a \"x\", then turn"), "m", "1", "2"),
        lesson(QStringLiteral("B\"2"), QStringLiteral("\""), "n", "3", "4"),
        lesson(QStringLiteral("A-1"), QStringLiteral("\"quoted\",\"twice\""), "o", "5", "6"),
        lesson(QStringLiteral("D-1"), QStringLiteral("plain"), "p", "7", "8"),
    };
    const QByteArray before = makeIndex(filled);
    writeIndex(before);
    const RebuildResult result = rebuildIndex();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.lessons, 4);
    // A-1 sorts first even though its description begins with a quote, so the ordering is decided
    // by the code.
    expectRebuilt(before, {{"A-1", "\"quoted\",\"twice\""},
                           {"B\"2", "\""},
                           {"C-1", "a \"x\", then turn"},
                           {"D-1", "plain"}});
}

TEST_F(RebuildTest, IndexWithoutLessonsComesThroughWithoutAPhantomLesson) {
    // The file the viewer creates when it finds none, and a short index.
    for (const QByteArray& before : {QByteArray(), makeIndex({}, 3)}) {
        writeIndex(before);
        const RebuildResult result = rebuildIndex();
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.lessons, 0);
        const QByteArray after = index();
        // Both the empty file and the short index come out padded to the full slot table, every
        // slot empty.
        ASSERT_EQ(after.size(), qsizetype(kSlotCount) * LessonRecord::kSize);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            ASSERT_EQ(recordOf(after, slot).code(), QString::fromLatin1(kEmptyCode)) << slot;
        }
        // The bytes that were already there stay as the prefix of the grown index.
        EXPECT_EQ(after.left(before.size()), before);
        EXPECT_EQ(exportFile(), QByteArray());
        EXPECT_EQ(workingCopy(), after);
    }
}

TEST_F(RebuildTest, AFailedFileStepLeavesTheIndexByteIdentical) {
    const QByteArray before =
        makeIndex(slotsOf({{"B-2", "b"}, {"A-1", "a"}, {"1", "x"}, {"C-3", "c"}}));
    const struct {
        FileStep step;
        const char* file;
    } cases[] = {
        {FileStep::ReadIndex, "wd.ddt"},
        {FileStep::WriteExport, "we.ddt"},
        {FileStep::WriteWorkingCopy, "wc.ddt"},
        {FileStep::ReplaceIndex, "wd.ddt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeIndex(before);
        // The predicate refuses only the step under test, so every earlier step runs and the
        // failure happens exactly at that point.
        const RebuildResult result = rebuildIndex([&](FileStep step) { return step != c.step; });
        EXPECT_FALSE(result.ok);
        // A failed rebuild reports no lessons, even when the sort itself succeeded before the
        // failing step.
        EXPECT_EQ(result.lessons, 0);
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.file)))
            << result.error.toStdString();
        // The index must match the bytes written before the attempt, including after a failure at
        // ReplaceIndex.
        EXPECT_EQ(index(), before);
        // No temporary file is left beside the index.
        for (const QString& file : allFiles()) {
            // Any leftover file without the .ddt suffix would be an abandoned temporary.
            EXPECT_TRUE(file.endsWith(QStringLiteral(".ddt"))) << file.toStdString();
        }
    }
}

TEST_F(RebuildTest, FilesThatCannotBeWrittenAreNamedAndTheIndexIsUnchanged) {
    const QByteArray before = makeIndex(slotsOf({{"B-2", "b"}, {"A-1", "a"}}));
    for (const char* blocked : {"wc.ddt", "we.ddt"}) {
        SCOPED_TRACE(blocked);
        writeIndex(before);
        // A folder where the file should be: it can be neither deleted nor written.
        const QString path = QStringLiteral("cvglim/wd/") + QLatin1String(blocked);
        // The existing file is removed first so that mkpath can make a folder of the same name.
        QFile::remove(onDrive(path));
        ASSERT_TRUE(QDir(drive_.path()).mkpath(path));
        const RebuildResult result = rebuildIndex();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QLatin1String(blocked))) << result.error.toStdString();
        EXPECT_EQ(index(), before);
        // The folder is removed so that the next case, and the missing-index check below, start
        // without it.
        ASSERT_TRUE(QDir(onDrive(path)).removeRecursively());
    }

    // With the index gone, the rebuild must fail, name wd.ddt in its error, and not create the
    // file.
    ASSERT_TRUE(QFile::remove(onDrive(QStringLiteral("cvglim/wd/wd.ddt"))));
    const RebuildResult missing = rebuildIndex();
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("wd.ddt"))) << missing.error.toStdString();
    EXPECT_FALSE(exists(QStringLiteral("cvglim/wd/wd.ddt")));
}

TEST(SortPairLinesTest, SortsAscendingIgnoringCase) {
    // b and B compare equal; the gap of 2 has already put B before b.
    QStringList lines = {"\"b\"", "\"C\"", "\"a\"", "\"B\"", "\"A\""};
    // Traced: the result has a before A and B before b, so ties are not reordered by case. The
    // second call shows that an empty list is left empty.
    sortPairLines(lines);
    EXPECT_EQ(lines, QStringList({"\"a\"", "\"A\"", "\"B\"", "\"b\"", "\"C\""}));
    QStringList none;
    sortPairLines(none);
    EXPECT_TRUE(none.isEmpty());
}

}  // namespace
