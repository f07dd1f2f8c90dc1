#pragma once

#include <QString>

#include "store/deletion.h"
#include "store/file_step.h"

// A lesson deleted for good: what the index and the media folder hold of it (store's
// deleteLesson), and then what the program keeps of its own beside the index for that lesson.
// The rules of what goes with a lesson live here, where both the viewer's Delete and the
// library tool's remove come through.
namespace stepview::library {

// Deletes the lesson as store::deleteLesson does; once the index holds it no longer, its own
// data goes with it, unless another lesson of the same code remains (keyed by code, a sort
// changes nothing):
// - its practice memory, its practice log and its sections (a later lesson of the same code
//   starts afresh; a file that cannot be rewritten keeps the entry, which harms nothing
//   else); routines keep their steps of it, greyed and skipped;
// - its takes folder (result.takesDeleted counts them; a take that could not be deleted is a
//   line in result.mediaNotDeleted).
store::DeletionResult deleteLesson(const QString& code, int currentSlot = 0,
                                   const store::FileStepHook& hook = {});

}  // namespace stepview::library
