#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "store/routines.h"

// The practice view's routine panel, beside the picture: the routine chosen, its steps in
// order (a step of a lesson no longer in the library greyed), the selected step's repeats
// and speed, or its speed ramp ("0.60× to 0.90× in 0.05 steps, 1 repeat each"), and what runs
// ("Warm-up · step 3 of 7 · repeat 2 of 4"). A ramp is set in the panel before it is added,
// and a ramp step selected is edited there. Steps are reordered by drag or by the view's
// keys. It only shows and asks; the view's sections controller acts.
namespace stepview::practice {

class RoutinePanel final : public QWidget {
    Q_OBJECT

public:
    explicit RoutinePanel(QWidget* parent = nullptr);

    void showRoutines(const QStringList& names, int current);
    // The steps' lines; those of missing lessons greyed; the selected one (-1: none).
    void showSteps(const QStringList& lines, const QList<bool>& missing, int selected);
    // The selected step's repeats (0: endless) and speed (0: the section's own), or its ramp
    // where it has one (then the ramp's boxes edit the step, the repeats and speed not).
    void showStep(int repeats, double speed, const store::SpeedRamp& ramp = {});
    // The ramp the boxes hold.
    store::SpeedRamp ramp() const;
    void showStatus(const QString& text, bool running);
    int selectedStep() const { return steps_->currentRow(); }

    QListWidget* steps() const { return steps_; }
    QComboBox* routines() const { return routines_; }
    QSpinBox* repeats() const { return repeats_; }
    QDoubleSpinBox* speed() const { return speed_; }
    QDoubleSpinBox* rampFrom() const { return rampFrom_; }
    QDoubleSpinBox* rampTo() const { return rampTo_; }
    QDoubleSpinBox* rampStep() const { return rampStep_; }
    QSpinBox* rampEach() const { return rampEach_; }
    QPushButton* addRampButton() const { return addRamp_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }
    QString statusText() const { return status_->text(); }

signals:
    void routineChosen(int index);
    void newRoutine();
    void addStep();
    // Adds the section on show as a step played through the ramp.
    void addRamp(const stepview::store::SpeedRamp& ramp);
    void removeStep(int index);
    void stepSelected(int index);
    void stepMoved(int from, int to);
    void repeatsChanged(int index, int repeats);
    void speedChanged(int index, double speed);
    void rampChanged(int index, const stepview::store::SpeedRamp& ramp);
    void runClicked();
    void exportClicked();
    void importClicked();

private:
    QComboBox* routines_;
    QListWidget* steps_;
    QSpinBox* repeats_;
    QDoubleSpinBox* speed_;
    QDoubleSpinBox* rampFrom_;
    QDoubleSpinBox* rampTo_;
    QDoubleSpinBox* rampStep_;
    QSpinBox* rampEach_;
    QPushButton* addRamp_;
    bool rampSelected_ = false;  // the selected step is a ramp
    QPushButton* run_;
    QPushButton* export_;
    QPushButton* import_;
    QLabel* status_;
    bool filling_ = false;
};

}  // namespace stepview::practice
