/*
 * Runs the main menu form: its constructor places the three clickable labels and the hidden
 * wrong-screen notice from the build's menu layout, and onLoad decides what happens at start.
 * onLoad asks resolutionDispatch about the primary screen and may hand over to the other build. It
 * then enters the library folder and reads its settings, ending the program with help text when
 * either fails, and may go straight on to the viewer. Clicks and the V, G and Q keys open the
 * viewer or the information screen, or quit.
 */
#include "app/frm_main.h"

#include "app/resolution_dispatch.h"
#include "assets/assets.h"
#include "platform/paths.h"
#include "store/library_paths.h"
#include "store/settings.h"
#include "ui/look.h"

namespace stepview {

namespace {

// Follows the report of a missing or unreadable library: where the library is expected and
// how to make one, for the first start after installing.
QString libraryHelp() {
    // Starts with a blank line so that it reads as its own paragraph after the failure message it
    // is appended to.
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

FrmMain::FrmMain(Program& program)
    : ui::Form(program.profile.windowCaption(), program.profile.windowSize), program_(program) {
    const MenuLayout& layout = program.profile.menu;
    setWindowIcon(assets::windowIcon());
    setBackground(assets::menuBackground(
        program.profile.designScreen(), size(), ui::toPixels(layout.lblSpell),
        ui::toPixels(layout.lblhelp), ui::toPixels(layout.lblQuit)));

    // Created back to front: the last one lies on top.
    lblSpell = new ui::Label(this, layout.lblSpell);
    lblhelp = new ui::Label(this, layout.lblhelp);
    lblQuit = new ui::Label(this, layout.lblQuit);
    wrongres = new ui::Label(this, layout.wrongres);
    wrongres->setCaption(layout.wrongresCaption);
    wrongres->setBorder(true);
    wrongres->setBackColor(ui::kDefaultFace);
    wrongres->setForeColor(ui::kDefaultText);
    wrongres->setFont(ui::classicFont(QStringLiteral("MS Sans Serif"), 12));
    wrongres->setVisible(false);

    connect(lblSpell, &ui::Label::clicked, this, [this] { open(ScreenId::Viewer, false); });
    connect(lblhelp, &ui::Label::clicked, this, [this] { open(ScreenId::Information, false); });
    connect(lblQuit, &ui::Label::clicked, this, &FrmMain::quit);
    connect(wrongres, &ui::Label::clicked, this, &FrmMain::quit);
}

void FrmMain::onLoad() {
    platform::Services& os = program_.os;

    const QSize screen = os.screen.primaryScreenSize();
    const DispatchOutcome dispatch =
        resolutionDispatch(program_.profile.build, screen.width(), screen.height());
    // The notice and the hand-over are independent: the notice can be shown while the program goes
    // on, and a hand-over returns before the rest of onLoad runs.
    if (dispatch.showWrongres) wrongres->setVisible(true);
    if (!dispatch.startExecutable.isEmpty()) {
        program_.startAndEnd(dispatch.startExecutable);
        return;
    }

    program_.EndOnUnload = true;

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

    // Going straight to the viewer: it is shown before the menu hides, EndOnUnload, set true
    // above, is cleared before unloadForm as quit does, and the menu is then discarded from the
    // screens.
    if (store::startsInViewer(settings_)) {
        program_.screens->form(ScreenId::Viewer).showForm();
        hideForm();
        program_.EndOnUnload = false;
        unloadForm();
        program_.screens->discard(ScreenId::Menu);
    }
}

void FrmMain::onKeyPress(int charCode) {
    // 86 and 118 are the ASCII codes of V and v, 71 and 103 of G and g, 81 and 113 of Q and q; any
    // other key does nothing.
    if (charCode == 86 || charCode == 118) {
        open(ScreenId::Viewer, true);
    } else if (charCode == 71 || charCode == 103) {
        open(ScreenId::Information, true);
    } else if (charCode == 81 || charCode == 113) {
        quit();
    }
}

// Clicks pass false, which keeps the menu loaded and only hidden; keys pass true, which unloads it
// and discards it from the screens.
void FrmMain::open(ScreenId screen, bool unloadMenu) {
    program_.screens->form(screen).showForm();
    hideForm();
    if (unloadMenu) {
        unloadForm();
        program_.screens->discard(ScreenId::Menu);
    }
}

// The flag is cleared before this form unloads, the viewer is unloaded only when it was loaded,
// and endNow then ends the program.
void FrmMain::quit() {
    hideForm();
    program_.EndOnUnload = false;
    unloadForm();
    if (program_.screens->isLoaded(ScreenId::Viewer)) {
        program_.screens->form(ScreenId::Viewer).unloadForm();
    }
    program_.os.exit.endNow();
}

}  // namespace stepview
