#pragma once

#include "library/lesson_intake.h"
#include "library/library_error.h"
#include "media/media_checks.h"

namespace stepview::library {

// Adds one lesson: its code and description checked, its media checked and copied before the
// lock is taken, then, under the lock, entered into the first free slot (*slot). False with
// the error when the lesson cannot be added; the library is then as it was.
bool addLesson(const LessonSource& source, media::MediaChecks& checks, int* slot,
               LibraryError* error);

}  // namespace stepview::library
