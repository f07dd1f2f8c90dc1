// What the practice view does with files from outside the library (outside_files.h): those
// it was opened on, those dropped on it, and a file added to the library while on show.
#include "practice/control_bar.h"
#include "practice/outside_files.h"
#include "practice/practice_window.h"
#include "practice/take_side.h"
#include "practice/video_drop.h"

namespace stepview::practice {

QString PracticeWindow::shownName() const {
    return outside_ && index_ >= 0 ? outside_->title(index_) : code();
}

void PracticeWindow::keptAsLesson(int index, const QString& lessonCode) {
    if (!outside_ || index < 0 || index >= codes_.size()) return;
    const bool onShow = index == index_;
    // A library made by the add: the memory can be kept from now on.
    if (!memory_.writable()) memory_.load();
    const QString key = codes_[index];
    if (!key.isEmpty()) {
        if (onShow) memory_.remember(key, practiceNow());
        memory_.moveEntry(key, lessonCode);
    }
    outside_->addedAs(index, lessonCode);
    codes_[index] = lessonCode;
    if (!onShow) {
        memory_.save();
        return;
    }
    bar_->showAddToLibrary(false);
    setWindowTitle(shownName() + QStringLiteral(" \u2013 Practice \u2013 StepView"));
    // The lesson's video is noted, as when a lesson is opened.
    memory_.lesson(lessonCode);
    saveNow();
}

void PracticeWindow::practiseFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    leaveLesson();
    index_ = -1;
    if (outside_ && !ownFiles_) {
        *outside_ = OutsideFiles(paths);
    } else {
        ownFiles_ = std::make_unique<OutsideFiles>(paths);
        outside_ = ownFiles_.get();
    }
    codes_ = QStringList(outside_->count());
    openLesson(0, true);
}

void PracticeWindow::makeDrops() {
    drops_ = std::make_unique<VideoDrop>(
        *this, [this] { return takes_->lessonCode(); },
        [this](const QStringList& videos) { practiseFiles(videos); },
        [this](const QString& video) { takes_->addTake(video); });
}

}  // namespace stepview::practice
