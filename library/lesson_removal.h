#pragma once

#include <QString>

#include "library/library_error.h"
#include "store/deletion.h"

namespace stepview::library {

// Deletes the lesson with this code and its media for good, as store::deleteLesson does; the
// home lesson is refused, a missing index is not created. True once the index holds the
// lesson no longer (*result tells the slot, the record, the media deleted and any media file
// left behind); false with the error when nothing was deleted.
bool removeLesson(const QString& code, store::DeletionResult* result, LibraryError* error);

}  // namespace stepview::library
