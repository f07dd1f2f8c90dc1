#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace stepview::practice {

// Asks for the code and the description of a lesson to be made from a file: both proposed,
// both checked as they are typed, with what is wrong said beneath them.
class AddLessonDialog final : public QDialog {
    Q_OBJECT
public:
    AddLessonDialog(const QString& fileName, const QString& code, const QString& description,
                    QWidget* parent);

    QString code() const;
    QString description() const;

    // The dialog, modal over parent: false when it was cancelled.
    static bool ask(QWidget* parent, const QString& fileName, QString* code, QString* description);

    QLineEdit* codeField;
    QLineEdit* descriptionField;
    QLabel* problem;
    QPushButton* addButton;

private:
    void check();
};

}  // namespace stepview::practice
