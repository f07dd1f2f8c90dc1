// stepview-library import: the import of library/lesson_import.h, told line by line.
#include <QDir>

#include "library/lesson_import.h"
#include "library/printable.h"
#include "media/media_probe.h"
#include "tools/library_commands.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace stepview::tools {

namespace {

// Flags are recognised only before "--"; after it, every argument is a path, even one that begins
// with '-'. A lone "-" is a path as well. Flags and paths may mix, so "a.mpg --rename" sets
// rename.
bool parseOptions(const QStringList& arguments, library::ImportRequest* options, QTextStream& err) {
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        if (!optionsEnd && argument == u"--") {
            optionsEnd = true;
        } else if (!optionsEnd && argument == u"--recursive") {
            options->recursive = true;
        } else if (!optionsEnd && argument == u"--rename") {
            options->rename = true;
        } else if (!optionsEnd && argument == u"--dry-run") {
            options->dryRun = true;
        } else if (!optionsEnd && argument.startsWith(u'-') && argument.size() > 1) {
            err << "stepview-library: import: unknown option \"" << argument << "\"\n";
            return false;
        } else {
            options->paths << argument;
        }
    }
    // A run with only flags is refused with the usage line.
    if (options->paths.isEmpty()) {
        err << "stepview-library: import expects [--recursive] [--rename] [--dry-run] PATH...\n";
        return false;
    }
    return true;
}

// One line per file on the output; errors, and the progress bar on a terminal only, on the
// error stream so that the report stays clean.
class ImportReport final : public library::ImportObserver {
public:
    // Turns the observer callbacks of importLessons into report lines on out and errors on err.
    ImportReport(QTextStream& out, QTextStream& err, bool dryRun)
        : out_(out), err_(err), dryRun_(dryRun) {}
    ~ImportReport() override { clearProgress(); }

    // The bar is shown only when err writes to a real stream rather than a string, and stderr is a
    // terminal. files > 0 keeps the division in looking away from zero.
    void planned(qsizetype files) override {
        total_ = files;
#ifdef Q_OS_UNIX
        progressShown_ = files > 0 && err_.string() == nullptr && ::isatty(STDERR_FILENO);
#endif
    }
    void looking(qsizetype at, const QString& source) override {
        if (!progressShown_) return;
        constexpr int kWidth = 30;
        // At 15 of 60 files, 15 * 30 / 60 gives 7 '#' and 23 '.'.
        const int filled = int(at * kWidth / total_);
        // "\r\033[K" returns to the line start and clears it, so each bar overwrites the last. The
        // name is cut to 40 characters.
        err_ << "\r\033[K[" << QString(filled, u'#') << QString(kWidth - filled, u'.') << "] " << at
             << '/' << total_ << ' ' << printable(source).left(40);
        err_.flush();
    }
    void madeLibrary(const library::CreatedLibrary& made) override {
        line(QStringLiteral("%1 a new library: %2 and %3")
                 .arg(dryRun_ ? QStringLiteral("would make") : QStringLiteral("made"),
                      QDir::toNativeSeparators(made.indexPath),
                      QDir::toNativeSeparators(made.mediaFolder)));
    }
    // The note from otherCodeNote is appended last.
    void added(const library::AddedLesson& lesson) override {
        line(QStringLiteral("%1 %2 %3%4")
                 .arg(dryRun_ ? QStringLiteral("would add") : QStringLiteral("added"),
                      shownCode(lesson.code), lesson.description, library::otherCodeNote(lesson)));
    }
    void skipped(const library::SkippedFile& file) override {
        line(QStringLiteral("skipped %1: %2").arg(file.source, file.reason));
    }
    // The bar is cleared first so the error starts on a clean line.
    void failed(const library::LibraryError& error) override {
        using What = library::LibraryError::What;
        clearProgress();
        // The index's own messages name its file and stand alone.
        if (error.what != What::Index) err_ << "stepview-library: ";
        if (error.what == What::Refused) err_ << "import: ";
        err_ << error.message() << '\n';
        err_.flush();
    }
    // A stop is reported through failed as a Write error, giving one line with the count of files
    // not imported.
    void stopped(qsizetype notImported) override {
        failed({library::LibraryError::What::Write,
                {},
                QStringLiteral("import stopped; %1 files not imported").arg(notImported)});
    }

private:
    // Clears the bar before writing to out, so a report line and the bar never share a terminal
    // line.
    void line(const QString& text) {
        clearProgress();
        out_ << printable(text) << '\n';
        out_.flush();
    }
    void clearProgress() {
        if (!progressShown_) return;
        err_ << "\r\033[K";
        err_.flush();
    }

    QTextStream& out_;
    QTextStream& err_;
    const bool dryRun_;
    qsizetype total_ = 0;
    bool progressShown_ = false;
};

}  // namespace

// The run is refused if it failed, stopped or added nothing. Otherwise any skipped file gives
// kExitCheckFailed, so 3 added and 1 skipped ends with that code.
int importCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    library::ImportRequest request;
    if (!parseOptions(arguments, &request, err)) return kExitRefused;
    media::MediaProbe probe;
    ImportReport report(out, err, request.dryRun);
    const library::ImportResult result =
        library::importLessons(request, probe, report, stopToken());
    if (result.failed || result.stopped || result.added == 0) return kExitRefused;
    return result.skipped > 0 ? kExitCheckFailed : kExitOk;
}

}  // namespace stepview::tools
