#include "app/menu_screen.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include "app/first_start_window.h"
#include "app/menu_layout.h"

#include "app/resolution_dispatch.h"
#include "assets/assets.h"
#include "platform/paths.h"
#include "store/library_paths.h"
#include "store/settings.h"
#include "ui/look.h"
#include "ui/startup_trace.h"

namespace stepview {

namespace {

// Follows the report of a missing or unreadable library: where the library is expected and
// how to make one, for the first start after installing.
QString libraryHelp() {
    return QStringLiteral(
               "\n\nStepView keeps its lesson library in the folder\n  %1\n"
               "To make a library there, run\n"
               "  stepview-library init\n"
               "and add each lesson with its picture and video:\n"
               "  stepview-library add CODE \"Description\" picture.jpg video.mpg\n"
               "or make the demo library with\n"
               "  stepview-demo-library\n"
               "Then start StepView again.")
        .arg(platform::hostPath(store::kInstallRoot));
}

}  // namespace

MenuScreen::MenuScreen(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const MenuLayout& layout = program.profile.menu;
    setWindowIcon(assets::windowIcon());
    setBackground(assets::menuBackground(
        program.profile.designScreen(), size(), ui::toPixels(layout.viewLessonsArea),
        ui::toPixels(layout.getLessonsArea), ui::toPixels(layout.quitArea)));

    // Created back to front: the last one lies on top.
    viewLessonsArea = new ui::Label(this, layout.viewLessonsArea);
    getLessonsArea = new ui::Label(this, layout.getLessonsArea);
    quitArea = new ui::Label(this, layout.quitArea);
    wrongScreenNotice = new ui::Label(this, layout.wrongScreenNotice);
    wrongScreenNotice->setCaption(layout.wrongScreenCaption);
    wrongScreenNotice->setBorder(true);
    wrongScreenNotice->setBackColor(ui::kDefaultFace);
    wrongScreenNotice->setForeColor(ui::kDefaultText);
    wrongScreenNotice->setFont(ui::classicFont(QStringLiteral("MS Sans Serif"), 12));
    wrongScreenNotice->setVisible(false);

    connect(viewLessonsArea, &ui::Label::clicked, this, [this] { open(ScreenId::Viewer, false); });
    connect(getLessonsArea, &ui::Label::clicked, this,
            [this] { open(ScreenId::Information, false); });
    connect(quitArea, &ui::Label::clicked, this, &MenuScreen::quit);
    connect(wrongScreenNotice, &ui::Label::clicked, this, &MenuScreen::quit);
    connect(this, &ui::Form::firstPainted, this, &MenuScreen::prepareViewer);
}

// While the menu waits for the user, the viewer's window is made, on the display's side too
// (not loaded: its lessons are read when it opens), so that it opens at once. The menu's
// picture is on the screen by now: its pixels make room for the viewer's.
void MenuScreen::prepareViewer() {
    if (isLoaded() && isVisible() && !program_.os.exit.ending()) {
        assets::releasePictureMemory();
        program_.screens->form(ScreenId::Viewer).makeWindowAhead();
    }
}

void MenuScreen::onLoad() {
    platform::Services& os = program_.os;

    const QSize screen = os.screen.primaryScreenSize();
    const DispatchOutcome dispatch =
        resolutionDispatch(program_.profile.build, screen.width(), screen.height());
    if (dispatch.showWrongScreenNotice) wrongScreenNotice->setVisible(true);
    if (!dispatch.startExecutable.isEmpty()) {
        ui::noteStartupStep("hand-over");
        program_.startAndEnd(dispatch.startExecutable);
        return;
    }

    program_.endOnUnload = true;

    // A first start without a library: the user makes one here or quits.
    if (!QFileInfo(platform::findPath(store::kIndexFolder.chopped(1))).isDir()) {
        // Said on the error stream too, for whoever started the program from a terminal.
        std::fprintf(stderr,
                     "%s: no lesson library in %s; the first-start window offers to make one\n",
                     qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                     qPrintable(platform::hostPath(store::kInstallRoot)));
        std::fflush(stderr);
        FirstStartWindow firstStart(program_.profile.windowCaption());
        firstStart.setWindowIcon(assets::windowIcon());
        if (program_.makeMediaChecks) firstStart.makeMediaChecks = program_.makeMediaChecks;
        if (firstStart.exec() != QDialog::Accepted) {
            hideForm();
            program_.endOnUnload = false;
            os.exit.endWithFailure();
            return;
        }
    }

    if (!platform::changeCurrentFolder(store::kDriveRoot)) {
        os.exit.fail(QStringLiteral("Cannot open the lesson library: the folder %1 does not exist.")
                         .arg(platform::hostPath(store::kDriveRoot)) +
                     libraryHelp());
        return;
    }
    QString error;
    if (!store::readSettingsRecord(settings_, &error)) {
        os.exit.fail(
            QStringLiteral("Cannot read the settings of the lesson library: %1").arg(error) +
            libraryHelp());
        return;
    }

    if (store::startsInViewer(settings_)) {
        program_.screens->form(ScreenId::Viewer).showForm();
        hideForm();
        program_.endOnUnload = false;
        unloadForm();
        program_.screens->discard(ScreenId::Menu);
    }
}

void MenuScreen::onKeyPress(int charCode) {
    if (charCode == 86 || charCode == 118) {
        open(ScreenId::Viewer, true);
    } else if (charCode == 71 || charCode == 103) {
        open(ScreenId::Information, true);
    } else if (charCode == 81 || charCode == 113) {
        quit();
    }
}

void MenuScreen::open(ScreenId screen, bool unloadMenu) {
    program_.screens->form(screen).showForm();
    hideForm();
    if (unloadMenu) {
        unloadForm();
        program_.screens->discard(ScreenId::Menu);
    }
}

void MenuScreen::quit() {
    hideForm();
    program_.endOnUnload = false;
    unloadForm();
    if (program_.screens->isLoaded(ScreenId::Viewer)) {
        program_.screens->form(ScreenId::Viewer).unloadForm();
    }
    program_.os.exit.endNow();
}

}  // namespace stepview
