/*
 * Refuses the home lesson, then loads the index and runs repairLeftovers before
 * store::deleteLesson, so the deletion starts from a repaired library. Store failures come back as
 * Write errors carrying the store's own message.
 */
#include "library/lesson_removal.h"

#include "library/index_image.h"
#include "library/lesson_deletion.h"

namespace stepview::library {

using store::DeletionResult;

bool removeLesson(const QString& code, DeletionResult* result, LibraryError* error) {
    using What = LibraryError::What;
    if (code == store::kHomeLessonCode) {
        *error = {What::Refused,
                  {},
                  QStringLiteral("\"%1\" is the home lesson, which cannot be deleted").arg(code)};
        return false;
    }
    // A missing index is reported as the other operations report it, not created.
    IndexImage index;
    // repairLeftovers runs only after a successful load; either failure leaves its message in
    // problem, reported as an Index error.
    if (QString problem; !index.load(&problem) || !repairLeftovers(&problem)) {
        *error = {What::Index, {}, problem};
        return false;
    }
    *result = deleteLesson(code);
    if (result->outcome != DeletionResult::Outcome::Deleted) {
        *error = {What::Write, {}, result->error};
        return false;
    }
    return true;
}

}  // namespace stepview::library
