/*
 * Reads, sets aside and replaces the program's JSON files. entryAt classifies what stands at a
 * path without following a link, and notAFile turns a link or a non-regular entry into an error.
 * readJsonFile runs these checks and checkLibraryFile before it reads and parses anything.
 * readJsonFileForChange joins readJsonFile and setJsonFileAside, so a garbled file is renamed
 * before a change starts from an empty object. writeJsonFile chooses the host name and hands the
 * bytes to replaceFileContent.
 */
#include "store/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/host_path.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#endif

namespace stepview::store {

namespace {

// What stands at path, the name itself looked at (a link is not followed).
enum class Entry { Missing, File, Link, Other };
// lstat looks at the name itself, so a link to a regular file reports Link, not File. Any lstat
// failure, not only a missing name, reads as Missing.
Entry entryAt(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return Entry::Missing;
    if (S_ISLNK(info.st_mode)) return Entry::Link;
    return S_ISREG(info.st_mode) ? Entry::File : Entry::Other;
#else
    const QFileInfo info(path);
    // The link test comes before exists(): exists() follows a link, so a dangling link would
    // otherwise read as Missing.
    if (info.isSymLink() || info.isShortcut() || info.isJunction()) return Entry::Link;
    if (!info.exists()) return Entry::Missing;
    return info.isFile() ? Entry::File : Entry::Other;
#endif
}

// Empty for Missing as well as File: a missing file is no error here, since a writer may create
// it.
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

}  // namespace

JsonFileRead readJsonFile(const QString& windowsPath, const QString& topKey, const QString& what) {
    JsonFileRead result;
    const QString path = platform::findPath(windowsPath);
    // A missing file is no error: the outcome stays Missing and top stays an empty object.
    if (entryAt(path) == Entry::Missing) return result;
    // Every early return from here on reports Unreadable; only the end sets Read.
    result.outcome = JsonFileRead::Outcome::Unreadable;
    result.error = notAFile(path);
    if (!result.error.isEmpty() || !checkLibraryFile(path, &result.error)) return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() gives no failure of its own, so error() is what tells a cut-short read from a
    // complete one.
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
    // For a document that is not an object, object() is empty and value() gives Undefined, so a
    // top-level array also fails the check below.
    const QJsonValue top = document.object().value(topKey);
    if (!document.isObject() || !(top.isObject() || top.isArray())) {
        result.error = fileError(path, QStringLiteral("not a %1 (no \"%2\")").arg(what, topKey));
        return result;
    }
    result.outcome = JsonFileRead::Outcome::Read;
    result.top = document.object();
    return result;
}

bool setJsonFileAside(const QString& windowsPath, QString* error) {
    const QString path = platform::findPath(windowsPath);
    if (entryAt(path) == Entry::Missing) return true;
    QString target = path + QStringLiteral(".bad");
    // Tries NAME.bad, then NAME.bad2, NAME.bad3 and so on, until nothing, not even a link, stands
    // at the name.
    for (int n = 2; entryAt(target) != Entry::Missing; ++n)
        target = path + QStringLiteral(".bad%1").arg(n);
#ifdef Q_OS_UNIX
    const bool renamed = std::rename(QFile::encodeName(path).constData(),
                                     QFile::encodeName(target).constData()) == 0;
#else
    const bool renamed = QDir().rename(path, target);
#endif
    if (!renamed) {
        return fail(error,
                    fileError(path, QStringLiteral("cannot set the unreadable file aside: ") +
                                        systemReason(errno)));
    }
    return true;
}

bool writeJsonFile(const QString& windowsPath, const QJsonObject& top, QString* error,
                   const BeforeCommit& beforeCommit, QJsonDocument::JsonFormat format) {
    const QString path = platform::findPath(windowsPath);
    // An existing entry keeps the name that was found. Only a missing one goes through
    // pathForWriting, which keeps the letter case given for a new file's name.
    const QString target = entryAt(path) == Entry::Missing ? pathForWriting(windowsPath) : path;
    // A link or folder at the target fails here instead of being replaced.
    if (const QString why = notAFile(target); !why.isEmpty()) return fail(error, why);
    return replaceFileContent(target, QJsonDocument(top).toJson(format), error, beforeCommit);
}

bool readJsonFileForChange(const QString& windowsPath, const QString& topKey, const QString& what,
                           QJsonObject* top, QString* error) {
    const JsonFileRead read = readJsonFile(windowsPath, topKey, what);
    // A Missing outcome falls through with the default empty object. Only an Unreadable file is
    // renamed first.
    if (read.outcome == JsonFileRead::Outcome::Unreadable) {
        if (!setJsonFileAside(windowsPath, error)) return false;
        *top = {};
        return true;
    }
    *top = read.top;
    return true;
}

}  // namespace stepview::store
