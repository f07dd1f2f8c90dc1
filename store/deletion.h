#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "store/file_step.h"
#include "store/lesson_record.h"

// The deletion of a lesson: its record taken out of the index, the remaining lessons packed
// and sorted, then its media files deleted.
namespace stepview::store {

// The home lesson: it cannot be deleted. Compared exactly, letter case included.
inline const QString kHomeLessonCode = QStringLiteral("A-0");

struct DeletionResult {
    enum class Outcome {
        Deleted,     // the index holds the lesson no longer
        HomeLesson,  // the code is the home lesson's: nothing touched
        NotFound,    // no lesson slot holds the code (the index changed since it was read):
                     // nothing touched
        Failed,      // a file step failed: the index unchanged, no media file touched
    };
    Outcome outcome = Outcome::Failed;
    // The slot the lesson stood in, and its record as it stood there (Deleted only).
    int slot = 0;
    LessonRecord record;
    // The lessons left, in slots 1 to lessons of the index, sorted (Deleted only).
    int lessons = 0;
    // Slots 1 to 999 as the packing left them, before the sort: the remaining lessons in their
    // old order, whole records moved up over the gap (Deleted only).
    QList<LessonRecord> packedSlots;
    // The host paths of the media files deleted.
    QStringList mediaDeleted;
    // One line for each media file of the lesson that could not be deleted: the file and the
    // reason. The deletion of the record stands.
    QStringList mediaNotDeleted;
    // The number of the lesson's takes deleted with its takes folder (by library's
    // deleteLesson, which drops the lesson's own data beside the index).
    int takesDeleted = 0;
    // NotFound and Failed: one line naming the file and the reason.
    QString error;
};

// Deletes the lesson with this code: the one in currentSlot when that slot's trimmed Code
// equals code exactly, otherwise the first of slots 1 to 999 whose trimmed Code equals it.
// Nothing is deleted unless the record is found. Then, in this order:
// - the working copy is cleared (EmptyCode, blank Description, its other fields kept) and
//   receives the index's lesson slots without the deleted one, whole records in their order;
// - that is rebuilt as rebuildIndex() rebuilds (sorted; Mark, ValueA and ValueB then stay
//   with the slots); the records after slot 999 are the index's own, the settings record with
//   ValueB set to -1 (the list position stored as the viewer reloads with no entry selected);
// - we.ddt and wc.ddt are written, then the index is replaced in one crash-safe step: a
//   failure or stop before that leaves it unchanged;
// - only then the media files named code + "." + any extension are deleted, except files
//   belonging to a lesson the index still holds ("A-1.5.jpg" while "A-1.5" remains).
// What the program keeps of its own for the lesson (practice memory, takes) is library's to
// drop: library/lesson_deletion.h.
DeletionResult deleteLesson(const QString& code, int currentSlot = 0,
                            const FileStepHook& hook = {});

}  // namespace stepview::store
