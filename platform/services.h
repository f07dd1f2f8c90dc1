#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

class QWidget;

// The operating-system services the screens use, each behind a small interface so that
// screen tests can see what was started, opened and ended without ending themselves.
namespace stepview::platform {

// Starting an executable by its Windows path ("c:\cvglim\stepview1.exe"), detached, with no
// arguments and a normal window. Returns false when it could not be started.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool start(const QString& windowsExePath) = 0;
};

// Ending the program. The real implementation never returns; the test double records the
// request and returns, so every caller returns at once after asking for the end.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    // Ends the program at once: no screen's unload handling runs.
    virtual void endNow() = 0;
    // Reports an unhandled failure (what failed, which file) and ends the program.
    virtual void fail(const QString& message) = 0;
    // Ends the program with the exit status of a failure, reporting nothing: the user has
    // been told already and chose to stop.
    virtual void endWithFailure() = 0;
    // True once an end has been asked for (only ever seen by the test double's callers).
    virtual bool ending() const = 0;
};

// The primary screen's size in pixels.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual QSize primaryScreenSize() const = 0;
};

// Handing web pages and files to the desktop's default applications.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Asks the desktop to open a web page; false when the request could not be made. The
    // application that opens it starts in workingFolder (a Windows path).
    virtual bool openUrl(const QUrl& address, const QString& workingFolder) = 0;
    // Asks the desktop to open a file given by its Windows path, the application starting in
    // workingFolder; the result is not reported.
    virtual void openFile(const QString& windowsPath, const QString& workingFolder) = 0;
    virtual void minimize(QWidget* window) = 0;
};

struct Services {
    ProcessLauncher& launcher;
    ProgramExit& exit;
    ScreenMetrics& screen;
    DesktopShell& shell;
};

}  // namespace stepview::platform
