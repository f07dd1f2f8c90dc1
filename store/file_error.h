#pragma once

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstring>

namespace stepview::store {

// The one-line message of a failed file operation: the file as the host names it, then
// what went wrong ("/data/cvglim/wd/wd.ddt: cannot open: the folder does not exist").
inline QString fileError(const QString& hostPath, const QString& what) {
    return QDir::toNativeSeparators(hostPath) + QStringLiteral(": ") + what;
}

// The system's reason for a failed call, as a message gives it: a full disk (or a used-up
// quota) is said plainly, everything else in the system's words.
inline QString systemReason(int errnum) {
    if (errnum == ENOSPC || errnum == EDQUOT) return QStringLiteral("no space left on the disk");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// A file's errorString() as a message gives it: the system's words for a full disk become
// systemReason()'s.
inline QString plainReason(const QString& errorString) {
    for (const int errnum : {ENOSPC, EDQUOT}) {
        if (errorString == QString::fromLocal8Bit(std::strerror(errnum)))
            return systemReason(errnum);
    }
    return errorString;
}

// Stores message into *error where the caller asked for it; returns false so that a
// failing step can end with "return fail(error, ...)".
inline bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

}  // namespace stepview::store
