/*
 * Implements add in a fixed order. First the code, the description and the named files are
 * checked. Then the media are prepared and synced through LessonIntake outside the lock. Only then
 * is the index locked and loaded, a clash or a full index refused, and the lesson entered in the
 * first free slot. Each refusal writes one line on err and returns kExitRefused.
 */
#include <QFileInfo>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/library_paths.h"
#include "tools/index_image.h"
#include "tools/lesson_intake.h"
#include "tools/library_commands.h"

namespace stepview::tools {

using namespace stepview::store;

int addCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 3 && arguments.size() != 4) {
        err << "stepview-library: add expects CODE DESCRIPTION [PICTURE] VIDEO\n";
        return kExitRefused;
    }
    LessonSource source;
    source.code = arguments[0];
    source.description = arguments[1];
    source.picture = arguments.size() == 4 ? arguments[2] : QString();
    source.video = arguments.last();

    // The description is checked only when the code passes, so at most one problem is reported.
    QString problem = codeProblem(source.code);
    if (problem.isEmpty()) problem = descriptionProblem(source.description);
    if (!problem.isEmpty()) {
        err << "stepview-library: add: " << problem << '\n';
        return kExitRefused;
    }
    // An empty path is not checked here; the picture is optional.
    for (const auto& [media, kind] :
         {std::pair{source.picture, "picture"}, std::pair{source.video, "video"}}) {
        if (!media.isEmpty() && !QFileInfo::exists(media)) {
            err << "stepview-library: "
                << fileError(media,
                             QStringLiteral("no such file (the %1)").arg(QLatin1String(kind)))
                << '\n';
            return kExitRefused;
        }
    }
    // With no index file, load is called only for the report it writes on err; its result is not
    // needed.
    if (!QFileInfo::exists(platform::findPath(kIndexPath))) {
        IndexImage missing;
        missing.load(err);
        return kExitRefused;
    }
    // Leftovers are repaired before any media are copied.
    if (!repairLeftovers(err)) return kExitRefused;

    // The media are checked and copied before the lock is taken: a large video keeps no other
    // writer waiting.
    media::MediaProbe probe;
    LessonIntake intake(probe);
    QString error;
    // true asks for the media to be written; import passes false for a dry run. The callback lets
    // a stop request end a long copy.
    if (!intake.prepare(source, true, &error, [] { return !stopRequested(); })) {
        if (intake.fault() == IntakeFault::Stopped)
            error = QStringLiteral("add stopped; nothing added");
        err << "stepview-library: " << error << '\n';
        return kExitRefused;
    }
    // Synced before the lock, so the wait for the disk is not spent holding it.
    if (!intake.sync(&error)) {
        err << "stepview-library: " << error << '\n';
        return kExitRefused;
    }
    IndexImage index;
    LibraryLock lock;
    if (!index.lockAndLoad(lock, err)) return kExitRefused;
    // The code is looked for again under the lock, because another writer may have entered it
    // while the media were copied. A nonzero slot means it is taken.
    if (const int taken = index.slotOf(source.code)) {
        err << "stepview-library: "
            << fileError(index.hostPath(), QStringLiteral("code \"%1\" exists already, in slot %2")
                                               .arg(source.code)
                                               .arg(taken))
            << '\n';
        return kExitRefused;
    }
    // Zero means every slot holds a lesson.
    const int freeSlot = index.firstFreeSlot();
    if (freeSlot == 0) {
        err << "stepview-library: "
            << fileError(index.hostPath(),
                         QStringLiteral("full: no free slot among the %1").arg(kSlotCount))
            << '\n';
        return kExitRefused;
    }
    // Entered at the slot just found, while the lock is still held.
    if (!intake.enter(index, freeSlot, &error)) {
        err << "stepview-library: " << error << '\n';
        return kExitRefused;
    }
    out << "added \"" << source.code << "\" in slot " << freeSlot << '\n';
    return kExitOk;
}

}  // namespace stepview::tools
