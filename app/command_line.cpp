/*
 * Reads the command line for two callers. answerCommandLine looks through raw argv for --version,
 * --help or -h and prints their text. filesToPractise turns the arguments Qt leaves into absolute
 * paths of existing regular files, noting a line for each one that is not. main calls the first
 * before it makes the QApplication, and stops with the code it returns when that is 0 or more.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <cstring>

namespace stepview::app {

int answerCommandLine(int argc, char** argv, const char* program, const char* layout) {
    // The first of these options in argv decides: in "x --help --version" the help text is printed
    // and 0 returned; argv[0] is skipped.
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "--version") == 0) {
            std::printf("%s (StepView) %s\n", program, STEPVIEW_VERSION);
            return 0;
        }
        if (std::strcmp(argv[n], "--help") == 0 || std::strcmp(argv[n], "-h") == 0) {
            std::printf(
                "usage: %s [--help] [--version] [FILE...]\n"
                "StepView: work through a library of salsa footwork video lessons.\n"
                "With video files named, it opens them in the practice view at once, without\n"
                "adding them to the library (Page Up / Page Down go through them; Ctrl+I adds\n"
                "the one on show as a lesson).\n"
                "This build is laid out for a %s screen; it hands over to the other build\n"
                "(stepview1: 1024 x 768, stepview2: 1280 x 1024) where that one suits better.\n"
                "\n"
                "The lesson library lies under $STEPVIEW_DRIVE_C/cvglim, by default\n"
                "~/.local/share/stepview/drive_c/cvglim. Without one, the program offers to\n"
                "make the demo library or to import a folder of videos; stepview-library\n"
                "(see \"stepview-library help\") adds, imports, checks and removes lessons.\n"
                "\n"
                "Keys: main menu V view lessons, G get lessons, Q quit.\n",
                program, layout);
            return 0;
        }
    }
    // -1 means no option here ends the program; every argument, known or not, is left for later.
    return -1;
}

QStringList filesToPractise(const QStringList& arguments, QStringList* problems) {
    QStringList files;
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        if (!optionsEnd && argument == u"--") {
            optionsEnd = true;
            continue;
        }
        // A lone "-" is taken as a file name, as is every argument after "--", even one starting
        // with a dash.
        if (!optionsEnd && argument.startsWith(u'-') && argument.size() > 1) continue;
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"))) path = QUrl(argument).toLocalFile();
        const QFileInfo file(path);
        if (!file.exists()) {
            *problems << QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(path));
        } else if (!file.isFile()) {
            *problems << QStringLiteral("%1: not a file").arg(QDir::toNativeSeparators(path));
        } else {
            files << file.absoluteFilePath();
        }
    }
    return files;
}

}  // namespace stepview::app
