// The playback buttons besides Play and Stop: pause and continue, sound off and on, and the
// two play modes, auto-repeat (one lesson again and again) and auto-advance (on through
// the list). The pictures of the two mode slots bear each other's button names on the
// original forms; here each is named by the slot it lies in.
#include "viewer/viewer_screen.h"

namespace stepview {

void ViewerScreen::pauseClicked() {
    // Failing steps are skipped; a state that cannot be read is not "playing".
    SkippedFailures skip(*this);
    bool playing = false;
    skip.run([&] { playing = player->playState() == player::Playing; });
    if (!playing) return;
    skip.run([this] { player->controls().pause(); });
    continuePicture->setVisible(true);
    continueButton->setVisible(true);
}

void ViewerScreen::continueClicked() {
    continuePicture->setVisible(false);
    continueButton->setVisible(false);
    pausePicture->setVisible(true);
    pauseButton->setVisible(true);
    player->controls().play();
}

void ViewerScreen::muteClicked() {
    muteOn = 1;
    player->settings().setMute(true);
    unmuteButton->setVisible(true);
    soundOnPicture->setVisible(true);
    muteButton->setVisible(false);
    soundOffPicture->setVisible(false);
}

void ViewerScreen::unmuteClicked() {
    muteOn = 0;
    player->settings().setMute(false);
    showMuteIdle();
}

void ViewerScreen::repeatOnClicked() {
    playMode = PlayMode::Repeat;
    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    // Auto-repeat slot active.
    repeatOnButton->setVisible(false);
    repeatOffButton->setVisible(true);
    repeatExitPicture->setVisible(true);
    repeatPicture->setVisible(true);
    // Auto-advance slot idle.
    advanceOffButton->setVisible(false);
    advanceExitPicture->setVisible(false);
    advanceOnButton->setVisible(true);
    advancePicture->setVisible(true);

    playClicked();
    splash->setVisible(false);
}

void ViewerScreen::repeatOffClicked() {
    playMode = PlayMode::Normal;
    stopAction();
}

void ViewerScreen::advanceOnClicked() {
    playMode = PlayMode::Advance;
    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    // Auto-advance slot active.
    advanceExitPicture->setVisible(true);
    advanceOffButton->setVisible(true);
    advanceOnButton->setVisible(false);
    advancePicture->setVisible(false);
    // The auto-repeat slot shows Rotate One and takes repeat on; its exit picture and
    // repeat-off click area stay as they are.
    repeatPicture->setVisible(true);
    repeatOnButton->setVisible(true);

    playClicked();
    // Once the run has ended, the auto-repeat slot shows Rotate One with repeat off in
    // front: its first click ends the play mode.
    splash->setVisible(false);
    repeatOffButton->setVisible(true);
    repeatExitPicture->setVisible(false);
}

void ViewerScreen::advanceOffClicked() {
    playMode = PlayMode::Normal;
    player->controls().stop();
    advanceOnButton->setVisible(true);
    repeatPicture->setVisible(true);
    advanceOffButton->setVisible(false);
    advanceExitPicture->setVisible(false);
    stopAction();
}

}  // namespace stepview
