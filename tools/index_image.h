#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QTextStream>

#include "store/lesson_record.h"
#include "store/library_lock.h"

namespace stepview::tools {

// The whole index held in memory: the tool reads it without creating a missing file, and
// changes it by replacing the file as a whole.
class IndexImage {
public:
    // Reads the index. False, with a message naming the file, when it is missing (the
    // message suggests init), is not a regular file, is larger than any index can be, or
    // cannot be read. Commands that change the index take the library lock first.
    bool load(QString* error);
    // The same, writing the message as a command's error line.
    bool load(QTextStream& err);
    // Takes the library lock, then reads the index: for a command that changes it. A missing
    // index is reported as load() reports it.
    bool lockAndLoad(store::LibraryLock& lock, QTextStream& err);
    // Replaces the index on disk with the image, crash-safely.
    bool save(QString* error) const;

    const QString& hostPath() const { return hostPath_; }
    qint64 size() const { return bytes_.size(); }
    // True when record n is present in the file, whole.
    bool holds(int recordNo) const;
    // Record n as the store reads it: one beyond the end, or one of zero bytes, is an empty
    // slot.
    store::LessonRecord record(int recordNo) const;
    // Stores record n; where the image is too short, it grows by empty slots.
    void setRecord(int recordNo, const store::LessonRecord& record);
    // The slot of the lesson with this code, letter case aside, or 0 when none holds it.
    int slotOf(const QString& trimmedCode) const;
    // The first free slot, as the viewer's free-slot search finds it (the trimmed code
    // exactly "1"), or 0 when the index is full.
    int firstFreeSlot() const;
    // The first free slots, as many as asked for or as there are, in slot order.
    QList<int> freeSlots(int most) const;
    // The codes of the lessons, case-folded: for finding many codes at once.
    QSet<QString> foldedCodes() const;

private:
    QString hostPath_;
    QByteArray bytes_;
};

// Takes the lock and repairs what a stopped writer left, as lockAndLoad() does: for every
// command that changes the library, before it does anything else, so that leftovers go even
// when the command then changes nothing. A missing index or a lock that cannot be had is
// reported on err as lockAndLoad() reports it.
bool repairLeftovers(QTextStream& err);

}  // namespace stepview::tools
