#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <functional>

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

// A free code for a taken one: the code with "-2", "-3", ..., cut where it would not fit.
QString freeCode(const QString& code, const std::function<bool(const QString&)>& taken) {
    const int width = spanOf(Field::Code).width;
    for (int n = 2; n < 10000; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        const QString candidate = code.left(width - suffix.size()).trimmed() + suffix;
        if (!taken(candidate)) return candidate;
    }
    return {};
}

// The progress bar, on a terminal only, on the error stream so that the report stays clean.
class Progress {
public:
    Progress(QTextStream& err, qsizetype total) : err_(err), total_(total) {
#ifdef Q_OS_UNIX
        shown_ = total > 0 && err.string() == nullptr && ::isatty(STDERR_FILENO);
#endif
    }
    void show(qsizetype done, const QString& name) {
        if (!shown_) return;
        constexpr int kWidth = 30;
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

}  // namespace

int importCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    ImportOptions options;
    if (!parseOptions(arguments, &options, err)) return kExitRefused;
    // The index as it stands, to find clashes before anything is copied; under the lock each
    // lesson is looked at again.
    IndexImage known;
    if (!known.load(err)) return kExitRefused;

    QStringList problems;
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
    bool failed = !problems.isEmpty();
    const auto report = [&](const QString& line) {
        progress.clear();
        out << printable(line) << '\n';
        out.flush();
    };
    const auto skip = [&](const ImportItem& item, const QString& why) {
        report(QStringLiteral("skipped %1: %2").arg(item.shownName, why));
        ++skipped;
    };
    // In a dry run the codes it would take count as taken.
    QSet<QString> plannedCodes;
    const auto takenIn = [&](const IndexImage& index) {
        return [&](const QString& code) {
            return index.slotOf(code) != 0 || plannedCodes.contains(code.toCaseFolded());
        };
    };

    for (qsizetype n = 0; n < items.size(); ++n) {
        if (stopRequested()) {
            progress.clear();
            err << "stepview-library: import stopped; " << items.size() - n
                << " files not imported\n";
            failed = true;
            break;
        }
        ImportItem item = items[n];
        progress.show(n, item.shownName);
        if (const QString problem = codeProblem(item.code); !problem.isEmpty()) {
            skip(item, problem);
            continue;
        }
        if (const QString problem = descriptionProblem(item.description); !problem.isEmpty()) {
            skip(item, problem);
            continue;
        }
        if (takenIn(known)(item.code)) {
            if (!options.rename) {
                skip(item, QStringLiteral("code \"%1\" is taken (--rename gives it a free one)")
                               .arg(item.code));
                continue;
            }
            item.code = freeCode(item.code, takenIn(known));
        }

        LessonIntake intake(probe);
        LessonSource source{item.code, item.description, item.picture, item.file};
        QString error;
        if (!intake.prepare(source, !options.dryRun, &error, [] { return !stopRequested(); })) {
            if (stopRequested()) {
                progress.clear();
                err << "stepview-library: import stopped; " << items.size() - n
                    << " files not imported\n";
                failed = true;
                break;
            }
            // A file that is no video is skipped; a library that cannot be written stops all.
            const QString videoPrefix = QDir::toNativeSeparators(item.file) + QStringLiteral(": ");
            const QString picturePrefix =
                QDir::toNativeSeparators(item.picture) + QStringLiteral(": ");
            if (error.startsWith(videoPrefix)) {
                skip(item, error.mid(videoPrefix.size()));
                continue;
            }
            if (!item.picture.isEmpty() && error.startsWith(picturePrefix)) {
                skip(item,
                     QStringLiteral("the picture %1: %2")
                         .arg(QFileInfo(item.picture).fileName(), error.mid(picturePrefix.size())));
                continue;
            }
            progress.clear();
            err << "stepview-library: " << error << '\n';
            failed = true;
            break;
        }

        if (options.dryRun) {
            const int firstFree = known.firstFreeSlot();
            if (firstFree == 0 || firstFree + plannedCodes.size() > kSlotCount) {
                progress.clear();
                err << "stepview-library: "
                    << fileError(
                           known.hostPath(),
                           QStringLiteral("full: the import would stop at %1").arg(item.shownName))
                    << '\n';
                failed = true;
                break;
            }
            plannedCodes.insert(item.code.toCaseFolded());
            report(QStringLiteral("would add %1 %2").arg(item.code, item.description));
            ++added;
            continue;
        }

        // Each lesson goes in whole under the lock: media in place, then the index.
        IndexImage index;
        LibraryLock lock;
        if (!index.lockAndLoad(lock, err)) {
            failed = true;
            break;
        }
        if (index.slotOf(item.code) != 0) {
            if (!options.rename) {
                skip(item, QStringLiteral("code \"%1\" is taken (--rename gives it a free one)")
                               .arg(item.code));
                continue;
            }
            source.code = freeCode(item.code, takenIn(index));
            intake.setCode(source.code);
        }
        const int slot = index.firstFreeSlot();
        if (slot == 0) {
            progress.clear();
            err << "stepview-library: "
                << fileError(index.hostPath(),
                             QStringLiteral("full: all %1 slots hold lessons; %2 files not "
                                            "imported, from %3 on")
                                 .arg(kSlotCount)
                                 .arg(items.size() - n)
                                 .arg(item.shownName))
                << '\n';
            failed = true;
            break;
        }
        if (!intake.enter(index, slot, &error)) {
            progress.clear();
            err << "stepview-library: " << error << '\n';
            failed = true;
            break;
        }
        known = index;
        report(QStringLiteral("added %1 %2").arg(source.code, item.description));
        ++added;
    }
    progress.clear();
    if (failed || added == 0) return kExitRefused;
    return skipped > 0 ? kExitCheckFailed : kExitOk;
}

}  // namespace stepview::tools
