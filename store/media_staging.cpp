/*
 * Takes media files into the media folder in steps that must come in this order. First create() or
 * copyFrom() writes a temporary ".stage-<pid>-XXXXXX" file. finish() hands the buffered content to
 * the system, and sync() or syncAll() waits for the disk and closes the file. placeAs() renames
 * the file onto the lesson's name, and syncMediaFolder() then flushes the folder. discard(), also
 * run by the destructor, deletes whatever temporary file is still held. Recovery works from what
 * is left on disk: the process id in a stage name marks orphans for removeStaleStagedMedia(). The
 * wd.adding note lists the codes being placed, so undoInterruptedPlacing() can delete media that
 * the index never came to list.
 */
#include "store/media_staging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_paths.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace stepview::store {

namespace {

const QString kPlacingNote = QStringLiteral("c:\\cvglim\\wd\\wd.adding");
// Copies move a mebibyte at a time, so a large video never sits whole in memory and keepGoing is
// asked between pieces.
constexpr qint64 kCopyPiece = 1024 * 1024;
// More than the note of the largest batch of lessons (a line of at most 13 bytes per lesson)
// can hold.
constexpr qint64 kMaxNoteBytes = 64 * 1024;

const QRegularExpression& stagedPattern() {
    // Group 1 captures the process id that create() puts in the name; the six characters are what
    // QTemporaryFile puts for XXXXXX.
    static const QRegularExpression pattern(QStringLiteral("^\\.stage-(\\d+)-[A-Za-z0-9]{6}$"));
    return pattern;
}

qint64 ownProcessId() {
    return QCoreApplication::instance() ? QCoreApplication::applicationPid()
#ifdef Q_OS_UNIX
                                        : qint64(::getpid());
#else
                                        : 0;
#endif
}

bool processIsGone(qint64 pid) {
#ifdef Q_OS_UNIX
    // An id of 0 or below, or this process's own id, is never judged gone. Off Unix no writer is
    // ever judged gone, so stage files stay.
    if (pid <= 0 || pid == ownProcessId()) return false;
    // Signal 0 only tests for the process; ESRCH alone proves it ended, while EPERM means it lives
    // under another user.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// Flushes a folder, so that a name just renamed into it or out of it survives a power cut. A
// file system that cannot flush a folder is no error.
bool syncFolder(const QString& folder, QString* error) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened counts as flushed.
    if (fd < 0) return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    // Taken before close(), which may set errno afresh; it is only used when the flush failed.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!synced) return fail(error, fileError(folder, QStringLiteral("cannot flush: ") + reason));
#else
    Q_UNUSED(folder);
    Q_UNUSED(error);
#endif
    return true;
}

QString mediaFolderHost() {
    QString folder = platform::findPath(kMediaFolder);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

}  // namespace

StagedMedia::StagedMedia() = default;

StagedMedia::~StagedMedia() {
    discard();
}

bool StagedMedia::create(QString* error) {
    // Any earlier temporary file of this object is deleted first, so one object holds at most one.
    discard();
    const QString folder = mediaFolderHost();
    if (!QFileInfo(folder).isDir()) {
        return fail(error, fileError(folder, QStringLiteral("the media folder does not exist")));
    }
    auto file = std::make_unique<QTemporaryFile>(
        folder + QStringLiteral("/.stage-%1-XXXXXX").arg(ownProcessId()));
    // The file must outlive the QTemporaryFile object's own clean-up: placeAt() renames it, and
    // discard() removes it by path.
    file->setAutoRemove(false);
    if (!file->open()) {
        return fail(error, fileError(folder, QStringLiteral("cannot write a temporary file: ") +
                                                 file->errorString()));
    }
    hostPath_ = file->fileName();
    // QTemporaryFile creates its file readable by the owner alone; these rights let other programs
    // read the media once it is in place.
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    file_ = std::move(file);
    return true;
}

QFile& StagedMedia::file() {
    return *file_;
}

bool StagedMedia::copyFrom(const QString& source, QString* error, const KeepGoing& keepGoing,
                           CopyFault* fault) {
    const auto failed = [&](CopyFault why, const QString& message) {
        if (fault) *fault = why;
        return fail(error, message);
    };
    if (fault) *fault = CopyFault::None;
    QFile from(source);
    if (!QFileInfo(source).isFile()) {
        return failed(CopyFault::Source, fileError(source, QStringLiteral("not a plain file")));
    }
    // The source is opened before create(), so an unreadable source leaves no temporary file
    // behind.
    if (!from.open(QIODevice::ReadOnly)) {
        return failed(CopyFault::Source,
                      fileError(source, QStringLiteral("cannot read: ") + from.errorString()));
    }
    if (!create(error)) {
        // Failing to create the temporary file is the media folder's fault, and create() has
        // written the message.
        if (fault) *fault = CopyFault::Library;
        return false;
    }
    QByteArray piece;
    for (;;) {
        if (keepGoing && !keepGoing()) {
            discard();
            return failed(CopyFault::Stopped, fileError(source, QStringLiteral("copy stopped")));
        }
        piece = from.read(kCopyPiece);
        // Checked before the empty test: a failed read also yields an empty piece, which would
        // otherwise end the loop as a complete copy.
        if (from.error() != QFileDevice::NoError) {
            const QString reason = from.errorString();
            discard();
            return failed(CopyFault::Source,
                          fileError(source, QStringLiteral("cannot read: ") + reason));
        }
        // End of file: the temporary file stays open, and finish() must follow.
        if (piece.isEmpty()) break;
        // Cleared so that a nonzero errno after the write was set by that write.
        errno = 0;
        if (!writeWhole(*file_, piece)) {
            // The media folder is at fault (a full disk), never the file read. The system's
            // reason where it gave one: a buffered write may leave the file's own unset.
            const QString reason =
                errno != 0 ? systemReason(errno) : plainReason(file_->errorString());
            discard();
            return failed(CopyFault::Library,
                          fileError(mediaFolderHost(), QStringLiteral("cannot write: ") + reason));
        }
    }
    return true;
}

bool StagedMedia::finish(QString* error) {
    if (!file_ || !file_->isOpen()) return fail(error, QStringLiteral("no temporary media file"));
    errno = 0;
    // Hands Qt's buffer to the system; a failed flush deletes the temporary file.
    if (!file_->flush()) {
        const QString reason = errno != 0 ? systemReason(errno) : plainReason(file_->errorString());
        const QString folder = mediaFolderHost();
        discard();
        return fail(error, fileError(folder, QStringLiteral("cannot write: ") + reason));
    }
#ifdef Q_OS_LINUX
    // The disk starts on the content now, so that sync() of a batch of files mostly waits
    // for what is under way. Only a hint: sync() makes sure.
    ::sync_file_range(file_->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

int StagedMedia::flushToDisk() {
#ifdef Q_OS_UNIX
    if (::fsync(file_->handle()) != 0) return errno;
#endif
    return 0;
}

bool StagedMedia::closeFlushed(int failure, QString* error) {
    file_->close();
    if (failure != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(failure));
        const QString folder = mediaFolderHost();
        discard();
        return fail(error, fileError(folder, QStringLiteral("cannot write: ") + reason));
    }
    return true;
}

bool StagedMedia::sync(QString* error) {
    if (hostPath_.isEmpty()) return fail(error, QStringLiteral("no temporary media file"));
    // A file that an earlier sync() already closed passes; only an object with no temporary file
    // (never created, placed or discarded) fails.
    if (!file_ || !file_->isOpen()) return true;
    return closeFlushed(flushToDisk(), error);
}

bool StagedMedia::syncAll(const QList<StagedMedia*>& files, QString* error) {
    QList<StagedMedia*> open;
    for (StagedMedia* file : files) {
        // Every file is checked before any flush starts, so one missing file fails the batch with
        // nothing flushed.
        if (file->hostPath_.isEmpty())
            return fail(error, QStringLiteral("no temporary media file"));
        if (file->file_ && file->file_->isOpen()) open << file;
    }
    // A file system commits flushes that wait together in one go; one after another, each
    // waits for a commit of its own. The threads do nothing but wait on the disk.
    constexpr qsizetype kFlushers = 8;
    // Each slot is written by the one thread that drew its index from next, so no other guard is
    // needed.
    std::vector<int> failures(size_t(open.size()), 0);
    std::atomic<qsizetype> next{0};
    const auto flushSome = [&] {
        for (qsizetype at = next++; at < open.size(); at = next++)
            failures[size_t(at)] = open[at]->flushToDisk();
    };
    {
        std::vector<std::jthread> flushers;
        try {
            // Counting starts at 1 because this thread is the last flusher. For example, 3 open
            // files start 2 threads, and 20 files start 7, the 8 sharing the 20.
            for (qsizetype n = 1; n < qMin(kFlushers, open.size()); ++n)
                flushers.emplace_back(flushSome);
        } catch (const std::system_error&) {
            // No thread to be had: the files left are flushed here, one after another.
        }
        // The jthreads join as the block ends, so every failure number is written before the loop
        // below reads it.
        flushSome();
    }
    bool ok = true;
    for (qsizetype at = 0; at < open.size(); ++at)
        ok = open[at]->closeFlushed(failures[size_t(at)], ok ? error : nullptr) && ok;
    return ok;
}

MediaFolderNames::MediaFolderNames() : folder_(mediaFolderHost()) {
    // Read as a name is looked for one by one, in the same order.
    const QStringList entries = QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        names_.insert(entry);
        const QString folded = entry.toCaseFolded();
        if (!byFolded_.contains(folded)) byFolded_.insert(folded, entry);
    }
}

QString MediaFolderNames::pathForWriting(const QString& windowsPath) const {
    const QString name = windowsPath.mid(kMediaFolder.size());
    // A path outside the media folder, or one naming anything but a plain name in it, goes to the
    // general store::pathForWriting(). The prefix test ignores case.
    if (!windowsPath.startsWith(kMediaFolder, Qt::CaseInsensitive) || name.isEmpty() ||
        name.contains(u'\\') || name.contains(u'/') || name == u"." || name == u"..") {
        return store::pathForWriting(windowsPath);
    }
    if (names_.contains(name)) return folder_ + u'/' + name;
    // No exact match: an existing name differing in case, else the name as given, for a new file.
    return folder_ + u'/' + byFolded_.value(name.toCaseFolded(), name);
}

bool StagedMedia::placeAs(const QString& windowsPath, QString* error) {
    return placeAt(pathForWriting(windowsPath), error);
}

bool StagedMedia::placeAs(const QString& windowsPath, const MediaFolderNames& names,
                          QString* error) {
    return placeAt(names.pathForWriting(windowsPath), error);
}

bool StagedMedia::placeAt(const QString& target, QString* error) {
    if (hostPath_.isEmpty() || target.isEmpty()) {
        return fail(error, fileError(target, QStringLiteral("nothing to put in place")));
    }
    // The temporary file is renamed only once closed.
    if (file_ && file_->isOpen()) file_->close();
#ifdef Q_OS_UNIX
    // rename() replaces the target in one step, as no copy could.
    if (std::rename(QFile::encodeName(hostPath_).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(error, fileError(target, QStringLiteral("cannot put in place: ") + reason));
    }
#else
    // QFile::rename() does not overwrite an existing file, so the target is removed first. Between
    // the two steps, no file stands at the target path.
    QFile::remove(target);
    if (!QFile::rename(hostPath_, target)) {
        return fail(error, fileError(target, QStringLiteral("cannot put in place")));
    }
#endif
    // Cleared so that discard(), from the destructor, cannot delete the placed file.
    hostPath_.clear();
    file_.reset();
    return true;
}

void StagedMedia::discard() {
    if (file_) file_->close();
    file_.reset();
    if (!hostPath_.isEmpty()) QFile::remove(hostPath_);
    hostPath_.clear();
}

bool syncMediaFolder(QString* error) {
    return syncFolder(mediaFolderHost(), error);
}

bool isStagedMediaName(const QString& name) {
    return stagedPattern().match(name).hasMatch();
}

QStringList removeStaleStagedMedia() {
    const QDir folder(mediaFolderHost());
    QStringList removed;
    const QStringList names =
        folder.entryList({QStringLiteral(".stage-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = stagedPattern().match(name);
        // Only files whose writer is shown to have ended are removed; this process's own files and
        // a live writer's are kept.
        if (!match.hasMatch() || !processIsGone(match.captured(1).toLongLong())) continue;
        if (QFile::remove(folder.filePath(name))) removed << folder.filePath(name);
    }
    return removed;
}

bool notePlacing(const QStringList& codes, QString* error) {
    QByteArray lines;
    for (const QString& code : codes) lines += code.toLatin1() + '\n';
    return replaceFileContent(pathForWriting(kPlacingNote), lines, error);
}

void donePlacing() {
    const QString note = platform::findPath(kPlacingNote);
    // The folder is flushed only when a note was removed, so that the removal survives a power
    // cut.
    if (QFile::remove(note)) syncFolder(QFileInfo(note).absolutePath(), nullptr);
}

bool placingWasInterrupted() {
    return QFileInfo::exists(platform::findPath(kPlacingNote));
}

QStringList undoInterruptedPlacing(const std::function<bool(const QString& code)>& listed) {
    QStringList removed;
    QFile note(platform::findPath(kPlacingNote));
    // With no note, or one that cannot be read, nothing is removed and the note stays.
    if (!QFileInfo(note.fileName()).isFile() || !note.open(QIODevice::ReadOnly)) return removed;
    // At most kMaxNoteBytes are read; anything beyond is ignored.
    const QList<QByteArray> lines = note.read(kMaxNoteBytes).split('\n');
    note.close();
    for (const QByteArray& line : lines) {
        const QString code = QString::fromLatin1(line).trimmed();
        // Skips codes that are unsafe in a note that may be garbled, and codes the index lists,
        // whose media are now live.
        if (code.isEmpty() || !isSafeCode(code) || listed(code)) continue;
        for (const QString& extension : {QStringLiteral(".jpg"), QStringLiteral(".mpg")}) {
            const QString path = platform::findPath(mediaPath(code, extension));
            if (QFile::remove(path)) removed << path;
        }
    }
    // The note goes once the unlisted codes are handled, even if a removal failed.
    donePlacing();
    return removed;
}

}  // namespace stepview::store
