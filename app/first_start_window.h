#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "player/media_module.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace stepview {

// Shown at start-up when there is no lesson library: says where the library is expected and
// makes one, the demo library or one imported from a folder of videos. Accepted once a
// library exists; rejected when the user quits.
class FirstStartWindow final : public QDialog {
    Q_OBJECT
public:
    explicit FirstStartWindow(const QString& caption, QWidget* parent = nullptr);
    ~FirstStartWindow() override;

    // The folder the user picks for an import; empty when the choice was cancelled.
    std::function<QString(QWidget* parent)> chooseFolder;
    // Which of the files to import (their names, in name order) becomes the home lesson A-0,
    // the lesson the viewer starts from: its index, or -1 for none. Asked where no file would
    // be A-0 by its name; by default a list with the first file chosen.
    std::function<int(QWidget* parent, const QStringList& files)> chooseHome;
    // A message to the user, which the user closes.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> tell;
    // The media checks of the import's lessons; by default from the media module beside the
    // program, loaded when the import first needs them.
    player::MediaChecksFactory makeMediaChecks;
    // The demo library maker; where empty, stepview-demo-library beside the programs, in the
    // launcher's folder or on the search path.
    QString demoProgram;

    QLabel* where;
    QPushButton* demoButton;
    QPushButton* importButton;
    QPushButton* quitButton;
    // What the demo maker and the import wrote.
    QPlainTextEdit* log;

    // True while the demo maker or an import runs.
    bool busy() const { return busy_; }

    void makeDemoLibrary();
    void importFromFolder();

signals:
    // The work under way ended (whether or not a library was made).
    void workEnded();

protected:
    void reject() override;

private:
    void setBusy(bool busy);
    void runImport(const QString& folder);
    QString findDemoProgram() const;

    bool busy_ = false;
};

}  // namespace stepview
