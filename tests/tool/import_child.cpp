// An import under STEPVIEW_DRIVE_C, for the test that kills it:
//   tool_import_child STOP BATCH PATH...
// STOP > 0 kills the process (SIGKILL, as an outside kill would) at the STOP-th step of taking
// lessons in; 0 lets it run to its end. BATCH is the most lessons taken in at once (0: as the
// tool does). At the end it prints the number of steps it passed.
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "library/lesson_import.h"
#include "library/lesson_intake.h"
#include "tools/library_commands.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tool_import_child STOP BATCH PATH...\n");
        return 2;
    }
    const int stopAt = std::atoi(argv[1]);
    int steps = 0;
    stepview::library::setIntakeStepHook([&](stepview::library::IntakeStep) {
        if (++steps == stopAt) std::raise(SIGKILL);
    });
    stepview::library::setImportBatchLimit(std::atoi(argv[2]));
    QStringList arguments{"import"};
    for (int n = 3; n < argc; ++n) arguments << QString::fromLocal8Bit(argv[n]);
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
