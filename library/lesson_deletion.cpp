/*
 * Wraps store's deleteLesson. Only after an actual deletion does it gather the codes left in the
 * packed slots. When none of them matches the deleted code (case ignored), it drops that code's
 * practice memory, practice log, sections and takes. A takes error is appended to mediaNotDeleted
 * rather than failing the deletion.
 */
#include "library/lesson_deletion.h"

#include <QStringList>

#include "store/practice_log.h"
#include "store/practice_memory.h"
#include "store/sections.h"
#include "store/takes.h"

namespace stepview::library {

using store::DeletionResult;

DeletionResult deleteLesson(const QString& code, int currentSlot, const store::FileStepHook& hook) {
    DeletionResult result = store::deleteLesson(code, currentSlot, hook);
    if (result.outcome != DeletionResult::Outcome::Deleted) return result;
    QStringList remaining;
    for (const store::LessonRecord& record : result.packedSlots) {
        if (!store::isEmptySlot(record)) remaining << record.trimmedCode();
    }
    // The match ignores case, so a remaining "salsa" keeps the data of a deleted "Salsa".
    if (remaining.contains(code, Qt::CaseInsensitive)) return result;
    store::forgetPractice(code);
    store::forgetPracticeLog(code);
    // Routines keep their steps of it, which are then shown greyed and skipped.
    store::forgetSections(code);
    QString takesError;
    result.takesDeleted = store::deleteTakesOf(code, &takesError);
    if (!takesError.isEmpty()) result.mediaNotDeleted << takesError;
    return result;
}

}  // namespace stepview::library
