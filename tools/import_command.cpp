/*
 * Implements import in batches. The files are planned first; each one's code and description are
 * then checked against the codes known to be taken, and its media are staged through LessonIntake
 * outside the lock. A whole batch is then synced, locked, checked again against the index as it
 * stands, and entered at once. Lines for a batch are held in Pending and printed in file order
 * only after it is entered. A dry run writes nothing and never locks: it reports each file as it
 * goes. The exit code comes from the counts of added and skipped files and whether anything
 * failed.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/library_paths.h"
#include "tools/import_plan.h"
#include "tools/index_image.h"
#include "tools/lesson_intake.h"
#include "tools/library_commands.h"
#include "tools/printable.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace stepview::tools {

using namespace stepview::store;

namespace {

struct ImportOptions {
    bool recursive = false;
    bool rename = false;
    bool dryRun = false;
    QStringList paths;
};

// Flags are recognised only before "--"; after it, every argument is a path, even one starting
// with '-'. A lone "-" is a path, and flags may follow paths.
bool parseOptions(const QStringList& arguments, ImportOptions* options, QTextStream& err) {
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
    if (options->paths.isEmpty()) {
        err << "stepview-library: import expects [--recursive] [--rename] [--dry-run] PATH...\n";
        return false;
    }
    return true;
}

// The progress bar, on a terminal only, on the error stream so that the report stays clean.
class Progress {
public:
    // The bar is shown only when err is not a string stream and stderr is a terminal. total > 0
    // keeps show from dividing by zero.
    Progress(QTextStream& err, qsizetype total) : err_(err), total_(total) {
#ifdef Q_OS_UNIX
        shown_ = total > 0 && err.string() == nullptr && ::isatty(STDERR_FILENO);
#endif
    }
    void show(qsizetype done, const QString& name) {
        if (!shown_) return;
        constexpr int kWidth = 30;
        // At done 15 of total 60, 15 * 30 / 60 gives 7 '#' and 23 '.'.
        const int filled = int(done * kWidth / total_);
        err_ << "\r\033[K[" << QString(filled, u'#') << QString(kWidth - filled, u'.') << "] "
             << done << '/' << total_ << ' ' << printable(name).left(40);
        err_.flush();
    }
    void clear() {
        if (!shown_) return;
        err_ << "\r\033[K";
        err_.flush();
    }

private:
    QTextStream& err_;
    qsizetype total_;
    bool shown_ = false;
};

// The most lessons staged in one batch.
constexpr int kDefaultBatchLimit = 64;
// Copying goes on into a batch for about this long; a batch is entered at least this often.
constexpr qint64 kBatchMs = 1000;
// Lowered only through setImportBatchLimit, and never raised above kDefaultBatchLimit.
int batchLimit = kDefaultBatchLimit;
// A limit set from outside is exact: the batch is not also cut by time.
bool timedBatches = true;

// A file of the batch under way: the line said for it once the batch is entered, and the
// lesson staged for it (none for a file skipped).
struct Pending {
    // The index into items, used for the message text and to count the files not imported.
    qsizetype item = 0;
    QString line;
    // Null for a skipped file, or for one found taken under the lock; entering and counting go by
    // this.
    std::unique_ptr<LessonIntake> intake;
};

QString takenLine(const ImportItem& item) {
    return QStringLiteral("skipped %1: code \"%2\" is taken (--rename gives it a free one)")
        .arg(item.shownName, item.code);
}

}  // namespace

// A positive value gives an exact count, capped at 64: 10 gives 10 with no time cut, and 100 gives
// 64. Zero or a negative value restores 64 with timed batches.
void setImportBatchLimit(int lessons) {
    batchLimit = lessons > 0 ? qMin(lessons, kDefaultBatchLimit) : kDefaultBatchLimit;
    timedBatches = lessons <= 0;
}

int importCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    ImportOptions options;
    if (!parseOptions(arguments, &options, err)) return kExitRefused;
    // The index as it stands, to find clashes before anything is copied; under the lock each
    // batch is looked at again.
    IndexImage known;
    // Loaded without the lock, for early clash checks only.
    if (!known.load(err)) return kExitRefused;
    // A dry run changes nothing, leftovers included.
    if (!options.dryRun && !repairLeftovers(err)) return kExitRefused;

    QStringList problems;
    // Planning problems are printed, but the files that could be planned are still imported.
    const QList<ImportItem> items = planImport(options.paths, options.recursive, &problems);
    for (const QString& problem : std::as_const(problems))
        err << "stepview-library: " << problem << '\n';
    if (items.isEmpty()) {
        err << "stepview-library: import: no files to import\n";
        return kExitRefused;
    }

    media::MediaProbe probe;
    Progress progress(err, items.size());
    int added = 0, skipped = 0;
    // Any planning problem makes the run end refused even if lessons were added.
    bool failed = !problems.isEmpty();
    const auto report = [&](const QString& line) {
        progress.clear();
        out << printable(line) << '\n';
        out.flush();
    };
    const auto error = [&](const QString& message) {
        progress.clear();
        err << "stepview-library: " << message << '\n';
        err.flush();
        failed = true;
    };
    const auto stopped = [&](qsizetype notImported) {
        error(QStringLiteral("import stopped; %1 files not imported").arg(notImported));
    };
    // The codes taken, letter case aside: those of the index, and those of the lessons of
    // the batch (in a dry run, of the whole run) that it does not list yet.
    QSet<QString> takenCodes = known.foldedCodes();
    // Case is folded, so "a-1" counts as taken when "A-1" is in the index.
    const auto taken = [&](const QString& code) {
        return takenCodes.contains(code.toCaseFolded());
    };

    qsizetype n = 0;
    bool stop = false;
    while (n < items.size() && !stop) {
        // A batch: files looked at and their media staged, until the batch is full or has
        // taken its time. Lines are said once the batch is entered, in the files' order.
        std::vector<Pending> batch;
        int staged = 0;
        QElapsedTimer clock;
        clock.start();
        qsizetype stoppedAt = -1;  // the file at which a stop request was seen
        // In a dry run the line is said at once. Otherwise it waits in the batch with no intake,
        // so it comes out in file order after the batch is entered.
        const auto skip = [&](qsizetype at, const QString& line) {
            if (options.dryRun) {
                report(line);
                ++skipped;
            } else {
                batch.push_back({at, line, nullptr});
            }
        };
        // A batch ends at batchLimit staged lessons or, with timed batches, after kBatchMs. The
        // staged == 0 term lets the clock cut a batch only once it holds a lesson. Skipped files
        // do not count toward staged.
        for (; n < items.size() && staged < batchLimit &&
               (staged == 0 || !timedBatches || clock.elapsed() < kBatchMs);
             ++n) {
            if (stopRequested()) {
                stoppedAt = n;
                break;
            }
            // A copy, because --rename may change its code.
            ImportItem item = items[n];
            progress.show(n, item.shownName);
            if (!item.refusal.isEmpty()) {
                skip(n, QStringLiteral("skipped %1: %2").arg(item.shownName, item.refusal));
                continue;
            }
            if (const QString problem = codeProblem(item.code); !problem.isEmpty()) {
                skip(n, QStringLiteral("skipped %1: %2").arg(item.shownName, problem));
                continue;
            }
            if (const QString problem = descriptionProblem(item.description); !problem.isEmpty()) {
                skip(n, QStringLiteral("skipped %1: %2").arg(item.shownName, problem));
                continue;
            }
            if (taken(item.code)) {
                if (!options.rename) {
                    skip(n, takenLine(item));
                    continue;
                }
                // freeCode gets the same case-folded test, so the new code avoids every code taken
                // so far.
                item.code = freeCode(item.code, taken);
            }

            auto intake = std::make_unique<LessonIntake>(probe);
            LessonSource source{item.code, item.description, item.picture, item.file};
            QString problem;
            // A dry run passes false, so its media are checked without being written.
            if (!intake->prepare(source, !options.dryRun, &problem,
                                 [] { return !stopRequested(); })) {
                // A file that is no video is skipped; a library that cannot be written stops
                // all.
                const QString prefix =
                    QDir::toNativeSeparators(intake->fault() == IntakeFault::Picture ? item.picture
                                                                                     : item.file) +
                    QStringLiteral(": ");
                const QString reason =
                    problem.startsWith(prefix) ? problem.mid(prefix.size()) : problem;
                // Video and Picture skip the file and go on with the next one. Stopped, Library
                // and None leave the switch and reach the break below, which ends the batch loop.
                switch (intake->fault()) {
                    case IntakeFault::Stopped:
                        stoppedAt = n;
                        break;
                    case IntakeFault::Video:
                        skip(n, QStringLiteral("skipped %1: %2").arg(item.shownName, reason));
                        continue;
                    case IntakeFault::Picture:
                        skip(n,
                             QStringLiteral("skipped %1: the picture %2: %3")
                                 .arg(item.shownName, QFileInfo(item.picture).fileName(), reason));
                        continue;
                    case IntakeFault::None:
                    case IntakeFault::Library:
                        error(problem);
                        stop = true;
                        break;
                }
                break;
            }
            if (options.dryRun) {
                // The next dry-run lesson would go at firstFree + added. Past kSlotCount, the run
                // reports where a real import would stop.
                const int firstFree = known.firstFreeSlot();
                if (firstFree == 0 || firstFree + added > kSlotCount) {
                    error(fileError(known.hostPath(), QStringLiteral("full: the import would stop "
                                                                     "at %1")
                                                          .arg(item.shownName)));
                    stop = true;
                    break;
                }
                // Recorded so that later files of the same dry run clash with this code.
                takenCodes.insert(item.code.toCaseFolded());
                report(
                    QStringLiteral("would add %1 %2").arg(shownCode(item.code), item.description));
                ++added;
                continue;
            }
            // Recorded so that later files of this batch see the code as taken.
            takenCodes.insert(item.code.toCaseFolded());
            batch.push_back({n, QString(), std::move(intake)});
            ++staged;
        }
        if (stoppedAt >= 0) stop = true;

        // The batch goes in whole under the lock: media on disk, in place, then the index.
        IndexImage index;
        LibraryLock lock;
        QList<IntakeEntry> entries;
        qsizetype fullAt = -1;  // the position in the batch of the first lesson with no slot
        // A batch of skips only prints its lines and never takes the lock.
        if (staged > 0) {
            QList<LessonIntake*> intakes;
            for (const Pending& pending : batch) {
                if (pending.intake) intakes << pending.intake.get();
            }
            QString problem;
            // The batch's media are synced before the lock is taken.
            if (!syncLessons(intakes, &problem)) {
                error(problem);
                break;
            }
            if (!index.lockAndLoad(lock, err)) {
                failed = true;
                break;
            }
            // Codes are reread under the lock, because another writer may have entered lessons
            // since known was loaded. Each staged code is then checked again.
            takenCodes = index.foldedCodes();
            // Up to staged slots are returned; fewer means the index fills partway through the
            // batch.
            const QList<int> openSlots = index.freeSlots(staged);
            for (size_t at = 0; at < batch.size(); ++at) {
                Pending& pending = batch[at];
                if (!pending.intake) continue;
                const ImportItem& item = items[pending.item];
                QString code = pending.intake->source().code;
                // A staged code now taken is either skipped or given a free code, worked out again
                // from the planned code.
                if (taken(code)) {
                    if (!options.rename) {
                        pending.line = takenLine(item);
                        pending.intake.reset();
                        continue;
                    }
                    code = freeCode(item.code, taken);
                    pending.intake->setCode(code);
                }
                // When the slots run out, fullAt marks the position. Later lessons are not entered
                // and no line is said for them.
                if (entries.size() == openSlots.size()) {
                    fullAt = qsizetype(at);
                    break;
                }
                takenCodes.insert(code.toCaseFolded());
                entries.append({pending.intake.get(), openSlots[entries.size()]});
                pending.line = QStringLiteral("added %1 %2").arg(shownCode(code), item.description);
            }
            // If entering fails, only the queued skips are printed, including those found taken
            // under the lock, followed by the error.
            if (!enterLessons(index, entries, &problem)) {
                for (const Pending& pending : batch) {
                    if (!pending.intake && !pending.line.isEmpty()) {
                        report(pending.line);
                        ++skipped;
                    }
                }
                error(problem);
                break;
            }
            // The next batch's early checks now see this batch's lessons.
            known = index;
        }
        // Lines are said only for files before fullAt; the rest are counted in the full message.
        const size_t said = fullAt >= 0 ? size_t(fullAt) : batch.size();
        for (size_t at = 0; at < said; ++at) {
            report(batch[at].line);
            // A file with an intake was entered; one without was skipped.
            ++(batch[at].intake ? added : skipped);
        }
        // The count runs from the first file not entered: with 100 items and that file at item 40,
        // 60 files are not imported.
        if (fullAt >= 0) {
            error(fileError(index.hostPath(),
                            QStringLiteral("full: all %1 slots hold lessons; %2 files not "
                                           "imported, from %3 on")
                                .arg(kSlotCount)
                                .arg(items.size() - batch[fullAt].item)
                                .arg(items[batch[fullAt].item].shownName)));
            break;
        }
        // The stop is reported after the batch's lines, counting the file where it was seen and
        // all after it.
        if (stoppedAt >= 0) stopped(items.size() - stoppedAt);
    }
    progress.clear();
    // The run is refused after any failure or with nothing added. Otherwise any skipped file gives
    // kExitCheckFailed.
    if (failed || added == 0) return kExitRefused;
    return skipped > 0 ? kExitCheckFailed : kExitOk;
}

}  // namespace stepview::tools
