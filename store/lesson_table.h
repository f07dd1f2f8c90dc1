#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "store/lesson_record.h"
#include "store/library_paths.h"

// The viewer's two views of the index: the lesson table of all 999 slots and the text
// entries of the lesson list, one per lesson in slot order.
namespace stepview::store {

// One slot of the lesson table: the slot's code without its padding blanks ("1" for an
// empty slot) and that code's length.
struct LessonEntry {
    QString trimmedCode;
    qint16 codeLength = 0;
};

// Indexed by slot number 1 to 999; element 0 is never used.
using LessonTable = std::array<LessonEntry, kSlotCount + 1>;

// The table's entry for a slot, or nothing for a slot outside 1 to 999.
std::optional<LessonEntry> entryOf(const LessonTable& table, int slot);

// The record with its code moved to the left of the Code field: the code without blanks
// at either end, padded with blanks to 12 characters. Only the copy changes.
LessonRecord withCodeLeftAligned(LessonRecord record);

// A slot holds a lesson unless it is empty (isEmptySlot()).
bool holdsLesson(const LessonRecord& record);

// One or two Tabs between the code field and the description in the list: one when the
// code's visible part (the field up to its first blank) is longer than 5 characters or ends
// in a lowercase "m", otherwise two.
int tabCount(const QString& codeField);

// A text of the index as the viewer shows it on one line: every control character (a line
// end, a Tab) as a blank. The record keeps its bytes.
QString shownOnOneLine(const QString& text);

// The list's text of a lesson: the 12-character code field, the Tabs, "- " and the whole
// 80-character description, padding included.
QString listEntryText(const LessonRecord& leftAligned);

// What tells that the index changed on disk since it was read: its length, its time of
// last change and which file the name stands for (a crash-safe replacement puts a new file
// under the name, perhaps of the same length within the same clock tick). A missing index
// has a stamp of its own.
struct IndexStamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 fileId = 0;
    bool operator==(const IndexStamp&) const = default;
};

// The index's stamp as it is now.
IndexStamp indexStamp();

struct LessonScan {
    // Taken before the first record was read: a change during the scan shows at the next
    // comparison.
    IndexStamp stamp;
    LessonTable table;
    QStringList entries;       // one per lesson, in slot order
    QStringList descriptions;  // each entry's description on one line, without its padding
    QList<int> entrySlots;     // the slot of each entry
    LessonRecord lastRecord;   // the last record read (slot 999)
};

// Reads slots 1 to 999 of the index into the table and the list entries. On failure error
// names the file and the reason, and out holds what was read before it.
bool scanLessons(LessonScan& out, QString* error);

// The first slot from 1 that holds a lesson, or 0 when the index holds none.
int firstLessonSlot(const LessonTable& table);

// True when slots 2 to 999 all hold lessons (slot 1 is not looked at).
bool isIndexFull(const LessonTable& table);

}  // namespace stepview::store
