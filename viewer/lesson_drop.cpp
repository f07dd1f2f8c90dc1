// Video files dropped on the lesson list become lessons, by the library tool's import rules.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeData>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include "tools/library_commands.h"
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
    DropTaker(ViewerScreen* viewer) : QObject(viewer), viewer_(viewer) {}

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
    QString report, errors;
    setEnabled(false);
    QThread* worker = QThread::create([&] {
        QTextStream out(&report), err(&errors);
        tools::importCommand(paths, out, err);
    });
    QEventLoop waiting;
    connect(worker, &QThread::finished, &waiting, &QEventLoop::quit);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    setEnabled(true);

    // "added CODE DESCRIPTION": a code may hold blanks, so the line names the lesson whose
    // code it begins with, the longest where several do.
    QString firstAdded;
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("added "))) {
            firstAdded = line.mid(6);
            break;
        }
    }
    QString shown = (report + errors).trimmed();
    shown.replace(QStringLiteral("stepview-library: "), QString());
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
    if (!firstAdded.isEmpty()) {
        int shownRow = -1;
        qsizetype longest = 0;
        for (int row = 0; row < lessonList->count(); ++row) {
            const QString code = lessonList->item(row)->text().section(u'\t', 0, 0).trimmed();
            if (code.size() > longest &&
                (firstAdded == code || firstAdded.startsWith(code + u' '))) {
                shownRow = row;
                longest = code.size();
            }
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
