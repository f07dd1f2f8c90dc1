/*
 * Puts the platform services on the host: executables are started detached after their Windows
 * path is mapped, the program ends through std::_Exit, the primary screen's size is read, and
 * pages or files go to the desktop's opener. Every Windows path goes through the mapping of
 * platform/paths.h before it reaches the host.
 */
#include "platform/real_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"

namespace stepview::platform {

bool RealLauncher::start(const QString& windowsExePath) {
    const QString program = executableHostPath(windowsExePath);
    // A path that maps to no executable file fails here, before QProcess is asked.
    if (!QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, {});
}

void RealExit::endNow() {
    // std::_Exit runs no destructors, atexit handlers or stream flushes, so buffered output is
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void RealExit::fail(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message));
    // The box shows only under a widget application on a real display; under the offscreen
    // platform it would never be seen.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), message);
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

void RealExit::endWithFailure() {
    std::fflush(nullptr);
    std::_Exit(1);
}

QSize RealScreen::primaryScreenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the result is an invalid, empty QSize.
    return screen ? screen->size() : QSize();
}

namespace {

// Hands an address to the desktop's opener, started in the working folder where the
// platform has one that takes it; otherwise to the toolkit's own hand-over.
bool openInFolder(const QUrl& address, const QString& workingFolder) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString folder = findPath(workingFolder);
    if (!opener.isEmpty() && QFileInfo(folder).isDir()) {
        // The address goes as one fully encoded argument and the opener starts in the mapped
        // folder; without xdg-open or that folder, the toolkit's hand-over is used instead.
        return QProcess::startDetached(opener, {address.toString(QUrl::FullyEncoded)}, folder);
    }
#else
    Q_UNUSED(workingFolder);
#endif
    return QDesktopServices::openUrl(address);
}

}  // namespace

bool RealShell::openUrl(const QUrl& address, const QString& workingFolder) {
    return openInFolder(address, workingFolder);
}

void RealShell::openFile(const QString& windowsPath, const QString& workingFolder) {
    openInFolder(QUrl::fromLocalFile(findPath(windowsPath)), workingFolder);
}

void RealShell::minimize(QWidget* window) {
    if (window) window->showMinimized();
}

}  // namespace stepview::platform
