#pragma once

#include "library/cancel_token.h"
#include "library/lesson_intake.h"
#include "library/library_error.h"
#include "media/media_checks.h"

namespace stepview::library {

// Adds one lesson: its code and description checked, its media checked and copied before the
// lock is taken, then, under the lock, entered into the first free slot (*slot). False with
// the error when the lesson cannot be added, or cancel stopped it (What::Stopped); the library
// is then as it was, but for what a stopped writer had left, which goes first.
bool addLesson(const LessonSource& source, media::MediaChecks& checks, const CancelToken& cancel,
               int* slot, LibraryError* error);

}  // namespace stepview::library
