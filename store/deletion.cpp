#include "store/deletion.h"

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/practice_memory.h"
#include "store/rebuild_steps.h"
#include "store/sections.h"
#include "store/takes.h"

namespace stepview::store {

namespace {

// The slot of the lesson with this code, or 0.
int findLesson(const RecordImage& index, const QString& code, int currentSlot) {
    const auto holds = [&](int slot) {
        const LessonRecord record = index.record(slot);
        return !isEmptySlot(record) && record.trimmedCode() == code;
    };
    if (currentSlot >= 1 && currentSlot <= kSlotCount && holds(currentSlot)) return currentSlot;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (holds(slot)) return slot;
    }
    return 0;
}

// The index with the lesson of slot taken out and the others packed up through the working
// copy: its lesson slots cleared, then the index's records of lessons written to it whole, in
// order. The records after slot 999 stay the index's own.
RecordImage packed(const RecordImage& index, int slot, const RecordImage& workingCopy) {
    RecordImage result = index;
    const QString emptyCode = QString::fromLatin1(kEmptyCode);
    for (int n = 1; n <= kSlotCount; ++n) {
        LessonRecord cleared = workingCopy.record(n);
        cleared.setField(Field::Code, emptyCode);
        cleared.setField(Field::Description, QString());
        result.setRecord(n, cleared);
    }
    int filled = 0;
    for (int n = 1; n <= kSlotCount; ++n) {
        const LessonRecord record = index.record(n);
        if (n == slot || isEmptySlot(record)) continue;
        result.setRecord(++filled, record);
    }
    return result;
}

}  // namespace

DeletionResult deleteLesson(const QString& code, int currentSlot, const FileStepHook& hook) {
    using Outcome = DeletionResult::Outcome;
    DeletionResult result;
    if (code == kHomeLessonCode) {
        result.outcome = Outcome::HomeLesson;
        return result;
    }
    // The index is read, changed and replaced as one step of one writer.
    LibraryLock lock;
    if (!lock.lock(&result.error)) return result;
    RecordImage index;
    if (!readIndex(index, hook, &result.error)) return result;
    const int slot = findLesson(index, code, currentSlot);
    if (slot == 0) {
        result.outcome = Outcome::NotFound;
        result.error = fileError(
            platform::findPath(kIndexPath),
            QStringLiteral("no lesson \"%1\" in slots 1 to %2").arg(code).arg(kSlotCount));
        return result;
    }
    RecordImage workingCopy;
    if (!passStep(hook, FileStep::ReadWorkingCopy, kWorkingCopyPath, &result.error)) return result;
    // Only its lesson slots are used.
    workingCopy.loadScratch(kWorkingCopyPath, qint64(kSlotCount) * LessonRecord::kSize);

    const RecordImage packedIndex = packed(index, slot, workingCopy);
    RebuiltIndex rebuilt = rebuildImage(packedIndex);
    LessonRecord settings = rebuilt.image.record(kSettingsRecordNo);
    settings.setField(Field::ValueB, listIndexText(-1));
    rebuilt.image.setRecord(kSettingsRecordNo, settings);
    if (!writeRebuiltIndex(rebuilt, hook, &result.error)) return result;

    result.outcome = Outcome::Deleted;
    result.slot = slot;
    result.record = index.record(slot);
    result.lessons = rebuilt.lessons;
    for (int n = 1; n <= kSlotCount; ++n) result.packedSlots << packedIndex.record(n);

    // The lesson's practice memory goes with it (a later lesson of the same code starts
    // afresh); a memory that cannot be rewritten keeps the entry, which harms nothing else.
    forgetPractice(code);
    // So do its sections; routines keep their steps of it, which are then skipped.
    forgetSections(code);

    // The index holds the lesson no longer: its media files can go.
    QStringList remaining;
    for (int n = 1; n <= rebuilt.lessons; ++n) remaining << rebuilt.image.record(n).trimmedCode();
    QString interrupted;
    if (!passStep(hook, FileStep::DeleteMedia, kMediaFolder, &interrupted)) {
        result.mediaNotDeleted << interrupted;
        return result;
    }
    result.mediaDeleted = deleteMediaOf(code, remaining, &result.mediaNotDeleted);
    // And its takes, unless another lesson of the same code remains.
    if (!remaining.contains(code, Qt::CaseInsensitive)) {
        QString takesError;
        result.takesDeleted = deleteTakesOf(code, &takesError);
        if (!takesError.isEmpty()) result.mediaNotDeleted << takesError;
    }
    return result;
}

}  // namespace stepview::store
