/*
 * Shows the proposed code and description in a form, rechecks both through the library's problem
 * functions on every edit, and enables Add only while neither has a problem; ask runs the dialog
 * modally and writes the trimmed values back only when it was accepted.
 */
#include "practice/add_lesson_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/lesson_intake.h"

namespace stepview::practice {

AddLessonDialog::AddLessonDialog(const QString& fileName, const QString& code,
                                 const QString& description, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Add to library"));
    auto* intro = new QLabel(
        QStringLiteral("%1 becomes a lesson of the library: its video copied, a frame of it "
                       "its picture.")
            .arg(fileName),
        this);
    intro->setWordWrap(true);
    codeField = new QLineEdit(code, this);
    descriptionField = new QLineEdit(description, this);
    problem = new QLabel(this);
    problem->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    addButton = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    addButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Code (up to 12 characters):"), codeField);
    form->addRow(QStringLiteral("Description:"), descriptionField);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(problem);
    layout->addWidget(buttons);

    // Every edit reruns check, so the message and the Add button always match the text as it
    // stands.
    connect(codeField, &QLineEdit::textChanged, this, &AddLessonDialog::check);
    connect(descriptionField, &QLineEdit::textChanged, this, &AddLessonDialog::check);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Checked once at the start too, so proposals that already fail open with the reason shown and
    // Add disabled.
    check();
    resize(480, sizeHint().height());
}

QString AddLessonDialog::code() const {
    // Trimmed, so leading and trailing spaces are neither checked nor returned.
    return codeField->text().trimmed();
}

QString AddLessonDialog::description() const {
    return descriptionField->text().trimmed();
}

void AddLessonDialog::check() {
    QString why = library::codeProblem(code());
    // One reason at a time: the description's problem shows only while the code has none.
    if (why.isEmpty()) why = library::descriptionProblem(description());
    problem->setText(why);
    addButton->setEnabled(why.isEmpty());
}

bool AddLessonDialog::ask(QWidget* parent, const QString& fileName, QString* code,
                          QString* description) {
    // code and description are read as the proposals and, on cancel, left as they were.
    AddLessonDialog dialog(fileName, *code, *description, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    *code = dialog.code();
    *description = dialog.description();
    return true;
}

}  // namespace stepview::practice
