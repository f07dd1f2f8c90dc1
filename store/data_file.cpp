/*
 * Guards the data files. entryAt classifies what stands at a path without following links, and
 * notAFile turns that into a reason. Reading returns Missing, Read or Unreadable, each check
 * giving its own reason. Writing resolves the path, refuses links and non-files, and passes the
 * bytes to replaceFileContent. Setting aside renames the file to the first free ".bad" name.
 */
#include "store/data_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#else
#include <QDir>
#endif

namespace stepview::store {

namespace {

// What stands at path, the name itself looked at (a link is not followed).
enum class Entry { Missing, File, Link, Other };
Entry entryAt(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // Any lstat failure, not only a missing name, is reported as Missing.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return Entry::Missing;
    if (S_ISLNK(info.st_mode)) return Entry::Link;
    return S_ISREG(info.st_mode) ? Entry::File : Entry::Other;
#else
    const QFileInfo info(path);
    // Links are tested before existence because QFileInfo follows a link to judge existence, so a
    // dangling link still counts as a link.
    if (info.isSymLink() || info.isShortcut() || info.isJunction()) return Entry::Link;
    if (!info.exists()) return Entry::Missing;
    return info.isFile() ? Entry::File : Entry::Other;
#endif
}

// Why what stands at path is no file to read or replace; empty for a plain file or none.
QString notAFile(const QString& path) {
    switch (entryAt(path)) {
        case Entry::Link:
            return fileError(path, QStringLiteral("a link, which is never followed"));
        case Entry::Other:
            return fileError(path, QStringLiteral("not a regular file"));
        case Entry::Missing:
        case Entry::File:
            break;
    }
    return {};
}

// Renames from to to (the name itself, a link not followed), never over anything.
bool renameEntry(const QString& from, const QString& to) {
    // std::rename replaces an existing target on POSIX, so this check is what keeps it from
    // writing over a file.
    if (entryAt(to) != Entry::Missing) return false;
#ifdef Q_OS_UNIX
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return QDir().rename(from, to);
#endif
}

}  // namespace

DataFileRead readDataFile(const QString& windowsPath, const QString& requiredKey,
                          const QString& whatItIs) {
    DataFileRead result;
    const QString path = platform::findPath(windowsPath);
    if (entryAt(path) == Entry::Missing) return result;
    // Set before the checks, so every early return below reports Unreadable.
    result.outcome = DataFileRead::Outcome::Unreadable;
    result.error = notAFile(path);
    if (!result.error.isEmpty() || !checkLibraryFile(path, &result.error)) return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when it fails, so the device's error decides.
    if (file.error() != QFileDevice::NoError) {
        result.error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return result;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        result.error = fileError(path, QStringLiteral("not readable as JSON (%1 at byte %2)")
                                           .arg(parse.errorString())
                                           .arg(parse.offset));
        return result;
    }
    // A document that is not an object and a required key that is missing or not an object both
    // get the same reason.
    if (!document.isObject() || !document.object().value(requiredKey).isObject()) {
        result.error =
            fileError(path, QStringLiteral("not %1 (no \"%2\")").arg(whatItIs, requiredKey));
        return result;
    }
    result.outcome = DataFileRead::Outcome::Read;
    result.top = document.object();
    return result;
}

bool writeDataFile(const QString& windowsPath, const QJsonObject& top,
                   QJsonDocument::JsonFormat format, QString* error) {
    const QString path = platform::findPath(windowsPath);
    // A missing file is written where pathForWriting says; an existing one is replaced where
    // findPath found it.
    const QString target = entryAt(path) == Entry::Missing ? pathForWriting(windowsPath) : path;
    if (const QString why = notAFile(target); !why.isEmpty()) return fail(error, why);
    return replaceFileContent(target, QJsonDocument(top).toJson(format), error);
}

bool setDataFileAside(const QString& windowsPath, QString* error) {
    const QString path = platform::findPath(windowsPath);
    if (entryAt(path) == Entry::Missing) return true;
    QString target = path + QStringLiteral(".bad");
    // Counting starts at 2, so the names tried run "NAME.bad", "NAME.bad2", "NAME.bad3", skipping
    // any that are taken.
    for (int n = 2; entryAt(target) != Entry::Missing; ++n)
        target = path + QStringLiteral(".bad%1").arg(n);
    if (!renameEntry(path, target)) {
        // errno is captured right away, before building the message can change it.
        const QString reason = systemReason(errno);
        return fail(
            error,
            fileError(path, QStringLiteral("cannot set the unreadable file aside: ") + reason));
    }
    return true;
}

}  // namespace stepview::store
