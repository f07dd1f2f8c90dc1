/*
 * Records each request made of the platform services instead of carrying it out, so a test can
 * read what was started, opened, minimized or ended. Setting succeed or size chooses what the
 * screens get back. RecordingServices holds the four doubles and, like RealServices, hands out
 * references that last only as long as it does.
 */
#pragma once

#include <QSize>
#include <QStringList>
#include <QUrl>

#include <QList>

#include "platform/services.h"

// Test doubles of the platform services: each records what was asked of it.
namespace stepview::platform::testing {

class RecordingLauncher final : public ProcessLauncher {
public:
    bool start(const QString& windowsExePath) override {
        started.append(windowsExePath);
        // Setting succeed to false makes every later start report failure; the path is recorded
        // either way.
        return succeed;
    }
    QStringList started;
    bool succeed = true;
};

class RecordingExit final : public ProgramExit {
public:
    void endNow() override { ++ends; }
    void fail(const QString& message) override { failures.append(message); }
    void endWithFailure() override { ++failedEnds; }
    // A failure report counts as an end too, so this turns true after the first endNow, fail or
    // endWithFailure.
    bool ending() const override { return ends > 0 || failedEnds > 0 || !failures.isEmpty(); }
    int ends = 0;
    int failedEnds = 0;
    QStringList failures;
};

class FixedScreen final : public ScreenMetrics {
public:
    QSize primaryScreenSize() const override { return size; }
    QSize size{1024, 768};
};

class RecordingShell final : public DesktopShell {
public:
    bool openUrl(const QUrl& address, const QString& workingFolder) override {
        openedUrls.append(address);
        workingFolders.append(workingFolder);
        return succeed;
    }
    void openFile(const QString& windowsPath, const QString& workingFolder) override {
        openedFiles.append(windowsPath);
        workingFolders.append(workingFolder);
    }
    void minimize(QWidget* window) override { minimized.append(window); }
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    QStringList workingFolders;  // of every page and file opened, in order
    QList<QWidget*> minimized;
    bool succeed = true;
};

// All four doubles together, handing out a Services view of themselves.
struct RecordingServices {
    RecordingLauncher launcher;
    RecordingExit exit;
    FixedScreen screen;
    RecordingShell shell;
    Services services() { return {launcher, exit, screen, shell}; }
};

}  // namespace stepview::platform::testing
