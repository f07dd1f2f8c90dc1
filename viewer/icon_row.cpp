// The viewer's row of icon buttons: each slot is a picture with a transparent click area at
// the same place. Two-state slots hold a second picture and click area at that place; the
// creation order below gives each slot its front-to-back order (the last created lies in
// front). The pictures never take clicks, so a click reaches the front visible click area.
#include "assets/assets.h"
#include "viewer/frm_spell.h"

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

void FrmSpell::createIconRow(const ViewerLayout& layout) {
    // Pictures, back to front within each slot.
    Image4 = iconPicture(this, layout, IconSlot::MainMenu, Face::MainMenu);
    Label5image = iconPicture(this, layout, IconSlot::Previous, Face::LastLesson);
    Label6image = iconPicture(this, layout, IconSlot::Next, Face::NextLesson);
    Label2image = iconPicture(this, layout, IconSlot::Play, Face::PlayLesson);
    Pauseimage = iconPicture(this, layout, IconSlot::Pause, Face::PauseLesson);
    Pauseoffimage = iconPicture(this, layout, IconSlot::Pause, Face::PauseOff);
    Stopimage = iconPicture(this, layout, IconSlot::Stop, Face::StopLesson);
    VideomuteImage = iconPicture(this, layout, IconSlot::Mute, Face::SoundOff);
    videomuteoffimage = iconPicture(this, layout, IconSlot::Mute, Face::SoundOn);
    Videoautoimage = iconPicture(this, layout, IconSlot::AutoRepeat, Face::RotateOne);
    Arepeatoffimage = iconPicture(this, layout, IconSlot::AutoRepeat, Face::ExitRotate);
    // In the auto-advance slot the idle picture lies in front of the active one.
    videoautoffimage = iconPicture(this, layout, IconSlot::AutoAdvance, Face::ExitRotate);
    Arepeatimage = iconPicture(this, layout, IconSlot::AutoAdvance, Face::RotateAll);
    Label8image = iconPicture(this, layout, IconSlot::Sort, Face::SortLesson);
    Label7image = iconPicture(this, layout, IconSlot::Delete, Face::DeleteLesson);

    // Click areas, back to front within each slot: the second state in front.
    Label4 = clickArea(this, layout, IconSlot::MainMenu);
    Label5 = clickArea(this, layout, IconSlot::Previous);
    Label6 = clickArea(this, layout, IconSlot::Next);
    Label2 = clickArea(this, layout, IconSlot::Play);
    pause = clickArea(this, layout, IconSlot::Pause);
    Pauseoff = clickArea(this, layout, IconSlot::Pause);
    Pauseoff->setToolTip(QStringLiteral("Continue playing video lesson"));
    stop = clickArea(this, layout, IconSlot::Stop);
    Videomute = clickArea(this, layout, IconSlot::Mute);
    videomuteoff = clickArea(this, layout, IconSlot::Mute);
    Arepeat = clickArea(this, layout, IconSlot::AutoRepeat);
    Arepeatoff = clickArea(this, layout, IconSlot::AutoRepeat);
    Videoauto = clickArea(this, layout, IconSlot::AutoAdvance);
    Videoautoff = clickArea(this, layout, IconSlot::AutoAdvance);
    Label8 = clickArea(this, layout, IconSlot::Sort);
    Label7 = clickArea(this, layout, IconSlot::Delete);

    // At start every second state is hidden, and the repeat-on click area waits for the
    // lesson list's load to show it.
    for (QWidget* second : std::initializer_list<QWidget*>{
             Pauseoffimage, Pauseoff, videomuteoffimage, videomuteoff, Arepeatoffimage, Arepeatoff,
             videoautoffimage, Videoautoff, Arepeat}) {
        second->setVisible(false);
    }
}

IconSlotControls FrmSpell::iconSlot(IconSlot slot) const {
    switch (slot) {
        case IconSlot::MainMenu:
            return {Image4, Label4};
        case IconSlot::Previous:
            return {Label5image, Label5};
        case IconSlot::Next:
            return {Label6image, Label6};
        case IconSlot::Play:
            return {Label2image, Label2};
        case IconSlot::Pause:
            return {Pauseimage, pause, Pauseoffimage, Pauseoff};
        case IconSlot::Stop:
            return {Stopimage, stop};
        case IconSlot::Mute:
            return {VideomuteImage, Videomute, videomuteoffimage, videomuteoff};
        case IconSlot::AutoRepeat:
            return {Videoautoimage, Arepeat, Arepeatoffimage, Arepeatoff};
        case IconSlot::AutoAdvance:
            return {Arepeatimage, Videoauto, videoautoffimage, Videoautoff};
        case IconSlot::Sort:
            return {Label8image, Label8};
        case IconSlot::Delete:
            return {Label7image, Label7};
    }
    return {};
}

}  // namespace stepview
