/*
 * Dispatches the stepview-library commands and holds helpers they share. These are a process-wide
 * stop token that the signal handlers cancel, and wrappers that load or lock-and-load the index or
 * repair leftovers and print any error as one line on err. The file also builds the usage text.
 * runLibraryCommand picks the command by its first argument and hands on the rest.
 */
#include "tools/library_commands.h"

#include "platform/paths.h"

namespace stepview::tools {

namespace {
// Lock-free, and so safe to set from a signal handler.
library::CancelToken stopRequest;
// The build stops on any platform where std::atomic<bool> is not always lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

// Only cancels the token; nothing else runs in the signal handler.
void requestStop() {
    stopRequest.cancel();
}

// The single shared token that the commands pass to the operations they run.
const library::CancelToken& stopToken() {
    return stopRequest;
}

// The message from load is printed as it is, with a newline added to end the line.
bool loadIndex(library::IndexImage& index, QTextStream& err) {
    QString error;
    if (index.load(&error)) return true;
    err << error << '\n';
    return false;
}

// Same shape as loadIndex, but the caller's lock object is handed to lockAndLoad, so the lock
// lives as long as the caller keeps it.
bool lockAndLoadIndex(library::IndexImage& index, store::LibraryLock& lock, QTextStream& err) {
    QString error;
    if (index.lockAndLoad(lock, &error)) return true;
    err << error << '\n';
    return false;
}

// The qualified call is needed here. Unqualified lookup would find this function first and stop
// there.
bool repairLeftovers(QTextStream& err) {
    QString error;
    if (library::repairLeftovers(&error)) return true;
    err << error << '\n';
    return false;
}

// The single %1 is filled with the drive root; any %N added to the text later would be replaced by
// arg() as well. The exit codes listed at the end match ExitCode: 0, 1 and 2.
QString usageText() {
    return QStringLiteral(
               "usage: stepview-library COMMAND [ARGUMENTS]\n"
               "Works on the StepView lesson library under %1\n"
               "(drive C:; set STEPVIEW_DRIVE_C to use another folder).\n"
               "\n"
               "commands:\n"
               "  init                     create the folders and an empty index\n"
               "  list                     show the lessons of the index\n"
               "  check [--quick]          report every problem of the library (exit 1 if any):\n"
               "                           missing media, pictures that are no JPEG, videos\n"
               "                           with no playable video stream; --quick looks at the\n"
               "                           file names only\n"
               "  add CODE DESCRIPTION [PICTURE] VIDEO\n"
               "                           check and copy the media into the media folder and\n"
               "                           enter the lesson into the first free slot\n"
               "  import [--recursive] [--rename] [--dry-run] PATH...\n"
               "                           add a lesson for each video file of the paths (folders\n"
               "                           are read, their subfolders with --recursive)\n"
               "  settings                 show the settings\n"
               "  settings --start-in-viewer on|off\n"
               "                           open the lesson viewer at start-up, or the menu\n"
               "  sort                     put the lessons in code order from slot 1\n"
               "  remove CODE              delete the lesson and its media files for good\n"
               "                           (not the home lesson A-0); nothing can bring it back\n"
               "  routine list             show the routines\n"
               "  routine export NAME FILE write the routine, with the sections its steps\n"
               "                           name, to FILE\n"
               "  routine export --lesson CODE FILE\n"
               "                           write the lesson's sections to FILE\n"
               "  routine import FILE      take in a routine or sections from FILE; lessons\n"
               "                           are matched by code, steps of lessons not in this\n"
               "                           library are kept and named\n"
               "  help                     show this text\n"
               "\n"
               "lessons:\n"
               "  CODE         up to 12 characters, not beginning with 1 or a blank, none of\n"
               "               \\ / : * ? \" < > | and no device name (CON, NUL, ...); codes\n"
               "               differ in more than letter case\n"
               "  DESCRIPTION  one line of up to 80 characters (Latin-1)\n"
               "  PICTURE      any picture Qt reads (JPEG, PNG, WebP, ...); a JPEG is kept as it\n"
               "               is, others are stored as JPEG; without one, a frame at a third of\n"
               "               the video becomes the picture\n"
               "  VIDEO        any file GStreamer plays with a video stream (MPEG-1/2, MP4/H.264,\n"
               "               WebM, MOV, ...); it is stored unchanged as CODE.mpg\n"
               "  The home lesson A-0 is the lesson the viewer starts from; the viewer works\n"
               "  without one (check notes it): stepview-library add A-0 \"Home\" VIDEO\n"
               "\n"
               "import:\n"
               "  The code comes from the file name: what is in brackets dropped, the words\n"
               "  joined with -, as many whole words as fit in 12 characters (\"Suzie Q\n"
               "  (slow).mp4\" gives Suzie-Q). The description comes from lessons.csv beside\n"
               "  the videos (a header line, then code,description,video,picture; quoted\n"
               "  fields) or else from the file name, the picture from an image with the\n"
               "  video's base name or else from a frame. A code the library holds is skipped,\n"
               "  or with --rename given a free suffix (-2, -3, ...); a code that another file\n"
               "  of the import took gets a free suffix always, and the report says so. On a\n"
               "  drive root with no library yet, import makes one first. --dry-run says what\n"
               "  it would do.\n"
               "\n"
               "exit codes: 0 done, 1 check found problems or import skipped some files,\n"
               "            2 command refused or failed (import: nothing added)\n")
        .arg(platform::driveRoot());
}

// With no arguments, the message and the usage both go to err and the exit is 2. help, --help and
// -h print the usage to out and succeed. Names match exactly and case-sensitively, and each
// command gets only the words after its name, so add A-1 X v.mpg passes A-1, X and v.mpg.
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
    if (command == u"import") return importCommand(rest, out, err);
    if (command == u"routine") return routineCommand(rest, out, err);
    err << "stepview-library: unknown command \"" << command
        << "\"; \"stepview-library help\" lists the commands\n";
    return kExitRefused;
}

}  // namespace stepview::tools
