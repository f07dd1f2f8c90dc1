// The stop action, storeListPosition and the three ways out of the viewer. Ending the program at
// once runs no unload handling, so the Main Menu button stops the player and stores the list
// position itself before it hands over to the main menu.
#include <QDebug>
#include "store/library_paths.h"

#include "store/settings.h"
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

    // The list position goes into ValueB of the settings record, read and written under the
    // library lock; the record's other fields are written back as read. The position is no
    // reason to keep the user in the viewer: a failure is noticed and the way out goes on.
    QString error;
    if (!store::storeListIndex(lessonList->currentRow(), &error, &currentRecord)) {
        // error names the file and what went wrong.
        qWarning().noquote() << QStringLiteral("Cannot store the list position in ") + error;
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
    storeListPosition();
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
    storeListPosition();
    program_.endOnUnloadTest();
}

}  // namespace stepview
