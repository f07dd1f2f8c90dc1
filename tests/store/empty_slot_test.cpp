// One rule for an empty slot: the viewer's list and table, the sort and the deletion agree on
// every kind of code, so that a list entry always stands for the slot it was read from.
#include <gtest/gtest.h>

#include "store/deletion.h"
#include "store/lesson_table.h"
#include "store/rebuild.h"
#include "tests/store/index_fixture.h"

using namespace stepview::store;

namespace {

using EmptySlotTest = IndexTest;

TEST_F(EmptySlotTest, ListTableSortAndDeletionAgree) {
    const struct {
        const char* code;
        bool empty;
    } cases[] = {
        {kEmptyCode, true}, {"1", true},    {"   1", true},   {" 1B", true},
        {"1B", true},       {"B-1", false}, {"  B-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(isEmptySlot(lesson(code, "x")), c.empty);
        const QByteArray before =
            makeIndex({lesson("A-0", "home"), lesson(code, "in between"), lesson("C-1", "last")});

        writeIndex(before);
        LessonScan scan;
        ASSERT_TRUE(scanLessons(scan, nullptr));
        EXPECT_EQ(scan.entrySlots, c.empty ? QList<int>({1, 3}) : QList<int>({1, 2, 3}));
        EXPECT_EQ(scan.entries.size(), scan.entrySlots.size());
        EXPECT_EQ(isEmptySlotCode(scan.table[2].trimmedCode), c.empty);

        const RebuildResult sorted = rebuildIndex();
        ASSERT_TRUE(sorted.ok) << sorted.error.toStdString();
        EXPECT_EQ(sorted.lessons, c.empty ? 2 : 3);
        if (c.empty) {
            // The empty slot is no lesson to sort: the home lesson stays first.
            EXPECT_EQ(lessonsOf(index()),
                      (QList<std::pair<QString, QString>>{{"A-0", "home"}, {"C-1", "last"}}));
        }

        writeIndex(before);
        const DeletionResult deleted = deleteLesson(QStringLiteral("C-1"), 3);
        ASSERT_EQ(deleted.outcome, DeletionResult::Outcome::Deleted);
        EXPECT_EQ(deleted.slot, 3);
        EXPECT_EQ(deleted.lessons, c.empty ? 1 : 2);
    }
}

}  // namespace
