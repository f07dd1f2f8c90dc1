#pragma once

#include <QString>

#include "library/library_error.h"

// A library's making: the folders and an empty index, and their removal again while nothing
// was added.
namespace stepview::library {

struct CreatedLibrary {
    QString indexPath;    // as the host names it
    QString mediaFolder;  // as the host names it
};

// Creates the index and media folders and an index of empty slots (the settings record with
// the start-in-viewer switch off), under the lock. An index that exists is left as it is
// (What::Exists).
bool createLibrary(CreatedLibrary* created, LibraryError* error);

// The library to take lessons into: the one there is, or, where the drive root holds none yet
// (no index, and no media folder or an empty one), one made as createLibrary() makes it,
// with *made set. Where media lie without an index, nothing is made: the missing index is
// reported as the index's reading reports it.
bool ensureLibrary(bool* made, CreatedLibrary* created, LibraryError* error);
// True where ensureLibrary() would make a library: no index, no lesson media.
bool isBareDriveRoot();
// The index and media folder a library made now would have, as the host names them.
CreatedLibrary libraryToMake();

// Removes a library that createLibrary made and nothing was added to since (its index exactly
// as made, the lock file, and the index and media folders where empty). False, with the
// reason, when there is no such index or it holds anything.
bool removeEmptyLibrary(LibraryError* error);

}  // namespace stepview::library
