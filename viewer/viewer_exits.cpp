// The stop action, Repoff and the three ways out of the viewer. Ending the program at once
// runs no unload handling, so the Main Menu button stops the player and stores the list
// position itself before it hands over to the main menu.
#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/frm_spell.h"

namespace stepview {

void FrmSpell::stopAction() {
    VideoStarted = 0;
    PlayMode = 0;

    Label8->setVisible(true);
    Label8image->setVisible(true);
    Image1->setVisible(true);
    Image2->setVisible(true);

    // Mute slot idle.
    videomuteoff->setVisible(false);
    videomuteoffimage->setVisible(false);
    Videomute->setVisible(true);
    VideomuteImage->setVisible(true);

    // Auto-repeat slot idle.
    Arepeatoff->setVisible(false);
    Arepeatoffimage->setVisible(false);
    Arepeat->setVisible(true);
    Videoautoimage->setVisible(true);

    // Auto-advance slot idle.
    Videoautoff->setVisible(false);
    videoautoffimage->setVisible(false);
    Videoauto->setVisible(true);
    Arepeatimage->setVisible(true);

    // A play waiting for the end of its video reads stopped at its next pass.
    WindowsMediaPlayer1->controls().stop();
    WindowsMediaPlayer1->settings().setMute(false);
    WindowsMediaPlayer1->setVisible(false);
    WindowsMediaPlayer1->setURL(QString());

    Image3->setVisible(false);
}

bool FrmSpell::Repoff() {
    WindowsMediaPlayer1->controls().stop();
    WindowsMediaPlayer1->setVisible(false);
    WindowsMediaPlayer1->setURL(QString());
    WindowsMediaPlayer1->setEnabled(false);

    Image3->setVisible(false);

    Arepeat->setVisible(true);
    Arepeatimage->setVisible(true);
    Arepeatoff->setVisible(false);
    Arepeatoffimage->setVisible(false);

    // The list position goes into ValueB of the settings record; the record's other fields
    // are written back as read.
    QString error;
    store::RecordFile index;
    bool stored = index.open(store::kIndexPath, &error) &&
                  index.read(store::kSettingsRecordNo, CurrentRecord, &error);
    if (stored) {
        CurrentRecord.setField(store::Field::ValueB, store::listIndexText(List1->currentRow()));
        stored = index.write(store::kSettingsRecordNo, CurrentRecord, &error);
    }
    index.close();
    if (!stored) {
        // error names the index file and what went wrong.
        program_.os.exit.fail(QStringLiteral("Cannot store the list position in ") + error);
        return false;
    }
    return true;
}

void FrmSpell::relaunch() {
    program_.startAndEnd(kViewerReturnExecutable);
}

// The Main Menu button.
void FrmSpell::mainMenuClicked() {
    stopAction();
    if (!Repoff()) return;
    relaunch();
}

// The full-index message: back to the main menu without storing the list position.
void FrmSpell::datafullClicked() {
    relaunch();
}

// The user closed the window, or code unloaded it while changing screens (EndOnUnload
// cleared just before).
void FrmSpell::onUnload() {
    WindowsMediaPlayer1->controls().stop();
    stopAction();
    if (!Repoff()) return;
    program_.endOnUnloadTest();
}

}  // namespace stepview
