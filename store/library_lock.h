#pragma once

#include <QString>

// The advisory lock of the library: every writer of the index holds it, so that two writers
// (the tool and the program, or two tools) never work on the index at once. Readers take no
// lock. The lock is the file c:\cvglim\wd\wd.lock; a holder that ended without unlocking is
// detected by its process id and its lock taken over.
namespace stepview::store {

inline const QString kLockPath = QStringLiteral("c:\\cvglim\\wd\\wd.lock");

// How long a writer waits for another one to finish before it gives up.
inline constexpr int kLockWaitMs = 5000;

// A writer makes the lock file and writes its process id into it at once; a lock file that
// holds no process id (empty, or not a lock file's text) and that no program holds open and
// locked is a writer's that was stopped in between, once it is older than this.
inline constexpr int kOwnerlessLockAgeMs = 2000;

// Why the lock file at kLockPath is stale, so that the next writer takes it over: the process
// named in it has ended, or it holds no process id and no writer can still own it (see
// kOwnerlessLockAgeMs). An empty string when there is no lock file, or its writer may live.
QString staleLockReason();

class LibraryLock {
public:
    LibraryLock() = default;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    ~LibraryLock() { unlock(); }

    // Takes the lock, waiting up to waitMs while another program holds it (0: not at all).
    // Within one program the lock nests: a holder may lock again (a RecordFile inside a
    // longer operation). False, with a message naming the lock file, when it cannot be had;
    // busy() then tells whether another program holds it, so that a later try may succeed.
    bool lock(QString* error, int waitMs = kLockWaitMs);
    bool busy() const { return busy_; }
    void unlock();
    bool isLocked() const { return !hostPath_.isEmpty(); }

private:
    QString hostPath_;
    bool busy_ = false;
};

}  // namespace stepview::store
