#pragma once

#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>

#include "player/media_engine.h"
#include "practice/beat_grid.h"
#include "practice/lesson_sections.h"
#include "practice/practice_keys.h"
#include "practice/routine_runner.h"
#include "practice/section_runner.h"
#include "store/routines.h"

// The practice view's sections and routines: the lesson's sections (saved from the loop,
// gone through, renamed, given the loop's marks, deleted, and those changes taken back), kept in
// the store after each change; the section runner that plays them with their repeats, and the
// routine runner across lessons; the two panels that show them. The window gives what it must do
// through View and forwards its frames, its file's end and the keys of these actions.
namespace stepview::practice {

class RoutinePanel;
class SectionsPanel;

class PracticeSections final : public QObject, public RoutineHost {
    Q_OBJECT

public:
    struct View {
        // The loop on show and how it plays, as an unnamed section.
        std::function<store::Section()> loopNow;
        // The section's loop, speed, mirror, zoom, gap, trainer and count-in take effect.
        std::function<void(const store::Section&)> apply;
        // Opens the lesson for a routine's step, paused; false when it cannot be.
        std::function<bool(const QString& code)> openLesson;
        // True while the library holds the lesson.
        std::function<bool(const QString& code)> inLibrary;
        std::function<BeatGrid()> grid;
        // Plays from fromMs, counted in where the count-in is on.
        std::function<void(qint64 fromMs)> play;
        // The play is held: a count-in under way is called off.
        std::function<void()> hold;
        std::function<void(const QString& text)> notice;
        // A file to export to (save) or import from; empty: cancelled.
        std::function<QString(bool save)> askFile;
    };

    PracticeSections(player::MediaEngine& engine, View view, SectionsPanel* sectionsPanel,
                     RoutinePanel* routinePanel, QObject* parent = nullptr);
    // Waits for the sections' saves under way.
    ~PracticeSections() override;

    // A widget holding the picture with the two panels (hidden at first) at its right.
    static QWidget* besidePicture(QWidget* picture, SectionsPanel* sectionsPanel,
                                  RoutinePanel* routinePanel, QWidget* parent);
    SectionsPanel* sectionsPanel() const { return sectionsPanel_; }
    RoutinePanel* routinePanel() const { return routinePanel_; }

    // The window opened a lesson: its sections show. One opened by hand ends what played.
    void lessonOpened(const QString& code);
    // A frame came: true when it lies past the section playing, not to be shown.
    bool frameShown(qint64 frameMs);
    // The file ended: true when a section took it as its repeat's end.
    bool fileEnded();
    // The dancer took the play over (a seek, a mark): the sections stop running.
    void stopPlaying();

    // Carries out one of the sections' and routines' actions; false for any other. While a
    // section or a routine plays, Space pauses and resumes it (a gap or count-in under way is
    // held at A), and while a routine runs, Page Up / Page Down skip its steps.
    bool act(Action action);
    bool routineRunning() const { return routine_.running(); }

    const LessonSections& sections() const { return sections_; }
    SectionRunner& runner() { return runner_; }
    RoutineRunner& routineRunner() { return routine_; }
    // The routine the panel shows; -1 for none.
    int routineIndex() const { return routineIndex_; }
    const QList<store::Routine>& routines() const { return routines_; }

    // Where export and import ask for their file (the tests answer without a dialog).
    void setFileAsker(std::function<QString(bool save)> ask) { view_.askFile = std::move(ask); }
    // Waits until the sections changed so far are on the disk (or their save failed).
    void waitForSaves() { saver_.waitForDone(); }

    bool openRoutineLesson(const QString& code) override;
    QList<store::Section> routineSections(const QString& code) override;

signals:
    // What the view shows of the loop may have changed.
    void changed();

private:
    void goTo(int index);
    void saveNew();
    void removeCurrent();
    // The section chosen takes the loop's A-B, snapped to the counts as a new one is.
    void takeLoop();
    void undo();
    void rename(int index, const QString& name);
    void saveSections();
    void queueSave(const QString& code, const QList<store::Section>& sections);
    void showSections();
    void loadRoutines(const QString& select = {});
    void showRoutine();
    void changeRoutine(const std::function<void(store::Routine&)>& edit, int select = -2);
    void newRoutine();
    // Adds the section on show (none: the whole lesson) as a step, through the ramp if set.
    void addStep(const store::SpeedRamp& ramp = {});
    void moveStep(int from, int to);
    void runRoutine();
    void togglePause();
    void exportRoutine();
    void importFile();
    void showProgress();
    void tell(const QString& text);
    // A file's problem is told once, however often it is read.
    void tellOnce(const QString& text);

    View view_;
    SectionRunner runner_;
    RoutineRunner routine_;
    LessonSections sections_;
    SectionsPanel* sectionsPanel_ = nullptr;
    RoutinePanel* routinePanel_ = nullptr;
    QList<store::Routine> routines_;
    int routineIndex_ = -1;
    int step_ = -1;
    bool opening_ = false;  // a routine opens a lesson
    // The sections are written off the screen's thread, one save after the other.
    QThreadPool saver_;
    QSet<QString> told_;
};

}  // namespace stepview::practice
