// The lesson list: filling the lesson table and the list from the index, showing the first
// lesson, and setting the list's starting position.
#include <cmath>
#include <limits>

#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/viewer_screen.h"

namespace stepview {

void ViewerScreen::loadLessons() {
    forgetDecodedPicture();
    player->controls().stop();
    lessonList->clearEntries();
    player->setEnabled(false);
    player->setVisible(false);
    player->controls().stop();
    currentSlot = 0;

    store::LessonScan scan;
    QString error;
    if (!store::scanLessons(scan, &error)) {
        program_.os.exit.fail(QStringLiteral("Cannot read the lesson list: ") + error);
        return;
    }
    lessonTable = scan.table;
    indexStamp_ = scan.stamp;
    lessonList->addItems(scan.entries);
    setEntryTips(scan.descriptions);
    entrySlots = scan.entrySlots;
    currentRecord = scan.lastRecord;

    currentSlot = static_cast<qint16>(store::firstLessonSlot(lessonTable));
    if (currentSlot == 0) {
        // No lesson at all: nothing to show but an empty list.
        codeCaption->setCaption(QString());
        descriptionCaption->setCaption(QString());
        lessonPicture->clear();
        smallPicture->clear();
    } else {
        showCodeCaption();
        showPictures();
    }
    deleteYes->setVisible(false);
    deleteNo->setVisible(false);
    homeLessonNotice->setVisible(false);

    player->setVisible(false);
    player->controls().stop();
    lessonPicture->setVisible(true);
    smallPicture->setVisible(true);
    if (currentSlot != 0) {
        showCodeCaption();
        showPictures();
    }
    lastSelectedSlot = currentSlot;
    repeatOnButton->setVisible(true);
    repeatOffButton->setVisible(false);
    lessonList->setVisible(true);
    restoreSelection();
}

void ViewerScreen::setEntryTips(const QStringList& descriptions) {
    for (int row = 0; row < lessonList->count() && row < descriptions.size(); ++row)
        lessonList->item(row)->setToolTip(descriptions[row]);
}

int ViewerScreen::slotOfCode(const QString& code) const {
    if (code.isEmpty() || store::isEmptySlotCode(code)) return 0;
    for (int slot = 1; slot <= store::kSlotCount; ++slot) {
        if (lessonTable[std::size_t(slot)].trimmedCode == code) return slot;
    }
    return 0;
}

bool ViewerScreen::followIndexChanges() {
    if (store::indexStamp() == indexStamp_) return false;
    store::LessonScan scan;
    if (!store::scanLessons(scan, nullptr)) return false;
    // The codes the list position and the viewer stand on, read from the table as it was.
    const int position = lessonList->listPosition();
    const auto codeOf = [this](int slot) {
        const auto entry = store::entryOf(lessonTable, slot);
        return entry ? entry->trimmedCode : QString();
    };
    const QString selectedCode = codeOf(slotOfListPosition(position));
    const QString shownCode = codeOf(currentSlot);
    const QString lastSelectedCode = codeOf(lastSelectedSlot);

    lessonTable = scan.table;
    entrySlots = scan.entrySlots;
    indexStamp_ = scan.stamp;
    int row = entrySlots.indexOf(slotOfCode(selectedCode));
    if (row < 0 && position >= 0) row = qMin(position, int(scan.entries.size()) - 1);
    lessonList->replaceEntries(scan.entries, row);
    setEntryTips(scan.descriptions);
    // A slot of a lesson follows it; a lesson that is gone gives way to the one at the list
    // position. A slot that held no lesson stays as it is.
    const auto follow = [this](qint16& slot, const QString& code) {
        if (code.isEmpty() || store::isEmptySlotCode(code)) return;
        const int now = slotOfCode(code);
        slot = static_cast<qint16>(now != 0 ? now : slotOfListPosition(lessonList->listPosition()));
    };
    follow(currentSlot, shownCode);
    follow(lastSelectedSlot, lastSelectedCode);
    return true;
}

void ViewerScreen::restoreSelection() {
    if (tableScanned != 1) {
        currentSlot = 1;
        store::LessonScan rescan;
        QString error;
        if (!store::scanLessons(rescan, &error)) {
            program_.os.exit.fail(QStringLiteral("Cannot read the lesson list: ") + error);
            return;
        }
        lessonTable = rescan.table;
        // Slot 1 always holds the home lesson; a new lesson needs a free slot from 2 on.
        if (store::isIndexFull(lessonTable)) indexFullNotice->setVisible(true);
        currentSlot = lastSelectedSlot;
        tableScanned = 1;
    }

    // The starting position: the offset in ValueB of record 1 (not the settings record),
    // then one entry on. A step that fails is skipped.
    store::RecordFile index;
    QString error;
    if (index.open(store::kIndexPath, &error) && index.read(1, currentRecord, &error)) {
        const double offset = std::nearbyint(currentRecord.numericValue(store::Field::ValueB));
        if (offset >= std::numeric_limits<qint16>::min() &&
            offset <= std::numeric_limits<qint16>::max()) {
            listOffset = static_cast<qint16>(offset);
        }
    }
    index.close();
    lessonList->setListPosition(lessonList->listPosition() + listOffset);
    lessonList->setListPosition(lessonList->listPosition() + 1);
}

}  // namespace stepview
