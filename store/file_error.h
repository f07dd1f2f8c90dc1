#pragma once

#include <QDir>
#include <QString>

namespace stepview::store {

// The one-line message of a failed file operation: the file as the host names it, then
// what went wrong ("/data/cvglim/wd/wd.ddt: cannot open: the folder does not exist").
inline QString fileError(const QString& hostPath, const QString& what) {
    return QDir::toNativeSeparators(hostPath) + QStringLiteral(": ") + what;
}

// Stores message into *error where the caller asked for it; returns false so that a
// failing step can end with "return fail(error, ...)".
inline bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

}  // namespace stepview::store
