// Deleting the lesson on show: the prompt, NO, the home lesson's message, YES, and the
// reload after a deletion. The file work (finding the record, packing, sorting, the media
// files) is the store's; the viewer shows the outcome.
#include "store/deletion.h"
#include "library/lesson_deletion.h"
#include "store/record_file.h"
#include "store/takes.h"
#include "viewer/viewer_screen.h"

namespace stepview {

std::optional<QString> ViewerScreen::shownLessonCode() const {
    const auto entry = store::entryOf(lessonTable, currentSlot);
    if (!entry || store::isEmptySlotCode(entry->trimmedCode)) return std::nullopt;
    return entry->trimmedCode;
}

void ViewerScreen::deleteClicked() {
    player->controls().stop();
    splash->setVisible(false);
    const std::optional<QString> code = shownLessonCode();
    // No lesson on show (an empty library): there is nothing to delete.
    if (!code) return;
    showCaptions();
    lessonPicture->setVisible(true);
    smallPicture->setVisible(true);
    forgetDecodedPicture();
    showPictures();

    homeLessonNotice->setVisible(false);
    deleteYes->setVisible(true);
    deleteNo->setVisible(true);
    deletePrompt->setVisible(true);
    // The dancer's takes of the lesson go with it: the prompt says so.
    const qsizetype takes = store::listTakes(*code).size();
    QString prompt = QStringLiteral("       DELETE THIS LESSON?");
    if (takes == 1) prompt += QStringLiteral("\n       AND ITS TAKE");
    if (takes > 1) prompt += QStringLiteral("\n       AND ITS %1 TAKES").arg(takes);
    deletePrompt->setCaption(prompt);
    if (*code == store::kHomeLessonCode) {
        homeLessonNotice->setVisible(true);
        deletePrompt->setVisible(false);
        deleteYes->setVisible(false);
        deleteNo->setVisible(false);
    }
    // Whatever shows over the picture area (the player after a play, a notice) lies behind
    // the prompt and the message while they are open.
    for (QWidget* overlay : {deletePrompt, deleteYes, deleteNo, homeLessonNotice}) overlay->raise();
}

void ViewerScreen::onKeyPress(int charCode) {
    // Esc answers NO to the prompt, and closes the home lesson's message.
    constexpr int kEscape = 27;
    if (charCode != kEscape) return;
    if (!deletePrompt->isHidden() || !deleteNo->isHidden()) {
        runClick(&ViewerScreen::deleteNoClicked, QStringLiteral("keep the lesson"));
    } else if (!homeLessonNotice->isHidden()) {
        runClick(&ViewerScreen::homeLessonNoticeClicked, QStringLiteral("close the message"));
    }
}

void ViewerScreen::deleteNoClicked() {
    player->controls().stop();
    hideDeleteOverlays();
}

void ViewerScreen::homeLessonNoticeClicked() {
    player->controls().stop();
    hideDeleteOverlays();
}

void ViewerScreen::chooseLessonAfterDeletion(const QList<store::LessonRecord>& packedSlots) {
    // The table is the one loaded before the deletion: the deleted lesson's own slot still
    // counts, so the search ends, unless the table holds no lesson at all.
    if (store::firstLessonSlot(lessonTable) == 0) return;
    do {
        if (currentSlot >= 1 && currentSlot <= packedSlots.size()) {
            currentRecord = packedSlots[currentSlot - 1];
        }
        if (currentSlot == store::kSlotCount) currentSlot = 0;
        currentSlot = static_cast<qint16>(qMax(currentSlot + 1, 1));
    } while (!shownLessonCode());
}

void ViewerScreen::deleteYesClicked() {
    using Outcome = store::DeletionResult::Outcome;
    player->controls().stop();
    const std::optional<QString> code = shownLessonCode();
    if (!code) {
        hideDeleteOverlays();
        return;
    }
    store::DeletionResult deleted;
    if (*code != store::kHomeLessonCode) {
        deleted = library::deleteLesson(*code, currentSlot);
        if (deleted.outcome == Outcome::NotFound) {
            // The index changed on disk since the list was loaded: nothing was touched.
            relaunch();
            return;
        }
        if (deleted.outcome == Outcome::Failed) {
            hideDeleteOverlays();
            showProblem(
                QStringLiteral("The lesson %1 could not be deleted: %2").arg(*code, deleted.error));
            return;
        }
        lastSelectedSlot = currentSlot;
    }

    tableScanned = 0;
    currentSlot = lastSelectedSlot;
    lessonList->clearEntries();
    hideDeleteOverlays();
    chooseLessonAfterDeletion(deleted.packedSlots);
    forgetDecodedPicture();
    showPictures();
    showCaptions();
    hideDeleteOverlays();

    muteButton->setVisible(false);
    soundOnPicture->setVisible(false);
    advanceOnButton->setVisible(false);
    sortButton->setVisible(false);
    repeatOffButton->setVisible(false);
    repeatExitPicture->setVisible(false);
    rebuildAfterDeletion();
    if (program_.os.exit.ending()) return;
    stopAction();
    if (!deleted.mediaNotDeleted.isEmpty()) {
        showProblem(QStringLiteral("The lesson is deleted, but not all of its files: ") +
                    deleted.mediaNotDeleted.join(QStringLiteral("; ")));
    }
}

void ViewerScreen::rebuildAfterDeletion() {
    player->controls().stop();
    // The store packed and sorted the index as it deleted the lesson.
    currentSlot = 0;
    lastSelectedSlot = currentSlot;
    tableScanned = 0;
    lessonList->clearEntries();
    lessonList->setVisible(false);
    lessonList->setVisible(true);
    for (QWidget* shown : std::initializer_list<QWidget*>{
             sortButton, sortPicture, deleteButton, deletePicture, muteButton, soundOffPicture,
             advanceOnButton, repeatPicture, repeatOnButton, advancePicture}) {
        shown->setVisible(true);
    }
    lessonList->setFocus();
    // The list is empty now: the stored list position is -1.
    storeListPosition();
    loadLessons();
}

}  // namespace stepview
