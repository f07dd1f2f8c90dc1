#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "library/cancel_token.h"
#include "player/media_engine.h"
#include "player/media_module.h"
#include "practice/outside_files.h"
#include "store/practice_memory.h"

class QThread;

namespace stepview::practice {

class PracticeWindow;

// The practice view on video files from outside the library (stepview FILE...), with no menu
// and no viewer: nothing is written to the library but the practice memory, where each file
// is kept by its content. Page Up / Page Down go through the files. "Add to library" (Ctrl+I)
// asks for the code, proposed from the file's name, and the description, then adds the file
// through the library's add on a thread of its own (making the library where the drive root
// holds none yet); what was remembered for the file goes to the lesson.
class FilePractice final : public QObject {
    Q_OBJECT

public:
    FilePractice(const QStringList& files, player::MediaEngineFactory makeEngine,
                 player::MediaChecksFactory makeChecks);
    ~FilePractice() override;

    // Shows the view on the first file.
    void open();
    PracticeWindow* window() const;
    bool adding() const { return worker_ != nullptr; }

    // Asks for the lesson's code and description, given proposed in *code and *description;
    // false when the user cancels. By default the add dialog (practice/add_lesson_dialog.h).
    std::function<bool(QWidget* parent, const QString& fileName, QString* code,
                       QString* description)>
        askLesson;

    // The code proposed for a file: from its name, with a free suffix where the library holds
    // that code already.
    static QString proposedCode(const QString& path);

signals:
    // The view has closed and what it remembered is written (or given up on).
    void closed();
    // An add has ended, whether or not the file went in.
    void addEnded();

private:
    struct AddOutcome;
    void addToLibrary();
    void finishAdd(int index, const QString& code, const AddOutcome& outcome);
    void windowClosed();

    OutsideFiles files_;
    player::MediaEngineFactory makeEngine_;
    player::MediaChecksFactory makeChecks_;
    store::PracticeMemory memory_;
    QPointer<PracticeWindow> window_;
    QThread* worker_ = nullptr;
    library::CancelToken cancel_;
    // Saves what the closed view left waiting for the library's lock, a few times.
    QTimer retrySave_;
    int retriesLeft_ = 10;
};

}  // namespace stepview::practice
