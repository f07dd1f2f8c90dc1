// A process that rewrites the library under STEPVIEW_DRIVE_C, for the tests that kill it:
//   store_library_child STOP sort
//   store_library_child STOP delete CODE
//   store_library_child 0 hold MS
//   store_library_child STOP sections CODE TIMES
// STOP > 0 kills the process at the STOP-th file step (SIGKILL, as an outside kill would);
// 0 lets it run to its end. At the end it prints the number of file steps it passed. hold
// takes the library lock, prints "locked" and keeps the lock for MS milliseconds.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QThread>

#include "store/deletion.h"
#include "store/library_lock.h"
#include "store/rebuild.h"
#include "store/sections.h"

using namespace stepview::store;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_library_child STOP sort | delete CODE\n");
        return 2;
    }
    const int stopAt = std::atoi(argv[1]);
    const QString command = QString::fromLocal8Bit(argv[2]);
    int steps = 0;
    const FileStepHook hook = [&](FileStep) {
        if (++steps == stopAt) std::raise(SIGKILL);
        return true;
    };
    bool ok = false;
    QString error;
    if (command == u"sort") {
        const RebuildResult result = rebuildIndex(hook);
        ok = result.ok;
        error = result.error;
    } else if (command == u"hold" && argc > 3) {
        LibraryLock lock;
        ok = lock.lock(&error);
        if (ok) {
            std::printf("locked\n");
            std::fflush(stdout);
            QThread::msleep(std::atoi(argv[3]));
        }
    } else if (command == u"sections" && argc > 4) {
        // Saves 200 sections of the lesson TIMES times over; STOP 1 kills it just before the
        // first save's new file replaces the old one. "saving" is printed first.
        QList<Section> sections;
        for (int n = 0; n < 200; ++n)
            sections << Section{.name = QStringLiteral("Section %1").arg(n), .a = n * 1000};
        std::printf("saving\n");
        std::fflush(stdout);
        ok = true;
        for (int n = 0; ok && n < std::atoi(argv[4]); ++n) {
            ok = saveSections(QString::fromLocal8Bit(argv[3]), sections, &error, kLockWaitMs,
                              [&] { return hook(FileStep{}); });
        }
    } else if (command == u"delete" && argc > 3) {
        const DeletionResult result = deleteLesson(QString::fromLocal8Bit(argv[3]), 0, hook);
        ok = result.outcome == DeletionResult::Outcome::Deleted;
        error = result.error;
    } else {
        std::fprintf(stderr, "unknown command\n");
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d\n", steps);
    return 0;
}
