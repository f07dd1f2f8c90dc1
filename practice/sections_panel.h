#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

// The practice view's list of the lesson's sections, beside the picture: each section's name
// and its counts and speed ("1–16, 0.75×"), the one on show selected, the repeat under way
// below ("2 of 4"). A click goes to a section; a name is typed in place; a button gives the
// section chosen the loop's A-B. It takes no keyboard
// focus but while a name is typed, so that the view's keys keep working.
namespace stepview::practice {

class SectionsPanel final : public QWidget {
    Q_OBJECT

public:
    explicit SectionsPanel(QWidget* parent = nullptr);

    // The sections' names and labels, the one on show (-1: none).
    void showSections(const QStringList& names, const QStringList& labels, int current);
    void showCountdown(const QString& text);
    // Opens the name of the section at index for typing, all of it selected.
    void editName(int index);
    bool editing() const;

    QTreeWidget* list() const { return list_; }
    // The name being typed; null when none is.
    QLineEdit* nameEditor() const { return editor_; }
    QPushButton* takeLoopButton() const { return takeLoop_; }
    QString countdownText() const { return countdown_->text(); }

signals:
    void chosen(int index);
    // A name typed and confirmed (Enter, or the typing left).
    void renamed(int index, const QString& name);
    // The section chosen is to take the loop's A-B.
    void takeLoop();

private:
    QTreeWidget* list_;
    QLabel* countdown_;
    QPushButton* takeLoop_;
    QPointer<QLineEdit> editor_;
    bool filling_ = false;
};

}  // namespace stepview::practice
