// Selecting a lesson: the list's selection event, Enter, and the Previous and Next buttons.
// Every change of the list position raises the selection event, which runs to its end
// (continuation of playback included) before the code that changed the position goes on.
#include <QPixmap>

#include "platform/paths.h"
#include "store/file_ops.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/viewer_screen.h"

namespace stepview {

int ViewerScreen::slotOfListPosition(int position) const {
    if (position < 0) return 0;
    // Each entry selects the slot it was read from, also where a gap lies between lessons.
    if (position < entrySlots.size()) return entrySlots[position];
    return position + 1;
}

bool ViewerScreen::readSelectedSlot() {
    followIndexChanges();
    currentSlot = static_cast<qint16>(qMax(slotOfListPosition(lessonList->listPosition()), 1));
    store::RecordFile index;
    store::LessonRecord read;
    QString error;
    if (!index.open(store::kIndexPath, &error) || !index.read(currentSlot, read, &error)) {
        return false;
    }
    currentRecord = store::withCodeLeftAligned(read);
    return true;
}

void ViewerScreen::showCodeCaption() {
    if (const auto entry = store::entryOf(lessonTable, currentSlot)) {
        codeCaption->setCaption(u' ' + store::shownOnOneLine(entry->trimmedCode) + u' ');
    }
}

void ViewerScreen::showCaptions() {
    showCodeCaption();
    descriptionCaption->setCaption(store::shownOnOneLine(currentRecord.description()));
}

void ViewerScreen::showPictures() {
    const auto entry = store::entryOf(lessonTable, currentSlot);
    if (!entry) return;
    const QString path = store::mediaPath(entry->trimmedCode, QStringLiteral(".jpg"));
    if (decodedPicturePath_ == path) return;
    decodedPicturePath_ = path;
    // A picture that cannot be read shows as an empty box, never as the previous lesson's.
    if (path.isEmpty()) {
        lessonPicture->clear();
        smallPicture->clear();
        return;
    }
    // Only a regular file is read: a FIFO or a device would hold the viewer for ever.
    const QString file = platform::findPath(path);
    if (!store::checkMediaFile(file, store::kMaxPictureBytes, nullptr)) {
        lessonPicture->clear();
        smallPicture->clear();
        return;
    }
    const auto picture = pictureDecoder_.decode(file);
    lessonPicture->setPicture(picture);
    smallPicture->setPicture(picture);
}

void ViewerScreen::hideDeleteOverlays() {
    deletePrompt->setVisible(false);
    deleteYes->setVisible(false);
    deleteNo->setVisible(false);
    homeLessonNotice->setVisible(false);
}

bool ViewerScreen::showSelectedLesson() {
    if (!readSelectedSlot()) return false;
    showCaptions();
    showPictures();
    smallPicture->setVisible(true);
    return true;
}

void ViewerScreen::lessonSelected() {
    forgetDecodedPicture();
    player->controls().stop();
    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    splash->setVisible(false);

    // The entry chosen is the one the list showed, also when another program changed the
    // index since.
    followIndexChanges();
    currentSlot = static_cast<qint16>(slotOfListPosition(lessonList->listPosition()));
    lastSelectedSlot = currentSlot;
    if (currentSlot <= 0) currentSlot = 1;
    readSelectedSlot();
    showSelectedLesson();

    player->setVisible(false);
    smallPicture->setVisible(true);
    showCaptions();
    showPictures();
    hideDeleteOverlays();
    continuePlayback();
}

void ViewerScreen::enterPressed() {
    // An empty list has no lesson to show again.
    if (lessonList->count() == 0) return;
    forgetDecodedPicture();
    readSelectedSlot();
    showCaptions();
    showPictures();
    hideDeleteOverlays();
}

void ViewerScreen::leaveLessonOnShow(bool showAdvancePicture, bool clearVideo) {
    videoStarted = 0;
    sortButton->setVisible(true);
    sortPicture->setVisible(true);
    player->controls().stop();
    repeatOnButton->setVisible(true);
    advancePicture->setVisible(showAdvancePicture);
    repeatOffButton->setVisible(false);
    repeatExitPicture->setVisible(false);
    splash->setVisible(false);
    player->setVisible(false);
    if (clearVideo) player->setURL(QString());
    lessonPicture->setVisible(true);
    smallPicture->setVisible(true);
}

void ViewerScreen::previousClicked() {
    leaveLessonOnShow(true, true);
    if (lessonList->listPosition() < 1) lessonList->setListPosition(1);
    lessonList->setListPosition(lessonList->listPosition() - 1);
    showCodeCaption();
    hideDeleteOverlays();
}

// Next keeps the video's address, and in auto-advance mode the Rotate All picture hidden:
// it is also how auto-advance moves on.
void ViewerScreen::nextClicked() {
    leaveLessonOnShow(playMode != PlayMode::Advance, false);
    lessonList->setListPosition(lessonList->listPosition() + 1);
    showCodeCaption();
    hideDeleteOverlays();
}

}  // namespace stepview
