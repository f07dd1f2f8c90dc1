/*
 * Runs the practice window over outside files and adds the shown file to the library on a worker
 * thread. open loads the practice memory and shows the window. addToLibrary asks for a code and
 * description, then runs ensureLibrary and addLesson on a QThread that writes into a shared
 * AddOutcome. finishAdd reports the result in the window's notices once the thread has finished.
 * When the window closes, memory still waiting for a lock is saved again on a timer before closed
 * is emitted.
 */
#include "practice/file_practice.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "library/import_plan.h"
#include "library/index_image.h"
#include "library/lesson_add.h"
#include "library/library_setup.h"
#include "platform/paths.h"
#include "player/video_player.h"
#include "practice/add_lesson_dialog.h"
#include "practice/notice_overlay.h"
#include "practice/practice_window.h"
#include "practice/video_view.h"
#include "store/library_paths.h"

namespace stepview::practice {

namespace {

constexpr int kAddNoticeMs = 8000;

}  // namespace

// Written by the worker and read on the main thread only after finished; the shared_ptr keeps it
// alive for both lambdas.
struct FilePractice::AddOutcome {
    bool added = false;
    int slot = 0;
    bool madeLibrary = false;
    QString indexPath;  // of the library made
    QString error;
};

FilePractice::FilePractice(const QStringList& files, player::MediaEngineFactory makeEngine,
                           player::MediaChecksFactory makeChecks)
    : askLesson(AddLessonDialog::ask),
      files_(files),
      makeEngine_(std::move(makeEngine)),
      makeChecks_(std::move(makeChecks)) {
    // Every 500 ms the save is tried again, at most retriesLeft_ times (10 at first, about 5 s);
    // closed is emitted once nothing waits or the tries run out.
    retrySave_.setInterval(500);
    connect(&retrySave_, &QTimer::timeout, this, [this] {
        memory_.save();
        if (!memory_.waiting() || --retriesLeft_ <= 0) {
            retrySave_.stop();
            emit closed();
        }
    });
}

FilePractice::~FilePractice() {
    if (worker_) {
        // An add under way stops after what it is doing, which goes in whole or not at all.
        cancel_.cancel();
        // Blocks until the worker returns, so the worker's pointer to cancel_ never outlives this
        // object.
        worker_->wait();
        delete worker_;
    }
    // window_ is a QPointer, so a window already deleted yields null here.
    delete window_.data();
}

void FilePractice::open() {
    if (window_ || files_.count() == 0) return;
    memory_.load();
    // Without the library's index folder, the memory is told to keep nothing and is given the
    // reason to show.
    if (!QFileInfo::exists(platform::findPath(store::kIndexFolder.chopped(1)))) {
        memory_.keepNothing(
            QStringLiteral("No lesson library yet: what is set for a file is kept once it is "
                           "added to the library (Ctrl+I)"));
    }
    window_ = new PracticeWindow({}, 0, makeEngine_, memory_, &files_);
    connect(window_, &PracticeWindow::closed, this, &FilePractice::windowClosed);
    connect(window_, &PracticeWindow::addToLibraryRequested, this, &FilePractice::addToLibrary);
    window_->show();
    window_->activateWindow();
    window_->setFocus();
}

PracticeWindow* FilePractice::window() const {
    return window_.data();
}

QString FilePractice::proposedCode(const QString& path) {
    const QString code = library::codeFromFileName(QFileInfo(path).completeBaseName());
    library::IndexImage index;
    QString problem;
    // Without a library, every code is free.
    if (!index.load(&problem)) return code;
    const QSet<QString> taken = index.foldedCodes();
    // Codes are compared case-folded, so a code differing only in case counts as taken.
    if (!taken.contains(code.toCaseFolded())) return code;
    return library::freeCode(code, [&taken](const QString& candidate) {
        return taken.contains(candidate.toCaseFolded());
    });
}

void FilePractice::addToLibrary() {
    // One add at a time, and none without a window.
    if (worker_ || !window_) return;
    const int index = window_->lessonIndex();
    const QString path = files_.path(index);
    QString code = proposedCode(path);
    QString description = library::descriptionFromFileName(QFileInfo(path).completeBaseName());
    if (!askLesson(window_, files_.title(index), &code, &description)) return;

    window_->videoView()->notices()->pass(
        QStringLiteral("Adding %1 to the library as %2\u2026").arg(files_.title(index), code),
        kAddNoticeMs);
    const library::LessonSource source{code, description, {}, path};
    auto outcome = std::make_shared<AddOutcome>();
    // The worker holds copies and the outcome pointer, not this; its one pointer into this object,
    // cancel_, stays valid because the destructor waits for the thread.
    worker_ = QThread::create([outcome, source, make = makeChecks_, cancel = &cancel_] {
        library::CreatedLibrary created;
        library::LibraryError error;
        if (!library::ensureLibrary(&outcome->madeLibrary, &created, &error)) {
            outcome->error = error.message();
            return;
        }
        std::unique_ptr<media::MediaChecks> checks;
        try {
            checks = make();
        } catch (const player::PlayerError& failure) {
            // A failure to make the checks leaves checks null, and the message set here is kept,
            // since the later assignment runs only with checks.
            outcome->error = QString::fromStdString(failure.what());
        }
        if (checks && library::addLesson(source, *checks, *cancel, &outcome->slot, &error)) {
            outcome->added = true;
            outcome->indexPath = created.indexPath;
            return;
        }
        if (checks) outcome->error = error.message();
        // A library made for the add, which then failed, goes again.
        if (outcome->madeLibrary) {
            library::LibraryError kept;
            // madeLibrary ends true only when the library made for this add could not be removed
            // again.
            outcome->madeLibrary = !library::removeEmptyLibrary(&kept);
        }
    });
    // Runs on the main thread after the worker returns; deleteLater defers deleting the thread
    // object until control is back in the event loop.
    connect(worker_, &QThread::finished, this, [this, index, path, code, outcome] {
        worker_->deleteLater();
        worker_ = nullptr;
        // Other files dropped on the view meanwhile: the one added is no longer among them.
        if (files_.path(index) == path) finishAdd(index, code, *outcome);
        emit addEnded();
    });
    worker_->start();
}

void FilePractice::finishAdd(int index, const QString& code, const AddOutcome& outcome) {
    if (!window_) return;
    NoticeOverlay* notices = window_->videoView()->notices();
    if (!outcome.added) {
        notices->pass(QStringLiteral("Not added to the library: ") + outcome.error, kAddNoticeMs);
        return;
    }
    window_->keptAsLesson(index, code);
    QString said =
        QStringLiteral("Added to the library as lesson %1 (slot %2)").arg(code).arg(outcome.slot);
    if (outcome.madeLibrary) {
        said += QStringLiteral("; the library was made: %1")
                    .arg(QDir::toNativeSeparators(outcome.indexPath));
    }
    notices->pass(said, kAddNoticeMs);
}

void FilePractice::windowClosed() {
    // What waits for another program's lock is tried again for a few seconds.
    if (memory_.waiting()) {
        retrySave_.start();
        return;
    }
    emit closed();
}

}  // namespace stepview::practice
