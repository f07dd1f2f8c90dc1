#include "store/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace stepview::store {

namespace {

// Flushes a folder, so that a name just renamed into it survives a power cut. A file
// system that cannot flush a folder is no error.
bool syncFolder(const QString& folder, QString* error) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!synced) return fail(error, fileError(folder, QStringLiteral("cannot flush: ") + reason));
#else
    Q_UNUSED(folder);
    Q_UNUSED(error);
#endif
    return true;
}

// Whether two paths name one file on this file system: on one that ignores letter case,
// "B-2.jpg" and "b-2.jpg" do. Both must exist; a link is compared as itself.
bool sameFile(const QString& a, const QString& b) {
#ifdef Q_OS_UNIX
    struct stat first {};
    struct stat second {};
    if (::lstat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::lstat(QFile::encodeName(b).constData(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    return QFileInfo::exists(a) && QFileInfo::exists(b) && a.compare(b, Qt::CaseInsensitive) == 0;
#endif
}

}  // namespace

bool checkLibraryFile(const QString& hostPath, QString* error) {
    const QFileInfo info(hostPath);
    if (!info.exists()) return true;
    if (!info.isFile()) {
        return fail(error, fileError(hostPath, QStringLiteral("not a regular file")));
    }
    if (info.size() > kMaxLibraryFileBytes) {
        return fail(error, fileError(hostPath, QStringLiteral("%1 bytes, larger than any file of "
                                                              "the library can be (%2 MB)")
                                                   .arg(info.size())
                                                   .arg(kMaxLibraryFileBytes / (1024 * 1024))));
    }
    return true;
}

bool checkMediaFile(const QString& hostPath, qint64 maxBytes, QString* error) {
    const QFileInfo info(hostPath);
    if (!info.exists()) return true;
    if (!info.isFile()) {
        return fail(error, fileError(hostPath, QStringLiteral("not a regular file")));
    }
    if (info.size() > maxBytes) {
        return fail(error, fileError(hostPath, QStringLiteral("%1 bytes, larger than a lesson's "
                                                              "picture can be (%2 MB)")
                                                   .arg(info.size())
                                                   .arg(maxBytes / (1024 * 1024))));
    }
    return true;
}

bool writeWhole(QFileDevice& file, const QByteArray& bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) return false;
        written += step;
    }
    return true;
}

bool replaceFileContent(const QString& hostPath, const QByteArray& content, QString* error,
                        const BeforeCommit& beforeCommit) {
    if (!QFileInfo(hostPath).dir().exists()) {
        return fail(error,
                    fileError(hostPath, QStringLiteral("cannot write: the folder does not exist")));
    }
    // QSaveFile writes a temporary file beside the target, syncs it to disk on commit and
    // renames it over the target. Without a temporary file there is no safe replacement, so
    // the direct-write fallback stays off.
    QSaveFile file(hostPath);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error, fileError(hostPath, QStringLiteral("cannot write: ") +
                                                   plainReason(file.errorString())));
    }
    if (!writeWhole(file, content)) {
        const QString reason = plainReason(file.errorString());
        file.cancelWriting();
        return fail(error, fileError(hostPath, QStringLiteral("cannot write: ") + reason));
    }
    if (!file.flush()) {
        const QString reason = plainReason(file.errorString());
        file.cancelWriting();
        return fail(error, fileError(hostPath, QStringLiteral("cannot write: ") + reason));
    }
    if (beforeCommit && !beforeCommit()) {
        file.cancelWriting();
        return fail(error,
                    fileError(hostPath, QStringLiteral("replacement interrupted; file unchanged")));
    }
    if (!file.commit()) {
        return fail(error, fileError(hostPath, QStringLiteral("cannot replace: ") +
                                                   plainReason(file.errorString())));
    }
    return syncFolder(QFileInfo(QFileInfo(hostPath).canonicalFilePath()).absolutePath(), error);
}

bool copyFileReplacing(const QString& fromWindowsPath, const QString& toWindowsPath, QString* error,
                       const BeforeCommit& beforeCommit) {
    QFile from(platform::findPath(fromWindowsPath));
    if (!checkLibraryFile(from.fileName(), error)) return false;
    if (!from.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(from.fileName(),
                                     QStringLiteral("cannot copy: ") + from.errorString()));
    }
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    const QByteArray content = from.readAll();
    if (from.error() != QFileDevice::NoError) {
        return fail(error, fileError(from.fileName(),
                                     QStringLiteral("cannot read: ") + from.errorString()));
    }
    from.close();
    return replaceFileContent(pathForWriting(toWindowsPath), content, error, beforeCommit);
}

void deleteExportFile() {
    QFile::remove(platform::findPath(kExportPath));
}

QStringList deleteMediaOf(const QString& trimmedCode, const QStringList& keepCodes,
                          QStringList* failures) {
    if (!isSafeCode(trimmedCode)) return {};
    const QDir folder(platform::findPath(kMediaFolder));
    const QString prefix = trimmedCode + u'.';
    // A file is another lesson's when its name is that lesson's code and an extension. One
    // named exactly as the deleted lesson's goes, unless the file system gives the other
    // lesson's own name to this very file ("b-2.jpg" is "B-2.jpg" where letter case is
    // ignored).
    const auto kept = [&](const QString& name) {
        for (const QString& code : keepCodes) {
            if (!name.startsWith(code + u'.', Qt::CaseInsensitive)) continue;
            if (!name.startsWith(prefix) ||
                sameFile(folder.filePath(name), folder.filePath(code + name.mid(code.size())))) {
                return true;
            }
        }
        return false;
    };
    QStringList deleted;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || kept(name)) continue;
        QFile file(folder.filePath(name));
        if (file.remove()) {
            deleted << file.fileName();
        } else if (failures) {
            *failures << fileError(file.fileName(),
                                   QStringLiteral("cannot delete: ") + file.errorString());
        }
    }
    return deleted;
}

}  // namespace stepview::store
