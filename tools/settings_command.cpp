/*
 * Runs the "settings" command. With no arguments it shows the index's settings record; with
 * "--start-in-viewer on|off" it writes field ValueA as "1" or "0", saves the index and then shows
 * the record as changed. A change locks the library before loading, while showing only loads.
 */
#include "library/index_image.h"
#include "library/printable.h"
#include "store/library_paths.h"
#include "store/settings.h"
#include "tools/library_commands.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

void show(const LessonRecord& settings, QTextStream& out) {
    out << "start in the viewer: " << (startsInViewer(settings) ? "on" : "off") << '\n';
    // The list position the viewer stored when it was last left: 0 for the first lesson.
    const double position = settings.numericValue(Field::ValueB);
    out << "lesson selected when the viewer was left: ";
    // Only whole numbers inside the slot range name a lesson: 3.0 shows "number 4 of the list",
    // while -1, kSlotCount or 2.5 show "none".
    if (position >= 0 && position < kSlotCount && position == int(position)) {
        out << "number " << int(position) + 1 << " of the list\n";
    } else {
        out << "none\n";
    }
}

}  // namespace

int settingsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const bool change = !arguments.isEmpty();
    if (change && (arguments.size() != 2 || arguments[0] != u"--start-in-viewer" ||
                   (arguments[1] != u"on" && arguments[1] != u"off"))) {
        err << "settings: expects no arguments or --start-in-viewer on|off\n";
        return kExitRefused;
    }
    library::IndexImage index;
    // Declared outside the condition so that whatever lockAndLoadIndex keeps in it lasts until the
    // command returns, past the save.
    LibraryLock lock;
    if (!(change ? lockAndLoadIndex(index, lock, err) : loadIndex(index, err))) return kExitRefused;
    QString error;
    // Read whether or not the index holds the record; when it does not, the values shown are the
    // ones read in its place.
    LessonRecord settings = index.record(kSettingsRecordNo);
    if (change) {
        settings.setField(Field::ValueA,
                          arguments[1] == u"on" ? QStringLiteral("1") : QStringLiteral("0"));
        index.setRecord(kSettingsRecordNo, settings);
        if (!index.save(&error)) {
            err << error << '\n';
            return kExitRefused;
        }
    } else if (!index.holds(kSettingsRecordNo)) {
        out << "the index holds no settings record; these are the values read in its place\n";
    }
    show(settings, out);
    return kExitOk;
}

}  // namespace stepview::tools
