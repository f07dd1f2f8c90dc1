#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "practice/section_runner.h"
#include "store/routines.h"

// Plays a routine step by step through the section runner, across lessons: each step opens
// its lesson in the view (through RoutineHost), then plays its section (or the whole lesson)
// its repeats at its speed, or through its speed ramp. A step whose lesson is no longer in
// the library, or whose section is gone, is skipped and reported.
namespace stepview::practice {

// What the routine asks of the window that shows it.
class RoutineHost {
public:
    virtual ~RoutineHost() = default;
    // Opens the lesson in the view, paused, its video set on the engine; false when the
    // library holds it no longer (or its video cannot be played).
    virtual bool openRoutineLesson(const QString& code) = 0;
    // The lesson's sections as they are kept.
    virtual QList<store::Section> routineSections(const QString& code) = 0;
};

class RoutineRunner final : public QObject {
    Q_OBJECT

public:
    RoutineRunner(SectionRunner& sections, RoutineHost& host, QObject* parent = nullptr);

    // Runs the routine from step index on.
    void start(const store::Routine& routine, int index = 0);
    void stop();
    bool running() const { return running_; }
    void pause();
    void resume();
    bool paused() const { return sections_.paused(); }
    // The next step (1) or the previous one (-1), from its start; forward from the last step
    // ends the routine, back from the first starts it again.
    void skip(int direction);

    const store::Routine& routine() const { return routine_; }
    int stepIndex() const { return step_; }
    // "Warm-up · step 3 of 7 · repeat 2 of 4"; empty when no routine runs.
    QString statusText() const;
    // The lessons of the steps skipped since the routine started, as they were reported.
    QStringList skipped() const { return skipped_; }

signals:
    void stepStarted(int index);
    // A step could not be played and was passed over: why ("C-9 is no longer in the
    // library", "B-12 has no section \"Turn\"").
    void stepSkipped(int index, const QString& why);
    void finished();
    // What statusText() says may have changed.
    void changed();

private:
    void beginStep(int index);
    void phaseDone();

    SectionRunner& sections_;
    RoutineHost& host_;
    store::Routine routine_;
    int step_ = -1;
    QList<double> phases_;  // the speeds of the step's ramp; one 0 without a ramp
    int phase_ = 0;
    bool running_ = false;
    QStringList skipped_;
};

}  // namespace stepview::practice
