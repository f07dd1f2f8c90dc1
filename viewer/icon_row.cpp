// The viewer's row of icon buttons: each slot is a picture with a transparent click area at
// the same place. Two-state slots hold a second picture and click area at that place; the
// creation order below gives each slot its front-to-back order (the last created lies in
// front). The pictures never take clicks, so a click reaches the front visible click area.
#include "assets/assets.h"
#include "viewer/viewer_screen.h"

namespace stepview {

namespace {

using assets::Face;

ui::Picture* iconPicture(QWidget* parent, const ViewerLayout& layout, IconSlot slot, Face face) {
    auto* picture = new ui::Picture(parent, layout.iconPicture(slot));
    picture->setPicture(assets::buttonFace(face));
    return picture;
}

ui::Label* clickArea(QWidget* parent, const ViewerLayout& layout, IconSlot slot) {
    return new ui::Label(parent, layout.iconClickArea(slot));
}

}  // namespace

void ViewerScreen::createIconRow(const ViewerLayout& layout) {
    // Pictures, back to front within each slot.
    mainMenuPicture = iconPicture(this, layout, IconSlot::MainMenu, Face::MainMenu);
    previousPicture = iconPicture(this, layout, IconSlot::Previous, Face::LastLesson);
    nextPicture = iconPicture(this, layout, IconSlot::Next, Face::NextLesson);
    playPicture = iconPicture(this, layout, IconSlot::Play, Face::PlayVideo);
    pausePicture = iconPicture(this, layout, IconSlot::Pause, Face::PauseLesson);
    continuePicture = iconPicture(this, layout, IconSlot::Pause, Face::PauseOff);
    stopPicture = iconPicture(this, layout, IconSlot::Stop, Face::StopLesson);
    soundOffPicture = iconPicture(this, layout, IconSlot::Mute, Face::SoundOff);
    soundOnPicture = iconPicture(this, layout, IconSlot::Mute, Face::SoundOn);
    repeatPicture = iconPicture(this, layout, IconSlot::AutoRepeat, Face::RotateOne);
    repeatExitPicture = iconPicture(this, layout, IconSlot::AutoRepeat, Face::ExitRotate);
    // In the auto-advance slot the idle picture lies in front of the active one.
    advanceExitPicture = iconPicture(this, layout, IconSlot::AutoAdvance, Face::ExitRotate);
    advancePicture = iconPicture(this, layout, IconSlot::AutoAdvance, Face::RotateAll);
    sortPicture = iconPicture(this, layout, IconSlot::Sort, Face::SortLesson);
    deletePicture = iconPicture(this, layout, IconSlot::Delete, Face::DeleteLesson);

    // Click areas, back to front within each slot: the second state in front.
    mainMenuButton = clickArea(this, layout, IconSlot::MainMenu);
    previousButton = clickArea(this, layout, IconSlot::Previous);
    nextButton = clickArea(this, layout, IconSlot::Next);
    playButton = clickArea(this, layout, IconSlot::Play);
    pauseButton = clickArea(this, layout, IconSlot::Pause);
    continueButton = clickArea(this, layout, IconSlot::Pause);
    continueButton->setToolTip(QStringLiteral("Continue playing video lesson"));
    stopButton = clickArea(this, layout, IconSlot::Stop);
    muteButton = clickArea(this, layout, IconSlot::Mute);
    unmuteButton = clickArea(this, layout, IconSlot::Mute);
    repeatOnButton = clickArea(this, layout, IconSlot::AutoRepeat);
    repeatOffButton = clickArea(this, layout, IconSlot::AutoRepeat);
    advanceOnButton = clickArea(this, layout, IconSlot::AutoAdvance);
    advanceOffButton = clickArea(this, layout, IconSlot::AutoAdvance);
    sortButton = clickArea(this, layout, IconSlot::Sort);
    deleteButton = clickArea(this, layout, IconSlot::Delete);

    // At start every second state is hidden, and the repeat-on click area waits for the
    // lesson list's load to show it.
    for (QWidget* second : std::initializer_list<QWidget*>{
             continuePicture, continueButton, soundOnPicture, unmuteButton, repeatExitPicture,
             repeatOffButton, advanceExitPicture, advanceOffButton, repeatOnButton}) {
        second->setVisible(false);
    }
}

IconSlotControls ViewerScreen::iconSlot(IconSlot slot) const {
    switch (slot) {
        case IconSlot::MainMenu:
            return {mainMenuPicture, mainMenuButton};
        case IconSlot::Previous:
            return {previousPicture, previousButton};
        case IconSlot::Next:
            return {nextPicture, nextButton};
        case IconSlot::Play:
            return {playPicture, playButton};
        case IconSlot::Pause:
            return {pausePicture, pauseButton, continuePicture, continueButton};
        case IconSlot::Stop:
            return {stopPicture, stopButton};
        case IconSlot::Mute:
            return {soundOffPicture, muteButton, soundOnPicture, unmuteButton};
        case IconSlot::AutoRepeat:
            return {repeatPicture, repeatOnButton, repeatExitPicture, repeatOffButton};
        case IconSlot::AutoAdvance:
            return {advancePicture, advanceOnButton, advanceExitPicture, advanceOffButton};
        case IconSlot::Sort:
            return {sortPicture, sortButton};
        case IconSlot::Delete:
            return {deletePicture, deleteButton};
    }
    return {};
}

}  // namespace stepview
