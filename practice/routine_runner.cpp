/*
 * Drives a routine's steps through the shared SectionRunner. start() picks a step, and beginStep()
 * opens that step's lesson through RoutineHost and finds its section, skipping any step that
 * cannot be played. Each finished signal from the section runner then moves on, either to the next
 * ramp phase or to the next step. running_ gates every reaction to the section runner's signals,
 * so plays started while no routine runs are ignored.
 */
#include "practice/routine_runner.h"

namespace stepview::practice {

RoutineRunner::RoutineRunner(SectionRunner& sections, RoutineHost& host, QObject* parent)
    : QObject(parent), sections_(sections), host_(host) {
    // finished ends one phase, which is not always the whole step.
    connect(&sections_, &SectionRunner::finished, this, [this] {
        if (running_) phaseDone();
    });
    connect(&sections_, &SectionRunner::repeatStarted, this, [this] {
        if (running_) emit changed();
    });
}

void RoutineRunner::start(const store::Routine& routine, int index) {
    // Stopping first halts any routine under way and emits changed before its state is replaced.
    stop();
    routine_ = routine;
    skipped_.clear();
    running_ = true;
    beginStep(qMax(0, index));
}

void RoutineRunner::stop() {
    if (!running_) return;
    running_ = false;
    sections_.stop();
    emit changed();
}

void RoutineRunner::pause() {
    if (running_) sections_.pause();
    emit changed();
}

void RoutineRunner::resume() {
    if (running_) sections_.resume();
    emit changed();
}

void RoutineRunner::skip(int direction) {
    if (!running_) return;
    const bool wasPaused = sections_.paused();
    sections_.stop();
    // Going back from step 0 clamps to 0 and restarts it; going forward past the last step runs
    // beginStep's loop to its end, which finishes the routine.
    beginStep(qMax(0, step_ + (direction > 0 ? 1 : -1)));
    // running_ is checked because beginStep may just have finished the routine.
    if (wasPaused && running_) sections_.pause();
}

// Steps that cannot be played are passed over, in a loop rather than by recursion, so that
// a routine of many missing lessons ends at once.
void RoutineRunner::beginStep(int index) {
    for (step_ = index; step_ < routine_.steps.size(); ++step_) {
        const store::RoutineStep& step = routine_.steps[step_];
        QString why;
        QList<store::Section> sections;
        int at = 0;
        if (!host_.openRoutineLesson(step.lesson)) {
            why = QStringLiteral("%1 is no longer in the library").arg(step.lesson);
        } else if (step.section.isEmpty()) {
            // An empty section name plays the whole lesson: from 0 to a b of -1, the file's end.
            sections = {store::Section{.name = {}, .a = 0, .b = -1}};
        } else {
            sections = host_.routineSections(step.lesson);
            at = -1;
            // If several sections share the name, the last one wins; at stays -1 when none
            // matches.
            for (int n = 0; n < sections.size(); ++n) {
                if (sections[n].name == step.section) at = n;
            }
            if (at < 0) {
                why = QStringLiteral("%1 has no section \"%2\"").arg(step.lesson, step.section);
            }
        }
        if (!why.isEmpty()) {
            skipped_ << step.lesson;
            emit stepSkipped(step_, why);
            continue;
        }
        // A step without a ramp has one phase at its own speed, where 0 lets the section runner
        // use the section's speed.
        phases_ = step.ramp.isSet() ? step.ramp.speeds() : QList<double>{step.speed};
        phase_ = 0;
        emit stepStarted(step_);
        const int repeats = step.ramp.isSet() ? step.ramp.repeatsEach : step.repeats;
        // onlyOne is true, so only the chosen section plays, never the sections after it.
        sections_.start(step.lesson, sections, at, true, phases_[0], repeats);
        return;
    }
    running_ = false;
    emit changed();
    emit finished();
}

void RoutineRunner::phaseDone() {
    const store::RoutineStep& step = routine_.steps[step_];
    if (++phase_ < phases_.size()) {
        // The next phase replays the section just played, taken back from the section runner, at
        // the ramp's next speed.
        const QList<store::Section> sections = {sections_.section()};
        sections_.start(step.lesson, sections, 0, true, phases_[phase_], step.ramp.repeatsEach);
        return;
    }
    beginStep(step_ + 1);
}

QString RoutineRunner::statusText() const {
    if (!running_) return {};
    // The clamp keeps the step number shown within the routine's count.
    const int step = qMin(step_, int(routine_.steps.size()) - 1);
    QString text = QStringLiteral("%1 \u00b7 step %2 of %3")
                       .arg(routine_.name)
                       .arg(step + 1)
                       .arg(routine_.steps.size());
    if (sections_.running()) {
        const QString count = sections_.countdownText();
        text += QStringLiteral(" \u00b7 ") +
                (count.startsWith(u'r') ? count : QStringLiteral("repeat ") + count);
    }
    if (sections_.paused()) text += QStringLiteral(" \u00b7 paused");
    return text;
}

}  // namespace stepview::practice
