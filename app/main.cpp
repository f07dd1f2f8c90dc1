// One body of code, two executables: STEPVIEW_PROFILE picks the layout profile at build time.
#include <QApplication>

#include <cstdio>

#include "app/command_line.h"
#include "app/runtime_folder.h"
#include "app/screens.h"
#include "app/start_failure.h"
#include "assets/assets.h"
#include "platform/real_services.h"
#include "player/media_module.h"
#include "player/qt_video_player.h"
#include "practice/file_practice.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "ui/form.h"
#include "ui/startup_trace.h"
#include "viewer/main_stack.h"

#ifdef STEPVIEW_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <optional>
#include <system_error>
#include <thread>
#endif

#if STEPVIEW_PROFILE == 1024
#define STEPVIEW_LAYOUT stepview::profile1024
#elif STEPVIEW_PROFILE == 1280
#define STEPVIEW_LAYOUT stepview::profile1280
#else
#error "STEPVIEW_PROFILE must be 1024 or 1280"
#endif

int main(int argc, char** argv) {
    // --help and --version are answered before anything opens a window.
#if STEPVIEW_PROFILE == 1024
    const int answered = stepview::app::answerCommandLine(argc, argv, "stepview1", "1024 x 768");
#else
    const int answered = stepview::app::answerCommandLine(argc, argv, "stepview2", "1280 x 1024");
#endif
    if (answered >= 0) return answered;
#if STEPVIEW_PROFILE == 1024
    const char* const name = "stepview1";
#else
    const char* const name = "stepview2";
#endif
    // Deep enough for an auto-advance run over the whole lesson list.
    stepview::reserveMainStack();
#ifdef STEPVIEW_HAVE_FONTCONFIG
    // The font configuration (several milliseconds of reading) is read while the application
    // connects to the display, so that the first text a screen lays out does not wait for it.
    // Where no thread can be had (a machine out of threads), it is read first; the thread is
    // joined on every way out of this block.
    std::optional<std::jthread> fontConfiguration;
    try {
        fontConfiguration.emplace([] { FcInit(); });
    } catch (const std::system_error&) {
        FcInit();
    }
#endif
    std::optional<QApplication> made;
    {
        // No display, or none that takes the connection: said in one line, exit status 1.
        const stepview::app::StartFailureReport report(name);
        const stepview::app::RuntimeFolderWhileConnecting runtimeFolder;
        made.emplace(argc, argv);
    }
    QApplication& app = *made;
#ifdef STEPVIEW_HAVE_FONTCONFIG
    fontConfiguration.reset();
#endif
    stepview::ui::installStartupTrace();
    const stepview::LayoutProfile& profile = STEPVIEW_LAYOUT();
    // The class of every window of both builds, as the menu entry's StartupWMClass names it.
    QApplication::setApplicationName(QStringLiteral("StepView"));
    QApplication::setApplicationVersion(QStringLiteral("2.01"));
    // Both builds belong to the one menu entry, stepview.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("stepview"));
    // The screens decide when the program ends, not the closing of the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    // The pictures drawn when the program was built lie beside it.
    stepview::assets::usePicturesFrom(QApplication::applicationDirPath() +
                                      QStringLiteral("/pictures%1").arg(STEPVIEW_PROFILE));

    // Video files named on the command line open in the practice view, and nothing else.
    QStringList problems;
    const QStringList files =
        stepview::app::filesToPractise(QCoreApplication::arguments().mid(1), &problems);
    for (const QString& problem : std::as_const(problems))
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(problem));
    if (!problems.isEmpty()) return 2;

    stepview::platform::RealServices real;
    stepview::Program program{
        .profile = profile,
        .os = real.services(),
        .makePlayer = [](QWidget* window) -> std::unique_ptr<stepview::player::VideoPlayer> {
            return std::make_unique<stepview::player::QtVideoPlayer>(
                window, stepview::player::mediaModule());
        },
        .makeMediaEngine = stepview::player::mediaModule(),
    };
    if (!files.isEmpty()) {
        stepview::practice::FilePractice practice(files, program.makeMediaEngine,
                                                  stepview::player::mediaChecksModule());
        QObject::connect(&practice, &stepview::practice::FilePractice::closed, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        practice.open();
        return app.exec();
    }
    stepview::Screens screens(program);
    screens.form(stepview::ScreenId::Menu).showForm();
    return app.exec();
}
