#include "app/first_start_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "platform/paths.h"
#include "store/library_paths.h"
#include "tools/import_plan.h"
#include "tools/library_commands.h"

namespace stepview {

namespace {

const QString kDemoMaker = QStringLiteral("stepview-demo-library");

// Hands every whole line written to it to onLine, on the thread of the receiver, whichever
// thread writes. Lines still queued when the receiver goes are dropped.
class LineSink final : public QIODevice {
public:
    LineSink(QObject* receiver, std::function<void(const QString&)> onLine)
        : receiver_(receiver), onLine_(std::move(onLine)) {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        pending_.append(data, size);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            QMetaObject::invokeMethod(
                receiver_, [onLine = onLine_, line] { onLine(line); }, Qt::QueuedConnection);
        }
        return size;
    }

private:
    QObject* receiver_;
    std::function<void(const QString&)> onLine_;
    QByteArray pending_;
};

bool libraryIndexExists() {
    return QFileInfo::exists(platform::findPath(store::kIndexPath));
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The tool's error lines begin with its name, which means nothing in a window.
QString withoutToolName(QString text) {
    text.replace(QStringLiteral("stepview-library: "), QString());
    return text.trimmed();
}

void showMessage(QWidget* parent, const QString& title, const QString& text) {
    // The first paragraph is the message; the lines after it (a report) can be opened.
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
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
      tell(showMessage) {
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

void FirstStartWindow::reject() {
    // Work under way ends first: an import leaves no lesson half added.
    if (!busy_) QDialog::reject();
}

void FirstStartWindow::setBusy(bool busy) {
    busy_ = busy;
    for (QPushButton* button : {demoButton, importButton, quitButton}) button->setEnabled(!busy);
    if (busy) log->setVisible(true);
}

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
    const QString program = demoProgram.isEmpty() ? findDemoProgram() : demoProgram;
    const QString failedTitle = QStringLiteral("The demo library was not made");
    if (program.isEmpty()) {
        tell(this, failedTitle,
             QStringLiteral("%1 was found neither beside StepView (%2) nor on the search path.")
                 .arg(kDemoMaker, native(QCoreApplication::applicationDirPath())));
        emit workEnded();
        return;
    }
    setBusy(true);
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    auto* progress = new QProgressDialog(QStringLiteral("Making the demo library\u2026"),
                                         QStringLiteral("Cancel"), 0, 0, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    connect(progress, &QProgressDialog::canceled, process, &QProcess::kill);
    connect(process, &QProcess::readyRead, this, [this, process] {
        const QByteArray output = process->readAll();
        std::fwrite(output.constData(), 1, std::size_t(output.size()), stderr);
        log->appendPlainText(QString::fromLocal8Bit(output).trimmed());
    });
    const auto finish = [this, process, progress, program, failedTitle](const QString& failure) {
        progress->deleteLater();
        process->deleteLater();
        setBusy(false);
        if (failure.isEmpty() && libraryIndexExists()) {
            emit workEnded();
            accept();
            return;
        }
        tell(this, failedTitle,
             QStringLiteral("%1 %2\n\n%3")
                 .arg(native(program),
                      failure.isEmpty() ? QStringLiteral("ended without making the index %1.")
                                              .arg(native(platform::hostPath(store::kIndexPath)))
                                        : failure,
                      log->toPlainText()));
        emit workEnded();
    };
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
    const qsizetype total = tools::planImport({folder}, false, &problems).size();
    if (total == 0) {
        tell(this, QStringLiteral("No lessons were imported"),
             QStringLiteral("%1 holds no files to import.").arg(native(folder)));
        emit workEnded();
        return;
    }
    // An empty library to import into, as stepview-library init makes it.
    QString initOutput, initErrors;
    {
        QTextStream out(&initOutput), err(&initErrors);
        if (tools::initCommand({}, out, err) != tools::kExitOk) {
            err.flush();
            tell(this, QStringLiteral("The library was not made"), withoutToolName(initErrors));
            emit workEnded();
            return;
        }
    }
    log->appendPlainText(initOutput.section(u'\n', 0, 0));

    setBusy(true);
    auto* progress =
        new QProgressDialog(QStringLiteral("Importing lessons from %1\u2026").arg(native(folder)),
                            QString(), 0, int(total), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setValue(0);
    auto report = std::make_shared<QStringList>();
    auto* sink =
        new LineSink(this, [this, report, progress = QPointer(progress)](const QString& line) {
            report->append(line);
            log->appendPlainText(line);
            if (progress) progress->setValue(std::min(progress->value() + 1, progress->maximum()));
        });
    auto errors = std::make_shared<QString>();
    // The import runs on a thread of its own, each lesson whole under the library's lock,
    // while this window stays responsive.
    QThread* worker = QThread::create([sink, folder, errors] {
        QTextStream out(sink), err(errors.get());
        tools::importCommand({folder}, out, err);
        out.flush();
        err.flush();
    });
    // The lines the import sent arrive before its end: both are queued to this thread in
    // the order they were sent.
    connect(worker, &QThread::finished, this, [=, this] {
        worker->deleteLater();
        delete sink;
        progress->deleteLater();
        setBusy(false);
        const qsizetype added = std::count_if(
            report->cbegin(), report->cend(),
            [](const QString& line) { return line.startsWith(QStringLiteral("added ")); });
        QString details = report->join(u'\n');
        if (!errors->isEmpty()) {
            log->appendPlainText(withoutToolName(*errors));
            details += u'\n' + withoutToolName(*errors);
        }
        if (added == 0) {
            // The empty library made for the import goes again, so that the demo library
            // can still be made.
            QString kept;
            const bool removed = tools::removeEmptyLibrary(&kept);
            tell(this, QStringLiteral("No lessons were imported"),
                 QStringLiteral("No lesson was added from %1.\n\n%2")
                     .arg(native(folder), details.trimmed()));
            emit workEnded();
            if (!removed && libraryIndexExists()) accept();
            return;
        }
        tell(this, QStringLiteral("Lessons imported"),
             QStringLiteral("%1 of %2 files added as lessons from %3.\n\n%4")
                 .arg(added)
                 .arg(total)
                 .arg(native(folder), details.trimmed()));
        emit workEnded();
        accept();
    });
    worker->start();
}

}  // namespace stepview
