/*
 * Builds the routine panel's widgets and turns the user's edits into signals, while the show
 * methods fill those widgets from outside. Each show method sets filling_ while it runs, so the
 * widgets' own change signals are swallowed instead of coming back as edits. showSteps puts the
 * panel in its plain mode, with repeats and speed editable. A showStep that follows may switch it
 * to ramp mode, and rampSelected_ then decides whether the ramp boxes edit the selected step or
 * only hold the ramp for the next "Add ramp".
 */
#include "practice/routine_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace stepview::practice {

namespace {

// With no focus, clicking a button leaves keyboard focus where it was, so the view's keys keep
// working.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

// Every speed box tops out at 2.0 and steps in 0.05; only its bottom and start value differ. Click
// focus means the box takes typing only once it is clicked.
QDoubleSpinBox* speedBox(double minimum, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(minimum, 2.0);
    box->setSingleStep(0.05);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral("\u00d7"));
    box->setValue(value);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

}  // namespace

RoutinePanel::RoutinePanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Its words read on the view's black.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(QStringLiteral("Routine"), this));

    auto* top = new QHBoxLayout;
    routines_ = new QComboBox(this);
    routines_->setFocusPolicy(Qt::NoFocus);
    auto* added = button(QStringLiteral("New"), this);
    top->addWidget(routines_, 1);
    top->addWidget(added);
    layout->addLayout(top);

    steps_ = new QListWidget(this);
    steps_->setFocusPolicy(Qt::NoFocus);
    // Rows can only be dragged within this list; the model's rowsMoved is relayed as stepMoved
    // further down.
    steps_->setDragDropMode(QAbstractItemView::InternalMove);
    steps_->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(steps_, 1);

    auto* stepButtons = new QHBoxLayout;
    auto* add = button(QStringLiteral("Add section"), this);
    add->setToolTip(QStringLiteral("Adds the section on show as a step"));
    addRamp_ = button(QStringLiteral("Add ramp"), this);
    addRamp_->setToolTip(
        QStringLiteral("Adds the section on show as a step through the ramp below"));
    auto* remove = button(QStringLiteral("Remove"), this);
    stepButtons->addWidget(add);
    stepButtons->addWidget(addRamp_);
    stepButtons->addWidget(remove);
    layout->addLayout(stepButtons);

    auto* form = new QFormLayout;
    repeats_ = new QSpinBox(this);
    repeats_->setRange(0, 999);
    // A value of 0 reads "endless", matching the 0 that showStep takes for endless repeats.
    repeats_->setSpecialValueText(QStringLiteral("endless"));
    repeats_->setFocusPolicy(Qt::ClickFocus);
    // The bottom of 0.2 sits one grid step below the ramp's 0.25; that value reads "its own" and
    // is sent as 0, so stepping down from 0.25 to 0.20 asks for the section's own speed.
    speed_ = speedBox(0.2, 0.2, this);
    speed_->setSpecialValueText(QStringLiteral("its own"));
    form->addRow(QStringLiteral("Repeats"), repeats_);
    form->addRow(QStringLiteral("Speed"), speed_);
    // The ramp: "0.60× to 0.90× in 0.05 steps, 1 repeat each".
    rampFrom_ = speedBox(0.25, 0.6, this);
    rampTo_ = speedBox(0.25, 0.9, this);
    rampStep_ = speedBox(0.05, 0.05, this);
    // 1.75 is the widest gap between the ramp's ends, 2.0 less 0.25.
    rampStep_->setMaximum(1.75);
    rampEach_ = new QSpinBox(this);
    // At least one repeat per ramp speed, so no ramp phase is endless.
    rampEach_->setRange(1, store::kMaxRepeats);
    rampEach_->setFocusPolicy(Qt::ClickFocus);
    form->addRow(QStringLiteral("Ramp from"), rampFrom_);
    form->addRow(QStringLiteral("to"), rampTo_);
    form->addRow(QStringLiteral("in steps of"), rampStep_);
    form->addRow(QStringLiteral("repeats each"), rampEach_);
    layout->addLayout(form);

    auto* runButtons = new QHBoxLayout;
    run_ = button(QStringLiteral("Run"), this);
    export_ = button(QStringLiteral("Export\u2026"), this);
    import_ = button(QStringLiteral("Import\u2026"), this);
    runButtons->addWidget(run_);
    runButtons->addWidget(export_);
    runButtons->addWidget(import_);
    layout->addLayout(runButtons);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    setMinimumWidth(220);

    // activated fires only on the user's choice, not on setCurrentIndex in showRoutines, so it
    // needs no filling_ check.
    connect(routines_, &QComboBox::activated, this, &RoutinePanel::routineChosen);
    connect(added, &QPushButton::clicked, this, &RoutinePanel::newRoutine);
    connect(add, &QPushButton::clicked, this, &RoutinePanel::addStep);
    // The ramp is read from the boxes at the click, through ramp(), so it is already rounded onto
    // the grid.
    connect(addRamp_, &QPushButton::clicked, this, [this] { emit addRamp(ramp()); });
    // With no row selected, currentRow gives -1 and that is what is sent.
    connect(remove, &QPushButton::clicked, this, [this] { emit removeStep(steps_->currentRow()); });
    connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The clear and setCurrentRow in showSteps change the row too; filling_ keeps those
        // changes from being reported.
        if (!filling_) emit stepSelected(row);
    });
    connect(steps_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                if (filling_) return;
                // Told once the drop is over: the list is filled again from the routine.
                const int to = row > start ? row - 1 : row;
                QMetaObject::invokeMethod(
                    this, [this, start, to] { emit stepMoved(start, to); }, Qt::QueuedConnection);
            });
    connect(repeats_, &QSpinBox::valueChanged, this, [this](int value) {
        // The edit applies to the selected step, or is sent with -1 when none is selected.
        if (!filling_) emit repeatsChanged(steps_->currentRow(), value);
    });
    connect(speed_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!filling_) emit speedChanged(steps_->currentRow(), value < 0.25 ? 0 : value);
    });
    // The boxes edit the ramp step selected; else they hold the ramp to add.
    const auto rampEdited = [this] {
        // In add mode the boxes change no step; their values wait for "Add ramp".
        if (!filling_ && rampSelected_) emit rampChanged(steps_->currentRow(), ramp());
    };
    for (QDoubleSpinBox* box : {rampFrom_, rampTo_, rampStep_})
        connect(box, &QDoubleSpinBox::valueChanged, this, rampEdited);
    connect(rampEach_, &QSpinBox::valueChanged, this, rampEdited);
    connect(run_, &QPushButton::clicked, this, &RoutinePanel::runClicked);
    connect(export_, &QPushButton::clicked, this, &RoutinePanel::exportClicked);
    connect(import_, &QPushButton::clicked, this, &RoutinePanel::importClicked);
}

void RoutinePanel::showRoutines(const QStringList& names, int current) {
    filling_ = true;
    routines_->clear();
    routines_->addItems(names);
    // A current of -1 leaves no routine chosen.
    routines_->setCurrentIndex(current);
    filling_ = false;
}

void RoutinePanel::showSteps(const QStringList& lines, const QList<bool>& missing, int selected) {
    filling_ = true;
    steps_->clear();
    for (int n = 0; n < lines.size(); ++n) {
        auto* item = new QListWidgetItem(lines[n], steps_);
        item->setToolTip(lines[n]);  // where the panel is too narrow for the line
        // QList::value gives false past the list's end, so lines beyond missing are never greyed.
        if (missing.value(n)) {
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            // This replaces the full-line tooltip for a step whose lesson is missing.
            item->setToolTip(QStringLiteral("Not in the library: skipped"));
        }
    }
    steps_->setCurrentRow(selected);
    // What a step selected is, showStep() tells.
    rampSelected_ = false;
    // Until showStep says otherwise, both boxes can be edited, even for a ramp step.
    repeats_->setEnabled(true);
    speed_->setEnabled(true);
    filling_ = false;
}

void RoutinePanel::showStep(int repeats, double speed, const store::SpeedRamp& ramp) {
    filling_ = true;
    rampSelected_ = ramp.isSet();
    // A ramp step has its repeats and speeds in its phases, so these two boxes are turned off for
    // it.
    repeats_->setEnabled(!rampSelected_);
    speed_->setEnabled(!rampSelected_);
    repeats_->setValue(repeats);
    // A speed of 0 or less shows as the box minimum, 0.2, which reads "its own".
    speed_->setValue(speed <= 0 ? speed_->minimum() : speed);
    // Without a ramp the boxes keep whatever the user last set, ready for "Add ramp".
    if (rampSelected_) {
        rampFrom_->setValue(ramp.from);
        rampTo_->setValue(ramp.to);
        rampStep_->setValue(ramp.step);
        rampEach_->setValue(ramp.repeatsEach);
    }
    filling_ = false;
}

store::SpeedRamp RoutinePanel::ramp() const {
    // On the speeds' grid of 0.05, as the routines file keeps them.
    const auto onGrid = [](const QDoubleSpinBox* box) {
        // This rounds to the nearest twentieth: 0.63 × 20 = 12.6, which rounds to 13 and gives
        // 0.65.
        return std::round(box->value() * 20) / 20;
    };
    return {.from = onGrid(rampFrom_),
            .to = onGrid(rampTo_),
            .step = onGrid(rampStep_),
            .repeatsEach = rampEach_->value()};
}

void RoutinePanel::showStatus(const QString& text, bool running) {
    status_->setText(text);
    // The same button sends runClicked in both states; the label alone shows whether a click will
    // start or stop.
    run_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
}

}  // namespace stepview::practice
