#pragma once

#include <QStringList>

#include "library/cancel_token.h"
#include "library/library_error.h"
#include "media/media_checks.h"

namespace stepview::library {

struct CheckReport {
    // Each a line naming the file or the slot at fault; none when the library is sound.
    QStringList problems;
    // What needs no repair but may be worth a look: leftovers of stopped writes, media files
    // no lesson names, a stale lock. Information only.
    QStringList notes;
    int lessons = 0;
};

// Reads the index and looks at every lesson: its slot and code, its picture and video present
// and, where checks are given, a JPEG that can be read and a video stream that can be
// played (without checks, the names only). False with the error when the index cannot be
// read, or cancel ended the check (What::Stopped: nothing is reported then).
bool checkLibrary(media::MediaChecks* checks, const CancelToken& cancel, CheckReport* report,
                  LibraryError* error);

}  // namespace stepview::library
