// The stop action, storeListPosition and the three ways out of the viewer. Ending the program at
// once runs no unload handling, so the Main Menu button stops the player and stores the list
// position itself before it hands over to the main menu.
#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/viewer_screen.h"

namespace stepview {

void ViewerScreen::stopAction() {
    videoStarted = 0;
    playMode = PlayMode::Normal;

    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    lessonPicture->setVisible(true);
    smallPicture->setVisible(true);

    // Mute slot idle.
    unmuteButton->setVisible(false);
    soundOnPicture->setVisible(false);
    muteButton->setVisible(true);
    soundOffPicture->setVisible(true);

    // Auto-repeat slot idle.
    repeatOffButton->setVisible(false);
    repeatExitPicture->setVisible(false);
    repeatOnButton->setVisible(true);
    repeatPicture->setVisible(true);

    // Auto-advance slot idle.
    advanceOffButton->setVisible(false);
    advanceExitPicture->setVisible(false);
    advanceOnButton->setVisible(true);
    advancePicture->setVisible(true);

    // A play waiting for the end of its video reads stopped at its next pass.
    player->controls().stop();
    player->settings().setMute(false);
    player->setVisible(false);
    player->setURL(QString());

    splash->setVisible(false);
}

bool ViewerScreen::storeListPosition() {
    player->controls().stop();
    player->setVisible(false);
    player->setURL(QString());
    player->setEnabled(false);

    splash->setVisible(false);

    repeatOnButton->setVisible(true);
    advancePicture->setVisible(true);
    repeatOffButton->setVisible(false);
    repeatExitPicture->setVisible(false);

    // The list position goes into ValueB of the settings record; the record's other fields
    // are written back as read.
    QString error;
    store::RecordFile index;
    bool stored = index.open(store::kIndexPath, &error) &&
                  index.read(store::kSettingsRecordNo, currentRecord, &error);
    if (stored) {
        currentRecord.setField(store::Field::ValueB,
                               store::listIndexText(lessonList->currentRow()));
        stored = index.write(store::kSettingsRecordNo, currentRecord, &error);
    }
    index.close();
    if (!stored) {
        // error names the index file and what went wrong.
        program_.os.exit.fail(QStringLiteral("Cannot store the list position in ") + error);
        return false;
    }
    return true;
}

void ViewerScreen::relaunch() {
    program_.startAndEnd(kViewerReturnExecutable);
}

// The Main Menu button.
void ViewerScreen::mainMenuClicked() {
    stopAction();
    if (!storeListPosition()) return;
    relaunch();
}

// The full-index message: back to the main menu without storing the list position.
void ViewerScreen::indexFullNoticeClicked() {
    relaunch();
}

// The user closed the window, or code unloaded it while changing screens (endOnUnload
// cleared just before).
void ViewerScreen::onUnload() {
    player->controls().stop();
    stopAction();
    if (!storeListPosition()) return;
    program_.endOnUnloadTest();
}

}  // namespace stepview
