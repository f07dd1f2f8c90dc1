/*
 * Runs the start-up dialog offered when no lesson library exists, which makes a library in one of
 * two ways. makeDemoLibrary starts the external demo maker as a child process, shows its output in
 * the log, and accepts only when the process ended with code 0 and the index file exists.
 * importFromFolder hands a chosen folder to runImport, which plans the import, settles the home
 * lesson, creates an empty library and runs the import on a worker thread whose events are queued
 * back to this window. busy_ refuses a second job and Quit while either runs, and the jobs report
 * their end through workEnded.
 */
#include "app/first_start_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "library/import_plan.h"
#include "library/index_image.h"
#include "library/lesson_import.h"
#include "library/library_setup.h"
#include "library/printable.h"
#include "platform/paths.h"
#include "player/video_player.h"
#include "store/deletion.h"
#include "store/library_paths.h"

namespace stepview {

namespace {

const QString kDemoMaker = QStringLiteral("stepview-demo-library");

// The import's events, handed on to the window's thread as they come: the counts and the
// report's lines.
enum class Told { Added, Skipped, Problem };

// Turns each import callback into one report line with its kind; the callbacks come on the
// import's worker thread, and say moves each line to the receiver's thread.
class ImportEvents final : public library::ImportObserver {
public:
    ImportEvents(QObject* receiver, std::function<void(const QString& line, Told)> onLine)
        : receiver_(receiver), onLine_(std::move(onLine)) {}

    void added(const library::AddedLesson& lesson) override {
        say(QStringLiteral("added %1 %2%3")
                .arg(library::shownCode(lesson.code), lesson.description,
                     library::otherCodeNote(lesson)),
            Told::Added);
    }
    void skipped(const library::SkippedFile& file) override {
        say(QStringLiteral("skipped %1: %2").arg(file.source, file.reason), Told::Skipped);
    }
    void failed(const library::LibraryError& error) override {
        say(error.message(), Told::Problem);
    }
    void stopped(qsizetype notImported) override {
        say(QStringLiteral("Cancelled: %1 files not imported.").arg(notImported), Told::Problem);
    }

private:
    // The queued invocation runs onLine in receiver_'s thread from its event loop, so the window's
    // widgets are touched only there; the lambda holds its own copies of onLine_, line and told.
    void say(const QString& line, Told told) {
        QMetaObject::invokeMethod(
            receiver_, [onLine = onLine_, line, told] { onLine(line, told); },
            Qt::QueuedConnection);
    }

    QObject* receiver_;
    std::function<void(const QString&, Told)> onLine_;
};

bool libraryIndexExists() {
    return QFileInfo::exists(platform::findPath(store::kIndexPath));
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The names are offered with "None for now" appended last; choosing it or cancelling gives -1,
// otherwise the chosen name's index, e.g. the second of three names gives 1.
int askForHomeLesson(QWidget* parent, const QStringList& files) {
    const QString none = QStringLiteral("None for now");
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        parent, QStringLiteral("The home lesson"),
        QStringLiteral("Which video becomes the home lesson A-0, the lesson the viewer starts "
                       "from?"),
        files + QStringList{none}, 0, false, &ok);
    return ok && chosen != none ? int(files.indexOf(chosen)) : -1;
}

void showMessage(QWidget* parent, const QString& title, const QString& text) {
    // The first paragraph is the message; the lines after it (a report) can be opened.
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
    // When the text holds a blank line, only what comes before it is the message and the rest goes
    // behind the details button; without one the whole text is the message.
    QMessageBox box(QMessageBox::Information, title, split < 0 ? text : text.left(split),
                    QMessageBox::Ok, parent);
    if (split >= 0) box.setDetailedText(text.mid(split + 2));
    box.exec();
}

}  // namespace

FirstStartWindow::FirstStartWindow(const QString& caption, QWidget* parent)
    : QDialog(parent),
      chooseFolder([](QWidget* owner) {
          return QFileDialog::getExistingDirectory(
              owner, QStringLiteral("Import lessons from a folder"), QDir::homePath());
      }),
      chooseHome(askForHomeLesson),
      tell(showMessage),
      makeMediaChecks(player::mediaChecksModule()) {
    setWindowTitle(caption);
    where = new QLabel(
        QStringLiteral(
            "There is no lesson library yet.\n\n"
            "StepView keeps its lessons in the folder\n    %1\n"
            "with their index in\n    %2\n\n"
            "Make the demo library to try StepView with a dozen sample lessons, or import your "
            "own videos from a folder: each video becomes a lesson, its picture an image of the "
            "same name or a frame of the video.")
            .arg(native(platform::hostPath(store::kInstallRoot)),
                 native(platform::hostPath(store::kIndexPath))),
        this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    demoButton = new QPushButton(QStringLiteral("Make the demo library"), this);
    importButton = new QPushButton(QStringLiteral("Import lessons from a folder\u2026"), this);
    quitButton = new QPushButton(QStringLiteral("Quit"), this);
    log = new QPlainTextEdit(this);
    log->setReadOnly(true);
    log->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(demoButton);
    buttons->addWidget(importButton);
    buttons->addStretch();
    buttons->addWidget(quitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(log, 1);
    layout->addLayout(buttons);
    resize(640, 320);

    connect(demoButton, &QPushButton::clicked, this, &FirstStartWindow::makeDemoLibrary);
    connect(importButton, &QPushButton::clicked, this, &FirstStartWindow::importFromFolder);
    connect(quitButton, &QPushButton::clicked, this, &FirstStartWindow::reject);
}

FirstStartWindow::~FirstStartWindow() = default;

// Both the Quit button and the dialog's own reject path, such as Escape, land here and are ignored
// while busy_ is set.
void FirstStartWindow::reject() {
    // Work under way ends first: an import leaves no lesson half added.
    if (!busy_) QDialog::reject();
}

void FirstStartWindow::setBusy(bool busy) {
    busy_ = busy;
    for (QPushButton* button : {demoButton, importButton, quitButton}) button->setEnabled(!busy);
    if (busy) log->setVisible(true);
}

// The first candidate that is executable wins; with none, the search path is tried, and an empty
// string means not found.
QString FirstStartWindow::findDemoProgram() const {
    // Beside the programs, in the launcher's folder (programs in <prefix>/libexec/stepview,
    // the launcher and the tools in <prefix>/bin), then on the search path.
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {here + u'/' + kDemoMaker, here + QStringLiteral("/../../bin/") + kDemoMaker}) {
        if (QFileInfo(candidate).isExecutable()) return QDir::cleanPath(candidate);
    }
    return QStandardPaths::findExecutable(kDemoMaker);
}

void FirstStartWindow::makeDemoLibrary() {
    if (busy_) return;
    // A demoProgram set by the caller is used as given, without the executable check.
    const QString program = demoProgram.isEmpty() ? findDemoProgram() : demoProgram;
    const QString failedTitle = QStringLiteral("The demo library was not made");
    if (program.isEmpty()) {
        tell(this, failedTitle,
             QStringLiteral("%1 was found neither beside StepView (%2) nor on the search path.")
                 .arg(kDemoMaker, native(QCoreApplication::applicationDirPath())));
        // workEnded is emitted even when nothing started, so whoever waits on it hears of this end
        // too.
        emit workEnded();
        return;
    }
    setBusy(true);
    auto* process = new QProcess(this);
    // Standard error and standard output reach readyRead as one stream, so the log shows both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A range of 0 to 0 makes the progress dialog a busy indicator, since the maker's progress is
    // unknown.
    auto* progress = new QProgressDialog(QStringLiteral("Making the demo library\u2026"),
                                         QStringLiteral("Cancel"), 0, 0, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Cancel kills the process; finished then comes with a crash exit status, reported as stopped
    // before it ended.
    connect(progress, &QProgressDialog::canceled, process, &QProcess::kill);
    connect(process, &QProcess::readyRead, this, [this, process] {
        const QByteArray output = process->readAll();
        std::fwrite(output.constData(), 1, std::size_t(output.size()), stderr);
        log->appendPlainText(QString::fromLocal8Bit(output).trimmed());
    });
    // Shared end of every outcome: failure is empty only after a normal exit with code 0.
    const auto finish = [this, process, progress, program, failedTitle](const QString& failure) {
        progress->deleteLater();
        process->deleteLater();
        setBusy(false);
        // Exit code 0 alone is not enough: the index must exist too, or the run is reported as one
        // that made no index.
        if (failure.isEmpty() && libraryIndexExists()) {
            emit workEnded();
            accept();
            return;
        }
        // The log follows a blank line, so the default tell puts it behind the details button.
        tell(this, failedTitle,
             QStringLiteral("%1 %2\n\n%3")
                 .arg(native(program),
                      failure.isEmpty() ? QStringLiteral("ended without making the index %1.")
                                              .arg(native(platform::hostPath(store::kIndexPath)))
                                        : failure,
                      log->toPlainText()));
        emit workEnded();
    };
    // Only FailedToStart ends the job here, since no finished signal follows it; other errors are
    // left to the finished handler.
    connect(process, &QProcess::errorOccurred, this, [process, finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            finish(QStringLiteral("could not be started: ") + process->errorString());
        }
    });
    connect(process, &QProcess::finished, this, [finish](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) {
            finish(QStringLiteral("was stopped before it ended."));
        } else if (code != 0) {
            finish(QStringLiteral("failed (exit code %1).").arg(code));
        } else {
            finish({});
        }
    });
    process->start(program, {QStringLiteral("--drive-c"), platform::hostPath(store::kDriveRoot)});
}

void FirstStartWindow::importFromFolder() {
    if (busy_) return;
    const QString folder = chooseFolder(this);
    if (folder.isEmpty()) return;
    runImport(folder);
}

void FirstStartWindow::runImport(const QString& folder) {
    QStringList problems;
    const QList<library::ImportItem> planned = library::planImport({folder}, false, &problems);
    const qsizetype total = planned.size();
    // total counts every planned item, refused ones included, and serves as the progress maximum
    // and the "of %2" in the summary.
    if (total == 0) {
        tell(this, QStringLiteral("No lessons were imported"),
             QStringLiteral("%1 holds no files to import.").arg(native(folder)));
        emit workEnded();
        return;
    }
    // The home lesson: a file that is A-0 by its name, or the one the user picks.
    QString homeFile;
    QStringList names;
    QStringList files;
    bool homeNamed = false;
    // Only items without a refusal are offered as the home lesson; homeNamed is set if any of them
    // already has the home lesson code.
    for (const library::ImportItem& item : planned) {
        if (!item.refusal.isEmpty()) continue;
        homeNamed = homeNamed || item.code == store::kHomeLessonCode;
        names << item.shownName;
        files << item.file;
    }
    // chooseHome returns an index into names, which runs in step with files: with files a, b, c
    // and index 1, homeFile is b; -1 makes files.value return an empty string, so no home file.
    if (!homeNamed && !files.isEmpty()) homeFile = files.value(chooseHome(this, names));
    // An empty library to import into.
    library::CreatedLibrary created;
    library::LibraryError notMade;
    // The library is created before the worker starts; when that fails, nothing is imported and
    // workEnded follows the message.
    if (!library::createLibrary(&created, &notMade)) {
        tell(this, QStringLiteral("The library was not made"), notMade.message());
        emit workEnded();
        return;
    }
    log->appendPlainText(QStringLiteral("Made the library: %1 and %2")
                             .arg(native(created.indexPath), native(created.mediaFolder)));

    setBusy(true);
    auto* progress =
        new QProgressDialog(QStringLiteral("Importing lessons from %1\u2026").arg(native(folder)),
                            QStringLiteral("Cancel"), 0, int(total), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setValue(0);
    // Cancel ends the import after the lesson under way, which goes in whole or not at all.
    auto cancel = std::make_shared<library::CancelToken>();
    connect(progress, &QProgressDialog::canceled, this, [cancel] { cancel->cancel(); });
    auto report = std::make_shared<QStringList>();
    auto added = std::make_shared<qsizetype>(0);
    auto events = std::make_shared<ImportEvents>(
        this, [this, report, added, progress = QPointer(progress)](const QString& line, Told told) {
            report->append(line);
            log->appendPlainText(line);
            if (told == Told::Added) ++*added;
            // Added and skipped lines move the bar by one, problems do not; the value is capped at
            // the maximum, so more events than total cannot overrun it.
            if (told != Told::Problem && progress)
                progress->setValue(std::min(progress->value() + 1, progress->maximum()));
        });
    // The import runs on a thread of its own, each batch of lessons whole under the library's
    // lock, while this window stays responsive.
    QThread* worker = QThread::create([events, folder, homeFile, cancel, make = makeMediaChecks] {
        std::unique_ptr<media::MediaChecks> checks;
        try {
            checks = make();
        } catch (const player::PlayerError& e) {
            events->failed(
                {library::LibraryError::What::Media, {}, QString::fromStdString(e.what())});
            return;
        }
        library::importLessons({.paths = {folder}, .homeFile = homeFile}, *checks, *events,
                               *cancel);
    });
    // The events the import sent arrive before its end: both are queued to this thread in
    // the order they were sent.
    connect(worker, &QThread::finished, this, [=, this] {
        worker->deleteLater();
        progress->deleteLater();
        setBusy(false);
        const QString details = report->join(u'\n');
        if (*added == 0) {
            // The empty library made for the import goes again, so that the demo library
            // can still be made.
            library::LibraryError kept;
            const bool removed = library::removeEmptyLibrary(&kept);
            tell(this, QStringLiteral("No lessons were imported"),
                 QStringLiteral("No lesson was added from %1.\n\n%2")
                     .arg(native(folder), details.trimmed()));
            emit workEnded();
            // When the empty library could not be removed and its index still exists, the dialog
            // is accepted anyway, as a library is now there.
            if (!removed && libraryIndexExists()) accept();
            return;
        }
        // Without a home lesson, the user learns how to have one.
        library::IndexImage index;
        QString unread;
        // A slot of 0 counts as no home lesson, and so does an index that fails to load.
        const bool hasHome = index.load(&unread) && index.slotOf(store::kHomeLessonCode) != 0;
        const QString noHome = QStringLiteral(
            "\nNo lesson is the home lesson A-0, the lesson the viewer starts from. The viewer "
            "works without one; to have one, add a lesson with the code A-0 "
            "(stepview-library add A-0 \"Home\" VIDEO).");
        // The summary reads like "3 of 5 files added as lessons from FOLDER.", then the
        // home-lesson note when there is none, then the report after a blank line.
        tell(this, QStringLiteral("Lessons imported"),
             QStringLiteral("%1 of %2 files added as lessons from %3.%4\n\n%5")
                 .arg(*added)
                 .arg(total)
                 .arg(native(folder), hasHome ? QString() : noHome, details.trimmed()));
        emit workEnded();
        accept();
    });
    worker->start();
}

}  // namespace stepview
