// Video files dropped on the lesson list become lessons, by the library's import.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include "library/lesson_import.h"
#include "library/printable.h"
#include "player/media_module.h"
#include "player/video_player.h"
#include "viewer/viewer_screen.h"

namespace stepview {

namespace {

QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    return files;
}

// Takes drops of local files on the list (and its viewport) for the viewer.
class DropTaker final : public QObject {
public:
    explicit DropTaker(ViewerScreen* viewer) : QObject(viewer), viewer_(viewer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (localFiles(drag->mimeData()).isEmpty()) return false;
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList files = localFiles(drop->mimeData());
                if (files.isEmpty()) return false;
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                viewer_->importDropped(files);
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    ViewerScreen* viewer_;
};

// The import's report: a line for each file and each problem, and the first lesson added.
// Filled on the import's thread, read once it has ended.
class DropReport final : public library::ImportObserver {
public:
    void added(const library::AddedLesson& lesson) override {
        if (firstAdded.isEmpty()) firstAdded = lesson.code;
        lines << QStringLiteral("added %1 %2%3")
                     .arg(library::shownCode(lesson.code), lesson.description,
                          library::otherCodeNote(lesson));
    }
    void skipped(const library::SkippedFile& file) override {
        lines << QStringLiteral("skipped %1: %2").arg(file.source, file.reason);
    }
    void failed(const library::LibraryError& error) override { lines << error.message(); }
    void stopped(qsizetype notImported) override {
        lines << QStringLiteral("Stopped: %1 files not imported.").arg(notImported);
    }

    QStringList lines;
    QString firstAdded;
};

}  // namespace

void ViewerScreen::acceptDrops() {
    auto* taker = new DropTaker(this);
    for (QWidget* target : {static_cast<QWidget*>(lessonList), lessonList->viewport()}) {
        target->setAcceptDrops(true);
        target->installEventFilter(taker);
    }
}

void ViewerScreen::importDropped(const QStringList& paths) {
    stopAction();
    // The import runs on a thread of its own, each lesson whole under the library's lock;
    // the window keeps painting meanwhile and takes no input.
    DropReport report;
    const player::MediaChecksFactory makeChecks =
        program_.makeMediaChecks ? program_.makeMediaChecks : player::mediaChecksModule();
    library::CancelToken cancel;
    setEnabled(false);
    QThread* worker = QThread::create([&] {
        std::unique_ptr<media::MediaChecks> checks;
        try {
            checks = makeChecks();
        } catch (const player::PlayerError& e) {
            report.failed(
                {library::LibraryError::What::Media, {}, QString::fromStdString(e.what())});
            return;
        }
        library::importLessons({.paths = paths}, *checks, report, cancel);
    });
    QEventLoop waiting;
    connect(worker, &QThread::finished, &waiting, &QEventLoop::quit);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    setEnabled(true);

    QString shown = report.lines.join(u'\n');
    // The files are named by their names alone: the folder is the one they came from.
    for (const QString& path : paths) {
        shown.replace(QDir::toNativeSeparators(path), QFileInfo(path).fileName());
    }

    // Reloaded as after a sort, then the first lesson added is selected.
    currentSlot = 0;
    lastSelectedSlot = 0;
    tableScanned = 0;
    lessonList->clearEntries();
    loadLessons();
    if (!report.firstAdded.isEmpty()) {
        int shownRow = -1;
        for (int row = 0; row < lessonList->count() && shownRow < 0; ++row) {
            const QString code = lessonList->item(row)->text().section(u'\t', 0, 0).trimmed();
            if (code == report.firstAdded) shownRow = row;
        }
        if (shownRow >= 0) {
            lessonList->setListPosition(shownRow);
            lessonSelected();
        }
    }
    // A few lines at most over the picture area; a click closes it.
    QStringList lines = shown.split(u'\n');
    if (lines.size() > 6) {
        const qsizetype more = lines.size() - 5;
        lines = lines.mid(0, 5);
        lines.append(QStringLiteral("and %1 more").arg(more));
    }
    showProblem(lines.join(u'\n'));
}

}  // namespace stepview
