#pragma once

#include <QString>

// The practice memory's key of a video from outside the library: what the file holds, not
// where it lies, so that a file moved or renamed keeps what was remembered for it. The key
// is "file:", the file's size and a hash of its first and last MiB; a lesson code never
// holds a colon, so no key is ever a lesson's code.
namespace stepview::store {

// The key of the file at path, or an empty string with *error set (the file named) when it
// cannot be read.
QString contentKey(const QString& path, QString* error);
bool isContentKey(const QString& key);

}  // namespace stepview::store
