// stepview-library: sets up and inspects the StepView lesson library (index and media).
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "tools/library_commands.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A stop request lets an import end after the lesson under way.
    std::signal(SIGINT, [](int) { stepview::tools::requestStop(); });
    std::signal(SIGTERM, [](int) { stepview::tools::requestStop(); });
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = stepview::tools::runLibraryCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
