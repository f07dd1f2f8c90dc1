#include "platform/real_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"

namespace stepview::platform {

bool RealLauncher::start(const QString& windowsExePath) {
    const QString program = executableHostPath(windowsExePath);
    if (!QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, {});
}

void RealExit::endNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

void RealExit::fail(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

QSize RealScreen::primaryScreenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

bool RealShell::openUrl(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

void RealShell::openFile(const QString& windowsPath) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(findPath(windowsPath)));
}

void RealShell::minimize(QWidget* window) {
    if (window) window->showMinimized();
}

}  // namespace stepview::platform
