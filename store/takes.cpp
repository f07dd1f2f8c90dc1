#include "store/takes.h"

#include <QDir>
#include <QFileInfo>

#include "store/file_error.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

namespace stepview::store {

namespace {

const QString kNameFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// The folder at hostPath is there and a folder of its own: a link is never followed.
bool isRealFolder(const QString& hostPath) {
    const QFileInfo info(hostPath);
    return info.isDir() && !info.isSymLink();
}

// Makes the lesson's takes folder where missing; its host path, or an empty string.
QString makeTakesFolder(const QString& code, QString* error) {
    const QString root = pathForWriting(kTakesFolder.chopped(1));
    if (!QFileInfo::exists(root) && !QDir().mkdir(root))
        return fail(error, fileError(root, QStringLiteral("cannot make the folder"))), QString();
    if (!isRealFolder(root))
        return fail(error, fileError(root, QStringLiteral("not a folder"))), QString();
    const QString folder = takesFolderOf(code);
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return fail(error, fileError(folder, QStringLiteral("cannot make the folder"))), QString();
    if (!isRealFolder(folder))
        return fail(error, fileError(folder, QStringLiteral("not a folder"))), QString();
    return folder;
}

bool isTakeName(const QString& name) {
    return !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\');
}

}  // namespace

QString takesFolderOf(const QString& code) {
    if (!isSafeCode(code)) return {};
    return pathForWriting(kTakesFolder + code);
}

bool addTake(const QString& code, const QString& sourcePath, Take* take, QString* error,
             const KeepGoing& keepGoing, const QDateTime& now) {
    if (!isSafeCode(code)) return fail(error, QStringLiteral("not a lesson code: ") + code);
    if (!QFileInfo(sourcePath).isFile() || QFileInfo(sourcePath).size() == 0)
        return fail(error, fileError(sourcePath, QStringLiteral("not a video file")));
    const QString folder = makeTakesFolder(code, error);
    if (folder.isEmpty()) return false;
    removeStaleStagedFiles(folder);

    StagedMedia staged(folder);
    if (!staged.copyFrom(sourcePath, error, keepGoing) || !staged.finish(error) ||
        !staged.sync(error))
        return false;

    LibraryLock lock;
    if (!lock.lock(error)) return false;
    const QString suffix = QFileInfo(sourcePath).suffix().toLower();
    QString name;
    for (QDateTime at = now;; at = at.addMSecs(1)) {
        name = at.toString(kNameFormat) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        if (!QFileInfo::exists(folder + u'/' + name)) break;
    }
    const QString target = folder + u'/' + name;
    if (!staged.placeAtHostPath(target, error) || !syncLibraryFolder(folder, error)) return false;
    if (take) *take = {name, target, QDateTime::fromString(name.left(19), kNameFormat)};
    return true;
}

QList<Take> listTakes(const QString& code) {
    const QString folder = takesFolderOf(code);
    QList<Take> takes;
    if (folder.isEmpty() || !isRealFolder(folder)) return takes;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        if (!isTakeName(name)) continue;
        takes.append(
            {name, folder + u'/' + name, QDateTime::fromString(name.left(19), kNameFormat)});
    }
    return takes;
}

bool removeTake(const QString& code, const QString& name, QString* error) {
    const QString folder = takesFolderOf(code);
    if (folder.isEmpty() || !isTakeName(name))
        return fail(error, QStringLiteral("not a take: ") + name);
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    QFile file(folder + u'/' + name);
    if (!file.remove())
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot delete: ") + file.errorString()));
    return syncLibraryFolder(folder, error);
}

int deleteTakesOf(const QString& code, QString* error) {
    const QString folder = takesFolderOf(code);
    if (folder.isEmpty() || !QFileInfo(folder).exists()) return 0;
    if (!isRealFolder(folder)) {
        // A link in the takes folder is taken out, never what it points to.
        if (!QFile::remove(folder)) fail(error, fileError(folder, QStringLiteral("cannot delete")));
        return 0;
    }
    const int count = int(listTakes(code).size());
    if (!QDir(folder).removeRecursively())
        fail(error, fileError(folder, QStringLiteral("cannot delete the takes folder")));
    syncLibraryFolder(QFileInfo(folder).absolutePath(), nullptr);
    return count;
}

}  // namespace stepview::store
