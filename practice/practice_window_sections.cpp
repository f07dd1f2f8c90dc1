// What the practice view does for its sections and routines (practice_sections.h).
#include <QFileDialog>

#include "practice/notice_overlay.h"
#include "practice/practice_sections.h"
#include "practice/practice_window.h"
#include "practice/video_view.h"

namespace stepview::practice {

// Builds the callbacks through which the sections and routines reach the view, then hands them,
// the engine and both panels to PracticeSections; it dereferences engine_, so a media layer must
// exist before it is called.
void PracticeWindow::makeSections() {
    PracticeSections::View view;
    view.loopNow = [this] {
        const store::LessonPractice now = practiceNow();
        // The span runs from the loop's start to mark B; the other settings are copied from
        // practiceNow(), so a section keeps what the memory would keep for the lesson.
        store::Section section{.name = {}, .a = loop_.start(), .b = loop_.b()};
        section.speed = now.speed;
        section.mirror = now.mirror;
        section.zoom = now.zoom;
        section.zoomX = now.zoomX;
        section.zoomY = now.zoomY;
        section.gapSeconds = now.gapSeconds;
        section.trainer = now.trainer;
        section.countIn = now.countIn;
        return section;
    };
    view.apply = [this](const store::Section& section) { applySection(section); };
    view.openLesson = [this](const QString& code) { return openByCode(code); };
    view.inLibrary = [this](const QString& code) { return codes_.contains(code); };
    view.grid = [this] {
        // Without counts an empty BeatGrid is given.
        if (!counts_) return BeatGrid();
        return BeatGrid(counts_->settings().bpm, counts_->settings().one);
    };
    view.play = [this](qint64 fromMs) { startPlay(fromMs); };
    view.hold = [this] {
        if (counts_) counts_->cancelCountIn();
    };
    view.notice = [this](const QString& text) { video_->notices()->pass(text); };
    view.askFile = [this](bool save) {
        const QString filter = QStringLiteral("Sections and routines (*.json)");
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Export the routine"),
                                                   QString(), filter)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QString(),
                                                   filter);
    };
    sections_ = std::make_unique<PracticeSections>(*engine_, std::move(view), sectionsPanel_,
                                                   routinePanel_);
    // Any change to sections or routines is scheduled for saving and shown on the bar at once.
    connect(sections_.get(), &PracticeSections::changed, this, [this] {
        scheduleSave();
        refresh();
    });
}

void PracticeWindow::applySection(const store::Section& section) {
    // The old marks are cleared first, so a section whose b is below 0 leaves no B from before.
    loop_.clearMarks();
    loop_.setA(section.a);
    if (section.b >= 0) loop_.setB(section.b);
    loop_.setLoopOn(true);
    loop_.setSpeed(section.speed);
    loop_.setGapSeconds(section.gapSeconds);
    loop_.setTrainerOn(section.trainer);
    mirror_ = section.mirror;
    video_->setMirrored(mirror_);
    video_->setZoom(section.zoom, QPointF(section.zoomX, section.zoomY));
    if (counts_) {
        BeatSettings beats = counts_->settings();
        beats.countIn = section.countIn;
        counts_->setSettings(beats);
    }
    // A pending gap is dropped, and the new speed reaches the engine at once.
    gapTimer_.stop();
    if (engine_) engine_->setRate(loop_.speed());
}

bool PracticeWindow::openByCode(const QString& code) {
    const int index = codes_.indexOf(code);
    // Only a code in the list can open; the result tells whether the engine has a source after the
    // open.
    if (index < 0 || !engine_) return false;
    openLesson(index, false);
    return !engine_->source().isEmpty();
}

}  // namespace stepview::practice
