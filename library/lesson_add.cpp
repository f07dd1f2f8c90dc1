/*
 * Adds one lesson to the library. The code and description are checked first, then that any named
 * picture and video exist, that the index file exists, and that repairLeftovers succeeds.
 * LessonIntake checks, copies and syncs the media outside the lock. Only then is the lock taken
 * and the index reloaded, a code clash refused, and the lesson entered in the first free slot.
 * Each failure goes through fail, which fills *error and returns false.
 */
#include "library/lesson_add.h"

#include <QFileInfo>

#include "library/index_image.h"
#include "platform/paths.h"
#include "store/file_error.h"
#include "store/library_paths.h"

namespace stepview::library {

using namespace stepview::store;

namespace {

bool fail(LibraryError* error, LibraryError::What what, const QString& file,
          const QString& reason) {
    *error = {what, file, reason};
    return false;
}

}  // namespace

bool addLesson(const LessonSource& source, media::MediaChecks& checks, const CancelToken& cancel,
               int* slot, LibraryError* error) {
    using What = LibraryError::What;
    QString problem = codeProblem(source.code);
    if (problem.isEmpty()) problem = descriptionProblem(source.description);
    if (!problem.isEmpty()) return fail(error, What::Refused, {}, problem);
    // An empty picture or video path is not checked here; only a named file must exist.
    for (const auto& [media, kind] :
         {std::pair{source.picture, "picture"}, std::pair{source.video, "video"}}) {
        if (!media.isEmpty() && !QFileInfo::exists(media)) {
            return fail(error, What::Source, media,
                        QStringLiteral("no such file (the %1)").arg(QLatin1String(kind)));
        }
    }
    // With no index file, a fresh IndexImage is loaded only to obtain its error text for the
    // report.
    if (!QFileInfo::exists(platform::findPath(kIndexPath))) {
        IndexImage missing;
        missing.load(&problem);
        return fail(error, What::Index, {}, problem);
    }
    if (!repairLeftovers(&problem)) return fail(error, What::Index, {}, problem);

    // The media are checked and copied before the lock is taken: a large video keeps no other
    // writer waiting.
    LessonIntake intake(checks);
    if (!intake.prepare(source, true, &problem, [&cancel] { return !cancel.cancelled(); })) {
        if (intake.fault() == IntakeFault::Stopped)
            return fail(error, What::Stopped, {}, QStringLiteral("stopped; nothing added"));
        return fail(error, What::Media, {}, problem);
    }
    if (!intake.sync(&problem)) return fail(error, What::Write, {}, problem);
    IndexImage index;
    LibraryLock lock;
    // The index is reloaded under the lock because another writer may have added lessons since, so
    // the code clash and the free slot are judged only here.
    if (!index.lockAndLoad(lock, &problem)) return fail(error, What::Index, {}, problem);
    // A nonzero result is the slot that already holds this code.
    if (const int taken = index.slotOf(source.code)) {
        return fail(
            error, What::Exists, index.hostPath(),
            QStringLiteral("code \"%1\" exists already, in slot %2").arg(source.code).arg(taken));
    }
    const int freeSlot = index.firstFreeSlot();
    if (freeSlot == 0) {
        return fail(error, What::Full, index.hostPath(),
                    QStringLiteral("full: no free slot among the %1").arg(kSlotCount));
    }
    if (!intake.enter(index, freeSlot, &problem)) return fail(error, What::Write, {}, problem);
    *slot = freeSlot;
    return true;
}

}  // namespace stepview::library
