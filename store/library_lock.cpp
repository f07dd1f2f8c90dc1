#include "store/library_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSysInfo>
#include <QThread>
#include <map>
#include <memory>

#include "store/file_error.h"
#include "store/host_path.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#endif

namespace stepview::store {

namespace {

struct HeldLock {
    std::unique_ptr<QLockFile> file;
    int holders = 0;
};

// The locks this program holds, by the host path of their lock file.
QMutex heldMutex;
std::map<QString, HeldLock>& held() {
    static std::map<QString, HeldLock> locks;
    return locks;
}

QString lockFailure(const QLockFile& file, int reason) {
    switch (file.error()) {
        case QLockFile::LockFailedError:
            return QStringLiteral(
                "the library is in use by another program (another stepview-library or "
                "the viewer is writing the index); try again when it has finished");
        case QLockFile::PermissionError:
            return QStringLiteral("cannot lock the library: permission denied");
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
    }
    // Making the lock file or writing the process id into it failed: the system says why.
    if (reason != 0 && reason != EEXIST) {
        return QStringLiteral("cannot lock the library: ") + systemReason(reason);
    }
    return QStringLiteral("cannot lock the library");
}

#ifdef Q_OS_UNIX

// An open lock file, given up when it goes.
class OpenLock {
public:
    explicit OpenLock(const QString& hostPath)
        : fd_(::open(QFile::encodeName(hostPath).constData(),
                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {}
    ~OpenLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The process id a lock file names, or 0 when its first line is none. A writer writes the
// id, its program's name and the host's name, a line each.
struct Owner {
    qint64 pid = 0;
    QString host;
};
Owner ownerIn(int fd) {
    char text[512];
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
    if (got <= 0) return {};
    const QList<QByteArray> lines = QByteArray(text, got).split('\n');
    Owner owner;
    bool ok = false;
    owner.pid = lines.value(0).toLongLong(&ok);
    if (!ok || owner.pid <= 0 || lines.size() < 2) return {};
    owner.host = QString::fromUtf8(lines.value(2));
    return owner;
}

// Why the open lock file is stale, or an empty string while its writer may live.
QString staleReasonOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const Owner owner = ownerIn(fd);
    if (owner.pid > 0) {
        // Another host's process cannot be looked at.
        if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName()) return {};
        if (::kill(pid_t(owner.pid), 0) == -1 && errno == ESRCH) {
            return QStringLiteral("left by process %1, which has ended").arg(owner.pid);
        }
        return {};
    }
    // No process id: a living writer is either about to write it (the file is new) or holds
    // the file locked.
    const qint64 ageMs = (qint64(std::time(nullptr)) - qint64(info.st_mtime)) * 1000;
    if (qAbs(ageMs) < kOwnerlessLockAgeMs) return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return {};
    ::flock(fd, LOCK_UN);
    return info.st_size == 0
               ? QStringLiteral(
                     "empty: left by a writer that was stopped before it wrote its "
                     "process id")
               : QStringLiteral("holds no process id: left by a writer that was stopped");
}

// Removes a lock file that holds no process id and that no writer can still own. Two
// writers that both find it so must not both remove it (the second could remove the first
// one's new lock): the removal is made under a lock of its own, the same one the stale-lock
// removal of other running copies takes, and the file is looked at again under it.
bool takeOverOwnerless(const QString& hostPath) {
    QLockFile removal(hostPath + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) return false;
    const OpenLock open(hostPath);
    if (open.fd() < 0) return errno == ENOENT;
    if (ownerIn(open.fd()).pid > 0 || staleReasonOf(open.fd()).isEmpty()) return false;
    // Held locked while it is removed: the name must still be this very file.
    if (::flock(open.fd(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat opened {};
    struct stat named {};
    if (::fstat(open.fd(), &opened) != 0 ||
        ::lstat(QFile::encodeName(hostPath).constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        return false;
    }
    return ::unlink(QFile::encodeName(hostPath).constData()) == 0;
}

#endif

}  // namespace

QString staleLockReason() {
#ifdef Q_OS_UNIX
    const OpenLock open(pathForWriting(kLockPath));
    if (open.fd() < 0) return {};
    return staleReasonOf(open.fd());
#else
    return {};
#endif
}

bool LibraryLock::lock(QString* error, int waitMs) {
    busy_ = false;
    if (isLocked()) return true;
    const QString path = pathForWriting(kLockPath);
    if (!QFileInfo(path).dir().exists()) {
        return fail(error,
                    fileError(path, QStringLiteral("cannot lock: the folder does not exist")));
    }
    QMutexLocker guard(&heldMutex);
    HeldLock& entry = held()[path];
    if (entry.holders == 0) {
        auto file = std::make_unique<QLockFile>(path);
        // A lock is taken over only when its holder is gone, never for its age: copying a
        // large video may take long.
        file->setStaleLockTime(0);
        const QDeadlineTimer deadline(qMax(0, waitMs));
        for (;;) {
            errno = 0;
            // A lock whose process has ended is taken over by tryLock itself.
            if (file->tryLock(0)) break;
            const int reason = errno;
            bool takenOver = false;
#ifdef Q_OS_UNIX
            if (file->error() == QLockFile::LockFailedError) takenOver = takeOverOwnerless(path);
#endif
            if (takenOver) continue;
            if (file->error() != QLockFile::LockFailedError || deadline.hasExpired()) {
                const QString failure = lockFailure(*file, reason);
                busy_ = file->error() == QLockFile::LockFailedError;
                held().erase(path);
                return fail(error, fileError(path, failure));
            }
            // Waits without holding a core, a little longer each time as tryLock does.
            QThread::msleep(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime())));
        }
        entry.file = std::move(file);
    }
    ++entry.holders;
    hostPath_ = path;
    return true;
}

void LibraryLock::unlock() {
    if (!isLocked()) return;
    QMutexLocker guard(&heldMutex);
    auto found = held().find(hostPath_);
    if (found != held().end() && --found->second.holders == 0) held().erase(found);
    hostPath_.clear();
}

}  // namespace stepview::store
