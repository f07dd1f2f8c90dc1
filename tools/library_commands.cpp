#include "tools/library_commands.h"

#include "platform/paths.h"

namespace stepview::tools {

QString usageText() {
    return QStringLiteral(
               "usage: stepview-library COMMAND [ARGUMENTS]\n"
               "Works on the StepView lesson library under %1\n"
               "(drive C:; set STEPVIEW_DRIVE_C to use another folder).\n"
               "\n"
               "commands:\n"
               "  init                     create the folders and an empty index\n"
               "  list                     show the lessons of the index\n"
               "  check                    report every problem of the library (exit 1 if any)\n"
               "  add CODE DESCRIPTION PICTURE VIDEO\n"
               "                           copy PICTURE (JPEG) and VIDEO (MPEG) into the media\n"
               "                           folder and enter the lesson into the first free slot\n"
               "  settings                 show the settings record\n"
               "  settings --start-in-viewer on|off\n"
               "                           open the lesson viewer at start-up, or the menu\n"
               "  sort                     put the lessons in code order from slot 1\n"
               "  remove CODE              delete the lesson and its media files (not A-0)\n"
               "  help                     show this text\n"
               "\n"
               "exit codes: 0 done, 1 check found problems, 2 command refused or failed\n")
        .arg(platform::driveRoot());
}

int runLibraryCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.isEmpty()) {
        err << "stepview-library: no command given\n" << usageText();
        return kExitRefused;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == u"help" || command == u"--help" || command == u"-h") {
        out << usageText();
        return kExitOk;
    }
    if (command == u"init") return initCommand(rest, out, err);
    if (command == u"list") return listCommand(rest, out, err);
    if (command == u"check") return checkCommand(rest, out, err);
    if (command == u"add") return addCommand(rest, out, err);
    if (command == u"settings") return settingsCommand(rest, out, err);
    if (command == u"sort") return sortCommand(rest, out, err);
    if (command == u"remove") return removeCommand(rest, out, err);
    err << "stepview-library: unknown command \"" << command
        << "\"; \"stepview-library help\" lists the commands\n";
    return kExitRefused;
}

}  // namespace stepview::tools
