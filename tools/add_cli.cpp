/*
 * Implements add by handing the arguments to library::addLesson and turning the outcome into
 * either one line on out (the slot used) or one line on err, with the matching exit code.
 */
#include "library/lesson_add.h"
#include "media/media_probe.h"
#include "tools/library_commands.h"

namespace stepview::tools {

int addCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // With three arguments there is no picture; with four, the third is the picture. The video is
    // always last, so "add A-1 Desc v.mpg" leaves the picture empty.
    if (arguments.size() != 3 && arguments.size() != 4) {
        err << "stepview-library: add expects CODE DESCRIPTION [PICTURE] VIDEO\n";
        return kExitRefused;
    }
    library::LessonSource source;
    source.code = arguments[0];
    source.description = arguments[1];
    source.picture = arguments.size() == 4 ? arguments[2] : QString();
    source.video = arguments.last();

    media::MediaProbe probe;
    int slot = 0;
    library::LibraryError error;
    // slot is set only when the lesson was added, and it is read only on that path.
    if (!library::addLesson(source, probe, stopToken(), &slot, &error)) {
        using What = library::LibraryError::What;
        // A stop request ends the add with its own message stating that nothing was added.
        if (error.what == What::Stopped) {
            err << "stepview-library: add stopped; nothing added\n";
            return kExitRefused;
        }
        // The index's own messages name its file and stand alone.
        if (error.what != What::Index) err << "stepview-library: ";
        // A refusal reads "stepview-library: add: <message>".
        if (error.what == What::Refused) err << "add: ";
        err << error.message() << '\n';
        return kExitRefused;
    }
    out << "added \"" << source.code << "\" in slot " << slot << '\n';
    return kExitOk;
}

}  // namespace stepview::tools
