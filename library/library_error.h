#pragma once

#include <QString>

#include "store/file_error.h"

namespace stepview::library {

// What went wrong in an operation on the library, as a value: what failed, the file at fault
// where there is one, and why. message() is the one line a face shows for it.
struct LibraryError {
    enum class What {
        Refused,  // the request itself: a bad code or description, a file that is not there
        Index,    // the index: missing, not an index, unreadable, locked by another writer
        Exists,   // what is to be made is there already: an index, a lesson of that code
        Full,     // no free slot for the lesson
        Source,   // a file or folder given, or the lessons.csv beside it, cannot be read
        Media,    // the lesson's picture or video cannot be taken in
        Write,    // the library cannot be written: media, the note of the placing, the index
        Stopped,  // cancelled before anything was changed
    };
    What what = What::Write;
    // The file at fault, as the host names it; empty where the reason names it itself (the
    // store's messages do).
    QString file;
    QString reason;

    QString message() const { return file.isEmpty() ? reason : store::fileError(file, reason); }
};

}  // namespace stepview::library
