#include "store/library_lock.h"

#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <map>
#include <memory>

#include "store/file_error.h"
#include "store/host_path.h"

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

QString lockFailure(const QLockFile& file) {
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
    return QStringLiteral("cannot lock the library");
}

}  // namespace

bool LibraryLock::lock(QString* error) {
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
        if (!file->tryLock(kLockWaitMs)) {
            const QString reason = lockFailure(*file);
            held().erase(path);
            return fail(error, fileError(path, reason));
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
