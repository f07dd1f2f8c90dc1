#include "store/library_paths.h"
#include "store/settings.h"
#include "tools/index_image.h"
#include "tools/library_commands.h"
#include "tools/printable.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

void show(const LessonRecord& settings, QTextStream& out) {
    out << "start in viewer (ValueA): \"" << printable(settings.field(Field::ValueA)) << "\" "
        << (startsInViewer(settings) ? "on" : "off") << '\n'
        << "list index (ValueB): \"" << printable(settings.field(Field::ValueB)) << "\"\n";
}

}  // namespace

int settingsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const bool change = !arguments.isEmpty();
    if (change && (arguments.size() != 2 || arguments[0] != u"--start-in-viewer" ||
                   (arguments[1] != u"on" && arguments[1] != u"off"))) {
        err << "settings: expects no arguments or --start-in-viewer on|off\n";
        return kExitRefused;
    }
    IndexImage index;
    LibraryLock lock;
    if (!(change ? index.lockAndLoad(lock, err) : index.load(err))) return kExitRefused;
    QString error;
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
