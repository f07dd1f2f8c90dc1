// An import under STEPVIEW_DRIVE_C, for the test that kills it:
//   tool_import_child STOP PATH...
// STOP > 0 kills the process (SIGKILL, as an outside kill would) at the STOP-th step of taking
// a lesson in; 0 lets it run to its end. At the end it prints the number of steps it passed.
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tools/lesson_intake.h"
#include "tools/library_commands.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tool_import_child STOP PATH...\n");
        return 2;
    }
    const int stopAt = std::atoi(argv[1]);
    int steps = 0;
    stepview::tools::setIntakeStepHook([&](stepview::tools::IntakeStep) {
        if (++steps == stopAt) std::raise(SIGKILL);
    });
    QStringList arguments{"import"};
    for (int n = 2; n < argc; ++n) arguments << QString::fromLocal8Bit(argv[n]);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = stepview::tools::runLibraryCommand(arguments, outStream, errStream);
    errStream.flush();
    if (code != 0) {
        std::fprintf(stderr, "%s", qPrintable(err));
        return code;
    }
    std::printf("%d\n", steps);
    return 0;
}
