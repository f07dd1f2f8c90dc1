/*
 * Binds each service interface to its host implementation. RealServices owns one of each and hands
 * out a Services view of references into itself, which stays valid only while that RealServices
 * lives.
 */
#pragma once

#include "platform/services.h"

namespace stepview::platform {

class RealLauncher final : public ProcessLauncher {
public:
    bool start(const QString& windowsExePath) override;
};

class RealExit final : public ProgramExit {
public:
    [[noreturn]] void endNow() override;
    [[noreturn]] void fail(const QString& message) override;
    [[noreturn]] void endWithFailure() override;
    // The real ends never return, so no caller of this class sees an end asked for.
    bool ending() const override { return false; }
};

class RealScreen final : public ScreenMetrics {
public:
    QSize primaryScreenSize() const override;
};

class RealShell final : public DesktopShell {
public:
    bool openUrl(const QUrl& address, const QString& workingFolder) override;
    void openFile(const QString& windowsPath, const QString& workingFolder) override;
    void minimize(QWidget* window) override;
};

// The services of the running program.
class RealServices {
public:
    Services services() { return {launcher_, exit_, screen_, shell_}; }

private:
    RealLauncher launcher_;
    RealExit exit_;
    RealScreen screen_;
    RealShell shell_;
};

}  // namespace stepview::platform
