/*
 * Installs a Qt message handler while the guard lives. Warnings are collected, and a fatal message
 * ends the program with one line made of those warnings, the fatal text's first sentence and the
 * display variables. The handler and the guard share file-scope state.
 */
#include "app/start_failure.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace stepview::app {

namespace {

const char* reportedProgram = "stepview";
QtMessageHandler earlierHandler = nullptr;
// The toolkit's warnings while the guard lives: the reason its fatal message leaves out.
QByteArray warnings;

QByteArray displayPlaces() {
    const auto shown = [](const char* name) {
        const QByteArray value = qgetenv(name);
        return QByteArray(name) + '=' + (value.isEmpty() ? QByteArray("(unset)") : value);
    };
    return shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + ", " + shown("QT_QPA_PLATFORM");
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // The fatal message's first sentence only: the rest advises reinstalling, which seldom
        // is the cure.
        QString fatal = message.section(u'\n', 0, 0);
        // Cuts at the first ". " past position 0, so "Could not connect to display. Reinstalling
        // may help" keeps "Could not connect to display".
        if (const qsizetype end = fatal.indexOf(QStringLiteral(". ")); end > 0) fatal.truncate(end);
        failToStart(reportedProgram,
                    (warnings + fatal.toLocal8Bit() + " (" + displayPlaces() + ')').constData());
    }
    // Warning and critical messages are appended in arrival order, each followed by "; ".
    if (type == QtWarningMsg || type == QtCriticalMsg) warnings += message.toLocal8Bit() + "; ";
    if (earlierHandler) {
        earlierHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

StartFailureReport::StartFailureReport(const char* program) {
    reportedProgram = program;
    warnings.clear();
    // The previous handler is kept so that messages still reach it, and so that the destructor can
    // restore it.
    earlierHandler = qInstallMessageHandler(handleMessage);
}

StartFailureReport::~StartFailureReport() {
    qInstallMessageHandler(earlierHandler);
    earlierHandler = nullptr;
}

void failToStart(const char* program, const char* reason) {
    std::fprintf(stderr, "%s: cannot start: %s\n", program, reason);
    std::fflush(nullptr);
    // _Exit skips atexit handlers and static destructors, so every output stream is flushed
    // explicitly just before it.
    std::_Exit(1);
}

}  // namespace stepview::app
