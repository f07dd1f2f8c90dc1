/*
 * Wires the practice view's sections and routines to their two panels, the section runner and the
 * routine runner. Panel signals and act() edit sections_ or routines_, then save the change:
 * sections go through the single-thread saver_, routines are written at once. The panels are then
 * redrawn through showSections or showRoutine. showProgress refreshes the countdown and the
 * routine status after anything that may move them. The runner's repeatStarted pushes the playing
 * section into the view, with the runner's own speed. opening_ lets a routine open lessons without
 * stopping itself.
 */
#include "practice/practice_sections.h"

#include <QHBoxLayout>
#include <QTimer>

#include "library/practice_transfer.h"
#include "practice/routine_panel.h"
#include "practice/section_snap.h"
#include "practice/sections_panel.h"

namespace stepview::practice {

namespace {

// A section saved from the loop is repeated this often unless a routine says otherwise.
constexpr int kNewSectionRepeats = 4;
// Delay before a failed sections save is queued again; each failed try tells its error anew.
constexpr int kRetrySaveMs = 1000;

// One routine step's panel line: the lesson, then " (whole)" or " / section". A set ramp replaces
// the repeats and speed with its range, step and repeats per speed. Otherwise the repeats (or
// "endless") follow, and the speed when above 0.
QString stepLine(const store::RoutineStep& step) {
    QString line = step.lesson;
    line +=
        step.section.isEmpty() ? QStringLiteral(" (whole)") : QStringLiteral(" / ") + step.section;
    if (step.ramp.isSet()) {
        // "0.60–0.90× by 0.05 · ×1 each"
        return line + QStringLiteral(" \u00b7 %1\u2013%2 by %3 \u00b7 \u00d7%4 each")
                          .arg(QString::number(step.ramp.from, 'f', 2), speedLabel(step.ramp.to))
                          .arg(step.ramp.step, 0, 'f', 2)
                          .arg(step.ramp.repeatsEach);
    }
    line += step.repeats == store::kEndless ? QStringLiteral(" \u00b7 endless")
                                            : QStringLiteral(" \u00b7 \u00d7%1").arg(step.repeats);
    if (step.speed > 0) line += QStringLiteral(" \u00b7 ") + speedLabel(step.speed);
    return line;
}

}  // namespace

PracticeSections::PracticeSections(player::MediaEngine& engine, View view,
                                   SectionsPanel* sectionsPanel, RoutinePanel* routinePanel,
                                   QObject* parent)
    : QObject(parent),
      view_(std::move(view)),
      runner_(engine),
      routine_(runner_, *this),
      sectionsPanel_(sectionsPanel),
      routinePanel_(routinePanel) {
    // The runner only asks for a repeat to start, and the view plays it from fromMs, so the view's
    // count-in applies. The other two arguments are unused here.
    runner_.setStarter([this](qint64 fromMs, qint64, bool) { view_.play(fromMs); });
    // Each repeat re-applies the section with the runner's current speed, which may differ from
    // the saved one, so the view's loop and rate match what the runner plays. Outside a routine,
    // the panel's selection follows the runner's section.
    connect(&runner_, &SectionRunner::repeatStarted, this, [this] {
        store::Section playing = runner_.section();
        playing.speed = runner_.speed();
        view_.apply(playing);
        if (!routine_.running() && runner_.sectionIndex() != sections_.current()) {
            sections_.setCurrent(runner_.sectionIndex());
            showSections();
        }
        showProgress();
        emit changed();
    });
    connect(&runner_, &SectionRunner::finished, this, [this] { showProgress(); });
    connect(&routine_, &RoutineRunner::changed, this, [this] { showProgress(); });
    connect(&routine_, &RoutineRunner::stepSkipped, this,
            [this](int, const QString& why) { tell(QStringLiteral("Step skipped: ") + why); });
    // With one thread, the queued saves run one after another in the order they were queued.
    saver_.setMaxThreadCount(1);

    connect(sectionsPanel_, &SectionsPanel::chosen, this, &PracticeSections::goTo);
    connect(sectionsPanel_, &SectionsPanel::renamed, this, &PracticeSections::rename);
    connect(sectionsPanel_, &SectionsPanel::takeLoop, this, &PracticeSections::takeLoop);
    // Choosing another routine drops the step selection.
    connect(routinePanel_, &RoutinePanel::routineChosen, this, [this](int index) {
        routineIndex_ = index;
        step_ = -1;
        showRoutine();
    });
    connect(routinePanel_, &RoutinePanel::newRoutine, this, &PracticeSections::newRoutine);
    connect(routinePanel_, &RoutinePanel::addStep, this, [this] { addStep(); });
    connect(routinePanel_, &RoutinePanel::addRamp, this, &PracticeSections::addStep);
    // After a removal, the selection stays at the same index, or moves to the one before when the
    // last step went. For example, with 3 steps, removing index 2 selects qMin(2, 1) = 1, and
    // removing the only step selects -1. The count is read before the edit runs.
    connect(routinePanel_, &RoutinePanel::removeStep, this, [this](int index) {
        changeRoutine(
            [&](store::Routine& r) {
                if (index >= 0 && index < r.steps.size()) r.steps.removeAt(index);
            },
            qMin(index, int(routines_.value(routineIndex_).steps.size()) - 2));
    });
    connect(routinePanel_, &RoutinePanel::stepSelected, this, [this](int index) {
        step_ = index;
        showRoutine();
    });
    connect(routinePanel_, &RoutinePanel::stepMoved, this, &PracticeSections::moveStep);
    connect(routinePanel_, &RoutinePanel::repeatsChanged, this, [this](int index, int repeats) {
        changeRoutine([&](store::Routine& r) {
            if (index >= 0 && index < r.steps.size()) r.steps[index].repeats = repeats;
        });
    });
    connect(routinePanel_, &RoutinePanel::speedChanged, this, [this](int index, double speed) {
        changeRoutine([&](store::Routine& r) {
            if (index >= 0 && index < r.steps.size()) r.steps[index].speed = speed;
        });
    });
    // Only a step that already has a ramp takes the new one, so a plain step never turns into a
    // ramp step here.
    connect(routinePanel_, &RoutinePanel::rampChanged, this,
            [this](int index, const store::SpeedRamp& ramp) {
                changeRoutine([&](store::Routine& r) {
                    if (index >= 0 && index < r.steps.size() && r.steps[index].ramp.isSet())
                        r.steps[index].ramp = ramp;
                });
            });
    connect(routinePanel_, &RoutinePanel::runClicked, this, &PracticeSections::runRoutine);
    connect(routinePanel_, &RoutinePanel::exportClicked, this, &PracticeSections::exportRoutine);
    connect(routinePanel_, &RoutinePanel::importClicked, this, &PracticeSections::importFile);
    // No name is asked for, so the first routine, if any, is selected.
    loadRoutines();
}

// Queued save lambdas use this (tell, the retry timer), so they must finish before the object
// goes.
PracticeSections::~PracticeSections() {
    saver_.waitForDone();
}

QWidget* PracticeSections::besidePicture(QWidget* picture, SectionsPanel* sectionsPanel,
                                         RoutinePanel* routinePanel, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Stretch 1 gives the picture all the width the panels do not take.
    row->addWidget(picture, 1);
    row->addWidget(sectionsPanel);
    row->addWidget(routinePanel);
    sectionsPanel->hide();
    routinePanel->hide();
    return holder;
}

// --- The lesson's sections ---

void PracticeSections::lessonOpened(const QString& code) {
    // The sections of the lesson left are read back as they were saved.
    saver_.waitForDone();
    // A lesson opened by a routine (opening_ set in openRoutineLesson) keeps the runners going;
    // any other opening ends them.
    if (!opening_) {
        routine_.stop();
        runner_.stop();
    }
    // A read's notice is told only the first time that text comes up.
    const store::SectionsRead read = store::readSections();
    tellOnce(read.notice);
    sections_.load(code, read.lessons.value(code));
    showSections();
    showProgress();
}

bool PracticeSections::frameShown(qint64 frameMs) {
    // The runner decides whether the frame lies past its section. Only then is the countdown
    // refreshed.
    if (!runner_.frameShown(frameMs)) return false;
    // The next repeat's count shows during the gap before it too.
    showProgress();
    return true;
}

bool PracticeSections::fileEnded() {
    // With no section running, the window handles the end itself, as a loop or a play-through.
    if (!runner_.running()) return false;
    runner_.fileEnded();
    showProgress();
    return true;
}

void PracticeSections::stopPlaying() {
    routine_.stop();
    runner_.stop();
    showProgress();
}

// false hands the key back to the window. PlayPause does so with no section running, and Page Up /
// Page Down do so with no routine running, so the window then changes lesson. Every other listed
// action is taken, even when it does nothing.
bool PracticeSections::act(Action action) {
    switch (action) {
        case Action::PlayPause:
            if (!runner_.running()) return false;
            togglePause();
            return true;
        case Action::PreviousLesson:
        case Action::NextLesson:
            if (!routine_.running()) return false;
            routine_.skip(action == Action::NextLesson ? 1 : -1);
            showProgress();
            return true;
        case Action::SaveSection:
            saveNew();
            return true;
        case Action::UpdateSection:
            takeLoop();
            return true;
        case Action::SectionsPanel:
            sectionsPanel_->setVisible(!sectionsPanel_->isVisible());
            return true;
        case Action::NextSection:
        case Action::PreviousSection:
            // neighbour() gives -1 when no section lies that way; the key is still taken.
            if (const int next = sections_.neighbour(action == Action::NextSection ? 1 : -1);
                next >= 0) {
                goTo(next);
            }
            return true;
        case Action::RenameSection:
            if (sections_.current() >= 0) {
                sectionsPanel_->show();
                sectionsPanel_->editName(sections_.current());
            }
            return true;
        case Action::DeleteSection:
            removeCurrent();
            return true;
        case Action::UndoDelete:
            undo();
            return true;
        case Action::RoutinePanel:
            routinePanel_->setVisible(!routinePanel_->isVisible());
            // Opening the panel rereads the routines from the store, keeping the one on show
            // selected by its name.
            if (routinePanel_->isVisible()) loadRoutines(routines_.value(routineIndex_).name);
            return true;
        case Action::StepUp:
        case Action::StepDown:
            if (step_ >= 0) moveStep(step_, step_ + (action == Action::StepDown ? 1 : -1));
            return true;
        default:
            return false;
    }
}

void PracticeSections::goTo(int index) {
    if (index < 0 || index >= sections_.size()) return;
    // Choosing a section by hand ends a routine that runs; the view gets the section's settings
    // before the runner starts it.
    routine_.stop();
    sections_.setCurrent(index);
    view_.apply(sections_.sections()[index]);
    showSections();
    runner_.start(sections_.code(), sections_.sections(), index);
    emit changed();
}

// Needs a lesson on show. The new section is the view's loop snapped to the beat grid, unnamed,
// with kNewSectionRepeats. The panel then opens its name for editing, and rename() saves again
// once it has one.
void PracticeSections::saveNew() {
    if (sections_.code().isEmpty()) return;
    store::Section section = view_.loopNow();
    const SnappedSection snapped = snapSection(view_.grid(), section.a, section.b);
    section.a = snapped.a;
    section.b = snapped.b;
    section.name.clear();
    section.repeats = kNewSectionRepeats;
    const int index = sections_.add(section);
    saveSections();
    showSections();
    sectionsPanel_->show();
    sectionsPanel_->editName(index);
}

void PracticeSections::removeCurrent() {
    const int index = sections_.current();
    if (index < 0) return;
    // The name is copied before the removal invalidates the index.
    const QString name = sections_.sections()[index].name;
    // The runner stops first, so it does not go on playing a section whose index is gone.
    runner_.stop();
    sections_.remove(index);
    saveSections();
    showSections();
    tell(QStringLiteral("Section \u201c%1\u201d deleted; Ctrl+Z brings it back").arg(name));
}

void PracticeSections::takeLoop() {
    const int index = sections_.current();
    if (index < 0) return tell(QStringLiteral("Choose the section to take A\u2013B"));
    const store::Section loop = view_.loopNow();
    const SnappedSection snapped = snapSection(view_.grid(), loop.a, loop.b);
    store::Section section = sections_.sections()[index];
    section.a = snapped.a;
    section.b = snapped.b;
    const QString label = sectionLabel(view_.grid(), section.a, section.b, section.speed);
    // update() refusing is told as the section already having these marks and speed.
    if (!sections_.update(index, section)) {
        return tell(
            QStringLiteral("Section \u201c%1\u201d is %2 already").arg(section.name, label));
    }
    // The section's play with its old marks ends.
    stopPlaying();
    saveSections();
    showSections();
    tell(QStringLiteral("Section \u201c%1\u201d is %2; Ctrl+Z puts it back")
             .arg(section.name, label));
}

void PracticeSections::undo() {
    bool removal = false;
    // undo() gives the index of the section brought back, or -1 when there is nothing to undo.
    // removal tells a deletion from a change of marks. Only a change of marks stops the play, as
    // the section playing would keep its replaced marks.
    const int index = sections_.undo(&removal);
    if (index < 0) return;
    if (!removal) stopPlaying();
    sections_.setCurrent(index);
    saveSections();
    showSections();
    const QString name = sections_.sections()[index].name;
    tell(removal ? QStringLiteral("Section \u201c%1\u201d is back").arg(name)
                 : QStringLiteral("Section \u201c%1\u201d has its marks back").arg(name));
}

void PracticeSections::rename(int index, const QString& name) {
    // An unchanged name does nothing. A blank or duplicate name (trimmed) is refused and told. The
    // panel is always redrawn, so a refused edit shows the stored name again.
    if (index < 0 || index >= sections_.size() || sections_.sections()[index].name == name) return;
    if (!sections_.rename(index, name)) {
        tell(name.trimmed().isEmpty()
                 ? QStringLiteral("A section needs a name")
                 : QStringLiteral("The lesson has a section \u201c%1\u201d already")
                       .arg(name.trimmed()));
    } else {
        saveSections();
    }
    showSections();
}

void PracticeSections::saveSections() {
    queueSave(sections_.code(), sections_.sections());
}

// The file is written and flushed on the saver's thread, so that the screen never waits for
// the disk. A save that fails (another program holds the lock) is tried again later; the
// saves are made in their order, so a later one of the lesson always wins.
void PracticeSections::queueSave(const QString& code, const QList<store::Section>& sections) {
    // code and sections are captured by value, so later edits do not change what this save writes.
    // A failure is handed to the screen's thread by a queued call, where the notice and the retry
    // timer run. The retry queues the same copy again after kRetrySaveMs.
    saver_.start([this, code, sections] {
        QString error;
        if (store::saveSections(code, sections, &error, 0)) return;
        QMetaObject::invokeMethod(
            this,
            [this, code, sections, error] {
                tell(QStringLiteral("Sections not saved yet: ") + error);
                QTimer::singleShot(kRetrySaveMs, this,
                                   [this, code, sections] { queueSave(code, sections); });
            },
            Qt::QueuedConnection);
    });
}

void PracticeSections::showSections() {
    if (!sectionsPanel_) return;
    QStringList names;
    QStringList labels;
    for (const store::Section& s : sections_.sections()) {
        names << s.name;
        labels << sectionLabel(view_.grid(), s.a, s.b, s.speed);
    }
    sectionsPanel_->showSections(names, labels, sections_.current());
}

// --- Routines ---

void PracticeSections::loadRoutines(const QString& select) {
    // Selects the routine named select, or the first routine when no name matches, or -1 when
    // there are none. With equal names, the last match wins.
    const store::RoutinesRead read = store::readRoutines();
    tellOnce(read.notice);
    routines_ = read.routines;
    routineIndex_ = routines_.isEmpty() ? -1 : 0;
    for (int n = 0; n < routines_.size(); ++n) {
        if (routines_[n].name == select) routineIndex_ = n;
    }
    showRoutine();
}

void PracticeSections::showRoutine() {
    if (!routinePanel_) return;
    QStringList names;
    for (const store::Routine& r : routines_) names << r.name;
    routinePanel_->showRoutines(names, routineIndex_);
    QStringList lines;
    QList<bool> missing;
    const store::Routine routine = routines_.value(routineIndex_);
    for (const store::RoutineStep& step : routine.steps) {
        lines << stepLine(step);
        // A step whose lesson is not in the library is shown as missing.
        missing << !view_.inLibrary(step.lesson);
    }
    // The step selection is clamped to the last step, or -1 when the routine has none.
    if (step_ >= routine.steps.size()) step_ = int(routine.steps.size()) - 1;
    routinePanel_->showSteps(lines, missing, step_);
    if (step_ >= 0) {
        const store::RoutineStep& step = routine.steps[step_];
        routinePanel_->showStep(step.repeats, step.speed, step.ramp);
    }
    showProgress();
}

// select -2 keeps the step selection; any other value, -1 included, replaces it. The whole routine
// is saved after each edit. A failed save is told, but the edit stays in memory.
void PracticeSections::changeRoutine(const std::function<void(store::Routine&)>& edit, int select) {
    if (routineIndex_ < 0) return;
    store::Routine& routine = routines_[routineIndex_];
    edit(routine);
    if (select != -2) step_ = select;
    QString error;
    if (!store::saveRoutine(routine, &error, {}, 0))
        tell(QStringLiteral("The routine is not saved: ") + error);
    showRoutine();
}

// Takes the first free "Routine n": with "Routine 1" and "Routine 2" taken, n reaches 3. The empty
// edit saves it at once.
void PracticeSections::newRoutine() {
    QStringList taken;
    for (const store::Routine& r : routines_) taken << r.name;
    QString name;
    for (int n = 1; name.isEmpty() || taken.contains(name); ++n)
        name = QStringLiteral("Routine %1").arg(n);
    routines_ << store::Routine{.name = name, .steps = {}};
    routineIndex_ = int(routines_.size()) - 1;
    step_ = -1;
    changeRoutine([](store::Routine&) {});
}

void PracticeSections::addStep(const store::SpeedRamp& ramp) {
    if (sections_.code().isEmpty()) return;
    // newRoutine() sets routineIndex_, so the lookup below is in range.
    if (routineIndex_ < 0) newRoutine();
    const int current = sections_.current();
    // With no section chosen, the step is the whole lesson: the section stays empty and the
    // repeats keep RoutineStep's default.
    store::RoutineStep step{.lesson = sections_.code(), .section = {}, .ramp = ramp};
    if (current >= 0) {
        step.section = sections_.sections()[current].name;
        step.repeats = sections_.sections()[current].repeats;
    }
    // The size is read before the append runs, so it is the new step's index and the new step is
    // selected.
    changeRoutine([&](store::Routine& r) { r.steps << step; },
                  int(routines_[routineIndex_].steps.size()));
}

void PracticeSections::moveStep(int from, int to) {
    const int count = int(routines_.value(routineIndex_).steps.size());
    // An out-of-range move changes nothing, and the panel redraws the order it had.
    if (from < 0 || from >= count || to < 0 || to >= count) return showRoutine();
    changeRoutine([&](store::Routine& r) { r.steps.move(from, to); }, to);
}

// The same button starts the routine shown, from its first step, or stops the one running.
void PracticeSections::runRoutine() {
    if (routine_.running()) {
        routine_.stop();
    } else if (routineIndex_ >= 0 && !routines_[routineIndex_].steps.isEmpty()) {
        routine_.start(routines_[routineIndex_], 0);
    }
    showProgress();
}

// The section's own pause: the window's would leave the runner's gap to start the repeat
// again, and a count-in to start the play.
void PracticeSections::togglePause() {
    // Whether to resume comes from the section runner, even while a routine runs. hold() is called
    // only when pausing, to call off a count-in under way.
    const bool resume = runner_.paused();
    if (!resume && view_.hold) view_.hold();
    if (routine_.running()) {
        resume ? routine_.resume() : routine_.pause();
    } else {
        resume ? runner_.resume() : runner_.pause();
    }
    showProgress();
}

bool PracticeSections::openRoutineLesson(const QString& code) {
    // opening_ is set only for this call, so lessonOpened, if reached while the lesson opens,
    // keeps the runners.
    opening_ = true;
    const bool opened = view_.openLesson(code);
    opening_ = false;
    return opened;
}

QList<store::Section> PracticeSections::routineSections(const QString& code) {
    // The lesson on show gives its in-memory sections, which may hold edits not yet on disk; other
    // lessons are read from the store.
    if (code == sections_.code()) return sections_.sections();
    return store::readSections().lessons.value(code);
}

void PracticeSections::exportRoutine() {
    if (routineIndex_ < 0) return tell(QStringLiteral("No routine to export"));
    // Waits so that sections still queued are on disk before the export reads them.
    saver_.waitForDone();
    const QString file = view_.askFile(true);
    if (file.isEmpty()) return;
    library::LibraryError error;
    if (!library::exportRoutine(routines_[routineIndex_].name, file, &error))
        return tell(QStringLiteral("Not exported: ") + error.message());
    tell(QStringLiteral("Routine \u201c%1\u201d exported").arg(routines_[routineIndex_].name));
}

void PracticeSections::importFile() {
    const QString file = view_.askFile(false);
    if (file.isEmpty()) return;
    // Waits so that queued saves land before the import writes, and cannot overwrite it
    // afterwards.
    saver_.waitForDone();
    library::PracticeImport result;
    library::LibraryError error;
    if (!library::importPractice(file, &result, &error))
        return tell(QStringLiteral("Not imported: ") + error.message());
    QString text = result.routine.isEmpty()
                       ? QStringLiteral("Sections imported")
                       : QStringLiteral("Routine \u201c%1\u201d imported").arg(result.routine);
    if (!result.missing.isEmpty())
        text +=
            QStringLiteral("; not in this library: ") + result.missing.join(QStringLiteral(", "));
    tell(text);
    loadRoutines(result.routine);
    // The shown lesson's sections are reread only when the import touched them.
    if (result.lessons.contains(sections_.code())) {
        sections_.load(sections_.code(), store::readSections().lessons.value(sections_.code()));
        showSections();
    }
}

void PracticeSections::showProgress() {
    if (sectionsPanel_) sectionsPanel_->showCountdown(runner_.countdownText());
    if (routinePanel_) routinePanel_->showStatus(routine_.statusText(), routine_.running());
}

void PracticeSections::tell(const QString& text) {
    // Without a notice function, the text is dropped.
    if (view_.notice) view_.notice(text);
}

void PracticeSections::tellOnce(const QString& text) {
    // told_ keeps every distinct text for the object's life, so a repeated problem is told only
    // once.
    if (text.isEmpty() || told_.contains(text)) return;
    told_.insert(text);
    tell(text);
}

}  // namespace stepview::practice
