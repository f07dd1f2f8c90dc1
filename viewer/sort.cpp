// The sort button: the index rebuilt in code order, then the viewer reloaded as when it
// opens. A click during a play ends that play first (the stop action).
#include "store/rebuild.h"
#include "viewer/viewer_screen.h"

namespace stepview {

void ViewerScreen::showProblem(const QString& text) {
    problemNotice->setCaption(text);
    problemNotice->setVisible(true);
    problemNotice->raise();
}

void ViewerScreen::sortClicked() {
    stopAction();
    currentSlot = 0;
    const store::RebuildResult rebuilt = store::rebuildIndex();
    // A failed rebuild leaves the index as it was; the viewer reloads it all the same.
    if (!rebuilt.ok)
        showProblem(QStringLiteral("The lessons could not be sorted: ") + rebuilt.error);
    lastSelectedSlot = currentSlot;
    tableScanned = 0;
    lessonList->clearEntries();
    lessonList->setVisible(false);
    lessonList->setVisible(true);
    sortButton->setVisible(true);
    lessonList->setFocus();
    loadLessons();
}

}  // namespace stepview
