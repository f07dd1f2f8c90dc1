#include "store/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/host_path.h"
#include "store/library_paths.h"

namespace stepview::store {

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
        return fail(error,
                    fileError(hostPath, QStringLiteral("cannot write: ") + file.errorString()));
    }
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, fileError(hostPath, QStringLiteral("cannot write: ") + reason));
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, fileError(hostPath, QStringLiteral("cannot write: ") + reason));
    }
    if (beforeCommit && !beforeCommit()) {
        file.cancelWriting();
        return fail(error,
                    fileError(hostPath, QStringLiteral("replacement interrupted; file unchanged")));
    }
    if (!file.commit()) {
        return fail(error,
                    fileError(hostPath, QStringLiteral("cannot replace: ") + file.errorString()));
    }
    return true;
}

bool copyFileReplacing(const QString& fromWindowsPath, const QString& toWindowsPath, QString* error,
                       const BeforeCommit& beforeCommit) {
    QFile from(platform::findPath(fromWindowsPath));
    if (!from.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(from.fileName(),
                                     QStringLiteral("cannot copy: ") + from.errorString()));
    }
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
    const auto kept = [&keepCodes](const QString& name) {
        for (const QString& code : keepCodes) {
            if (name.startsWith(code + u'.', Qt::CaseInsensitive)) return true;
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
