/*
 * Keeps each lesson's takes in a folder of their own, under a root folder that is made on first
 * use. A take, whether copied from a file or recorded, is staged in that folder through
 * StagedMedia and flushed. Then, under the library lock, it gets a free name made from the time
 * and is renamed into place, and the folder is synced. Names start with a fixed-width time stamp,
 * so a reversed name sort lists the newest first, and the first 19 characters give the time back.
 * Stamps sit beside their take with ".stamps" appended, and a link is never used as a folder.
 */
#include "store/takes.h"

#include <QDir>
#include <QFileInfo>

#include "store/file_error.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

namespace stepview::store {

namespace {

// 8 digits, a dash, 6 digits, a dash and 3 digits make 19 characters, which is why name.left(19)
// is parsed back. Fixed width also makes name order match time order.
const QString kNameFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// The folder at hostPath is there and a folder of its own: a link is never followed.
bool isRealFolder(const QString& hostPath) {
    const QFileInfo info(hostPath);
    return info.isDir() && !info.isSymLink();
}

// Makes the lesson's takes folder where missing; its host path, or an empty string.
QString makeTakesFolder(const QString& code, QString* error) {
    // kTakesFolder ends in a separator, since a code is appended to it directly, so chopped(1)
    // gives the root folder itself. mkdir rather than mkpath means a missing parent above the root
    // fails.
    const QString root = pathForWriting(kTakesFolder.chopped(1));
    if (!QFileInfo::exists(root) && !QDir().mkdir(root))
        return fail(error, fileError(root, QStringLiteral("cannot make the folder"))), QString();
    // A link to a folder fails here as well, because isRealFolder refuses links.
    if (!isRealFolder(root))
        return fail(error, fileError(root, QStringLiteral("not a folder"))), QString();
    const QString folder = takesFolderOf(code);
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return fail(error, fileError(folder, QStringLiteral("cannot make the folder"))), QString();
    if (!isRealFolder(folder))
        return fail(error, fileError(folder, QStringLiteral("not a folder"))), QString();
    return folder;
}

const QString kStampsSuffix = QStringLiteral(".stamps");

// Names starting with a dot, names ending in ".stamps" and names holding either separator are
// refused. In removeTake this keeps the deleted file inside the lesson's folder.
bool isTakeName(const QString& name) {
    return !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.endsWith(kStampsSuffix);
}

// A name for a take added now with suffix, free in folder.
QString freeName(const QString& folder, const QDateTime& now, const QString& suffix) {
    QString name;
    // The name moves on a millisecond at a time until no file of that name exists. Callers hold
    // the library lock, so no other writer can take the same name between this check and the
    // rename.
    for (QDateTime at = now;; at = at.addMSecs(1)) {
        name = at.toString(kNameFormat) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        if (!QFileInfo::exists(folder + u'/' + name)) return name;
    }
}

}  // namespace

QString takesFolderOf(const QString& code) {
    // An empty result stands for a code that isSafeCode refuses; every caller here treats it as no
    // folder.
    if (!isSafeCode(code)) return {};
    return pathForWriting(kTakesFolder + code);
}

bool addTake(const QString& code, const QString& sourcePath, Take* take, QString* error,
             const KeepGoing& keepGoing, const QDateTime& now) {
    if (!isSafeCode(code)) return fail(error, QStringLiteral("not a lesson code: ") + code);
    // A missing or empty source fails before any folder is made.
    if (!QFileInfo(sourcePath).isFile() || QFileInfo(sourcePath).size() == 0)
        return fail(error, fileError(sourcePath, QStringLiteral("not a video file")));
    const QString folder = makeTakesFolder(code, error);
    if (folder.isEmpty()) return false;
    removeStaleStagedFiles(folder);

    // The copy, the finish and the flush happen before the lock is taken, so a long copy does not
    // keep other writers waiting.
    StagedMedia staged(folder);
    if (!staged.copyFrom(sourcePath, error, keepGoing) || !staged.finish(error) ||
        !staged.sync(error))
        return false;

    LibraryLock lock;
    if (!lock.lock(error)) return false;
    // The name is picked only once the lock is held.
    const QString name = freeName(folder, now, QFileInfo(sourcePath).suffix().toLower());
    const QString target = folder + u'/' + name;
    if (!staged.placeAtHostPath(target, error) || !syncLibraryFolder(folder, error)) return false;
    // added is parsed from the name, not taken from now: after a clash it is a millisecond or more
    // later.
    if (take) *take = {name, target, QDateTime::fromString(name.left(19), kNameFormat)};
    return true;
}

QList<Take> listTakes(const QString& code) {
    const QString folder = takesFolderOf(code);
    QList<Take> takes;
    if (folder.isEmpty() || !isRealFolder(folder)) return takes;
    // Only files, sorted by name in reverse. A file whose name does not start with the stamp is
    // still listed, with an invalid time.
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
    // A refused code and a bad name give the same message.
    if (folder.isEmpty() || !isTakeName(name))
        return fail(error, QStringLiteral("not a take: ") + name);
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    QFile file(folder + u'/' + name);
    if (!file.remove())
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot delete: ") + file.errorString()));
    // A take with no stamps has no such file, so the result of this removal is not checked.
    QFile::remove(file.fileName() + kStampsSuffix);
    return syncLibraryFolder(folder, error);
}

QString stampsOf(const Take& take) {
    const QString path = take.hostPath + kStampsSuffix;
    const QFileInfo info(path);
    // A stamps file that is a link is treated as no stamps.
    return info.isFile() && !info.isSymLink() ? path : QString();
}

RecordedTake::RecordedTake(const QString& code) : code_(code) {}

// A recording that was never placed has its temporary files deleted here.
RecordedTake::~RecordedTake() {
    discard();
}

bool RecordedTake::create(QString* error) {
    // Any earlier recording is dropped first, so calling create twice starts afresh.
    discard();
    if (!isSafeCode(code_)) return fail(error, QStringLiteral("not a lesson code: ") + code_);
    folder_ = makeTakesFolder(code_, error);
    if (folder_.isEmpty()) return false;
    removeStaleStagedFiles(folder_);
    video_ = std::make_unique<StagedMedia>(folder_);
    stamps_ = std::make_unique<StagedMedia>(folder_);
    // If the stamps file cannot be made after the video file was, discard deletes the video file
    // too.
    if (!video_->create(error) || !stamps_->create(error)) {
        discard();
        return false;
    }
    return true;
}

QString RecordedTake::videoPath() const {
    return video_ ? video_->hostPath() : QString();
}

QString RecordedTake::stampsPath() const {
    return stamps_ ? stamps_->hostPath() : QString();
}

bool RecordedTake::place(Take* take, QString* error, const QDateTime& now) {
    if (!video_ || !stamps_) return fail(error, QStringLiteral("no take being recorded"));
    // The size is checked before anything is finished or flushed.
    if (QFileInfo(videoPath()).size() == 0)
        return fail(error, fileError(videoPath(), QStringLiteral("nothing was recorded")));
    if (!video_->finish(error) || !stamps_->finish(error) ||
        !StagedMedia::syncAll({video_.get(), stamps_.get()}, error))
        return false;
    LibraryLock lock;
    if (!lock.lock(error)) return false;
    const QString name = freeName(folder_, now, QStringLiteral("webm"));
    const QString target = folder_ + u'/' + name;
    // The stamps go first, so by the time the video appears under its name, which is what
    // listTakes shows, its stamps are already beside it.
    if (!stamps_->placeAtHostPath(target + kStampsSuffix, error) ||
        !video_->placeAtHostPath(target, error) || !syncLibraryFolder(folder_, error))
        return false;
    if (take) *take = {name, target, QDateTime::fromString(name.left(19), kNameFormat)};
    // Both handles are reset, so videoPath() then gives an empty string and a second place() fails
    // with no take being recorded.
    discard();
    return true;
}

void RecordedTake::discard() {
    if (video_) video_->discard();
    if (stamps_) stamps_->discard();
    video_.reset();
    stamps_.reset();
}

int deleteTakesOf(const QString& code, QString* error) {
    const QString folder = takesFolderOf(code);
    // A refused code or a missing folder counts zero takes and sets no error.
    if (folder.isEmpty() || !QFileInfo(folder).exists()) return 0;
    if (!isRealFolder(folder)) {
        // A link in the takes folder is taken out, never what it points to.
        if (!QFile::remove(folder)) fail(error, fileError(folder, QStringLiteral("cannot delete")));
        return 0;
    }
    // Counted before deletion. Only take names count, so stamps and staged files do not.
    const int count = int(listTakes(code).size());
    if (!QDir(folder).removeRecursively())
        fail(error, fileError(folder, QStringLiteral("cannot delete the takes folder")));
    // The parent folder is synced so the removal lasts; a failure of the sync is not reported.
    syncLibraryFolder(QFileInfo(folder).absolutePath(), nullptr);
    return count;
}

}  // namespace stepview::store
