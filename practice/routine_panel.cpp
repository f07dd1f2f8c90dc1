#include "practice/routine_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace stepview::practice {

namespace {

QPushButton* button(const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

}  // namespace

RoutinePanel::RoutinePanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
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
    steps_->setDragDropMode(QAbstractItemView::InternalMove);
    steps_->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(steps_, 1);

    auto* stepButtons = new QHBoxLayout;
    auto* add = button(QStringLiteral("Add section"), this);
    add->setToolTip(QStringLiteral("Adds the section on show as a step"));
    auto* remove = button(QStringLiteral("Remove"), this);
    stepButtons->addWidget(add);
    stepButtons->addWidget(remove);
    layout->addLayout(stepButtons);

    auto* form = new QFormLayout;
    repeats_ = new QSpinBox(this);
    repeats_->setRange(0, 999);
    repeats_->setSpecialValueText(QStringLiteral("endless"));
    repeats_->setFocusPolicy(Qt::ClickFocus);
    speed_ = new QDoubleSpinBox(this);
    speed_->setRange(0.2, 2.0);
    speed_->setSingleStep(0.05);
    speed_->setDecimals(2);
    speed_->setSuffix(QStringLiteral("\u00d7"));
    speed_->setSpecialValueText(QStringLiteral("its own"));
    speed_->setFocusPolicy(Qt::ClickFocus);
    form->addRow(QStringLiteral("Repeats"), repeats_);
    form->addRow(QStringLiteral("Speed"), speed_);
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

    connect(routines_, &QComboBox::activated, this, &RoutinePanel::routineChosen);
    connect(added, &QPushButton::clicked, this, &RoutinePanel::newRoutine);
    connect(add, &QPushButton::clicked, this, &RoutinePanel::addStep);
    connect(remove, &QPushButton::clicked, this, [this] { emit removeStep(steps_->currentRow()); });
    connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) {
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
        if (!filling_) emit repeatsChanged(steps_->currentRow(), value);
    });
    connect(speed_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!filling_) emit speedChanged(steps_->currentRow(), value < 0.25 ? 0 : value);
    });
    connect(run_, &QPushButton::clicked, this, &RoutinePanel::runClicked);
    connect(export_, &QPushButton::clicked, this, &RoutinePanel::exportClicked);
    connect(import_, &QPushButton::clicked, this, &RoutinePanel::importClicked);
}

void RoutinePanel::showRoutines(const QStringList& names, int current) {
    filling_ = true;
    routines_->clear();
    routines_->addItems(names);
    routines_->setCurrentIndex(current);
    filling_ = false;
}

void RoutinePanel::showSteps(const QStringList& lines, const QList<bool>& missing, int selected) {
    filling_ = true;
    steps_->clear();
    for (int n = 0; n < lines.size(); ++n) {
        auto* item = new QListWidgetItem(lines[n], steps_);
        if (missing.value(n)) {
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(QStringLiteral("Not in the library: skipped"));
        }
    }
    steps_->setCurrentRow(selected);
    filling_ = false;
}

void RoutinePanel::showStep(int repeats, double speed) {
    filling_ = true;
    repeats_->setValue(repeats);
    speed_->setValue(speed <= 0 ? speed_->minimum() : speed);
    filling_ = false;
}

void RoutinePanel::showStatus(const QString& text, bool running) {
    status_->setText(text);
    run_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
}

}  // namespace stepview::practice
