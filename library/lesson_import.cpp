#include "library/lesson_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

#include "library/import_plan.h"
#include "library/index_image.h"
#include "library/lesson_intake.h"
#include "library/printable.h"
#include "store/deletion.h"
#include "store/file_error.h"
#include "store/library_paths.h"

namespace stepview::library {

using namespace stepview::store;

namespace {

constexpr int kDefaultBatchLimit = 64;
// Copying goes on into a batch for about this long; a batch is entered at least this often.
constexpr qint64 kBatchMs = 1000;
int batchLimit = kDefaultBatchLimit;
// A limit set from outside is exact: the batch is not also cut by time.
bool timedBatches = true;

// A file of the batch under way: the reason it is skipped for, or the lesson staged for it
// and the slot it goes to, told once the batch is entered.
struct Pending {
    qsizetype item = 0;
    QString skipReason;
    std::unique_ptr<LessonIntake> intake;
    int slot = 0;
    bool takenHere = false;  // its code went to another file of the import first
};

QString takenReason(const ImportItem& item) {
    return QStringLiteral("code \"%1\" is taken (--rename gives it a free one)").arg(item.code);
}

}  // namespace

QString otherCodeNote(const AddedLesson& lesson) {
    if (lesson.wantedCode.isEmpty()) return {};
    return lesson.takenHere
               ? QStringLiteral(" (the code %1 went to another file of this import)")
                     .arg(shownCode(lesson.wantedCode))
               : QStringLiteral(" (the code %1 is taken)").arg(shownCode(lesson.wantedCode));
}

void setImportBatchLimit(int lessons) {
    batchLimit = lessons > 0 ? qMin(lessons, kDefaultBatchLimit) : kDefaultBatchLimit;
    timedBatches = lessons <= 0;
}

ImportResult importLessons(const ImportRequest& options, media::MediaChecks& checks,
                           ImportObserver& observer, const CancelToken& cancel) {
    ImportResult result;
    const auto fail = [&](LibraryError::What what, const QString& file, const QString& reason) {
        observer.failed({what, file, reason});
        result.failed = true;
    };
    // The index as it stands, to find clashes before anything is copied; under the lock each
    // batch is looked at again. A drive root with no library yet gets one, once there is
    // something to import.
    IndexImage known;
    const bool bare = isBareDriveRoot();
    if (QString problem; !bare && !known.load(&problem)) {
        fail(LibraryError::What::Index, {}, problem);
        return result;
    }
    // A dry run changes nothing, leftovers included.
    if (QString problem; !bare && !options.dryRun && !repairLeftovers(&problem)) {
        fail(LibraryError::What::Index, {}, problem);
        return result;
    }

    QStringList problems;
    QList<ImportItem> items = planImport(options.paths, options.recursive, &problems);
    for (qsizetype at = 0; !options.homeFile.isEmpty() && at < items.size(); ++at) {
        if (items[at].file != options.homeFile || !items[at].refusal.isEmpty()) continue;
        ImportItem home = items.takeAt(at);
        home.code = kHomeLessonCode;
        items.prepend(home);
        break;
    }
    for (const QString& problem : std::as_const(problems))
        fail(LibraryError::What::Source, {}, problem);
    if (items.isEmpty()) {
        fail(LibraryError::What::Refused, {}, QStringLiteral("no files to import"));
        return result;
    }
    if (bare) {
        CreatedLibrary created = libraryToMake();
        if (!options.dryRun) {
            bool made = false;
            LibraryError error;
            QString problem;
            if (!ensureLibrary(&made, &created, &error)) {
                observer.failed(error);
                result.failed = true;
                return result;
            }
            if (!known.load(&problem)) {
                fail(LibraryError::What::Index, {}, problem);
                return result;
            }
        }
        observer.madeLibrary(created);
    }
    observer.planned(items.size());

    int& added = result.added;
    int& skipped = result.skipped;
    const auto stopped = [&](qsizetype notImported) {
        observer.stopped(notImported);
        result.stopped = true;
    };
    const auto told = [&](const Pending& pending) {
        const ImportItem& item = items[pending.item];
        if (pending.intake) {
            const QString code = pending.intake->source().code;
            observer.added({code, item.description, item.shownName, pending.slot,
                            code == item.code ? QString() : item.code, pending.takenHere});
            ++added;
        } else {
            observer.skipped({item.shownName, pending.skipReason});
            ++skipped;
        }
    };
    // The codes taken, letter case aside: those of the index, and those of the lessons of
    // the batch (in a dry run, of the whole run) that it does not list yet.
    QSet<QString> takenCodes = known.foldedCodes();
    const auto taken = [&](const QString& code) {
        return takenCodes.contains(code.toCaseFolded());
    };
    // The codes this import gave: a file whose code went to another file of the import gets
    // a free one, so that two files of one name are never one added and one dropped.
    QSet<QString> givenCodes;

    qsizetype n = 0;
    bool stop = false;
    while (n < items.size() && !stop) {
        // A batch: files looked at and their media staged, until the batch is full or has
        // taken its time. What came of each is told once the batch is entered, in the files'
        // order.
        std::vector<Pending> batch;
        int staged = 0;
        QElapsedTimer clock;
        clock.start();
        qsizetype stoppedAt = -1;  // the file at which a stop request was seen
        const auto skip = [&](qsizetype at, const QString& reason) {
            if (options.dryRun) {
                told({at, reason, nullptr, 0, false});
            } else {
                batch.push_back({at, reason, nullptr});
            }
        };
        for (; n < items.size() && staged < batchLimit &&
               (staged == 0 || !timedBatches || clock.elapsed() < kBatchMs);
             ++n) {
            if (cancel.cancelled()) {
                stoppedAt = n;
                break;
            }
            ImportItem item = items[n];
            observer.looking(n, item.shownName);
            if (!item.refusal.isEmpty()) {
                skip(n, item.refusal);
                continue;
            }
            if (const QString problem = codeProblem(item.code); !problem.isEmpty()) {
                skip(n, problem);
                continue;
            }
            if (const QString problem = descriptionProblem(item.description); !problem.isEmpty()) {
                skip(n, problem);
                continue;
            }
            bool takenHere = false;
            if (taken(item.code)) {
                takenHere = givenCodes.contains(item.code.toCaseFolded());
                const QString free = freeCode(item.code, taken);
                if ((!takenHere && !options.rename) || free.isEmpty()) {
                    skip(n, takenReason(item));
                    continue;
                }
                item.code = free;
            }

            auto intake = std::make_unique<LessonIntake>(checks);
            LessonSource source{item.code, item.description, item.picture, item.file};
            QString problem;
            if (!intake->prepare(source, !options.dryRun, &problem,
                                 [&cancel] { return !cancel.cancelled(); })) {
                // A file that is no video is skipped; a library that cannot be written stops
                // all.
                const QString prefix =
                    QDir::toNativeSeparators(intake->fault() == IntakeFault::Picture ? item.picture
                                                                                     : item.file) +
                    QStringLiteral(": ");
                const QString reason =
                    problem.startsWith(prefix) ? problem.mid(prefix.size()) : problem;
                switch (intake->fault()) {
                    case IntakeFault::Stopped:
                        stoppedAt = n;
                        break;
                    case IntakeFault::Video:
                        skip(n, reason);
                        continue;
                    case IntakeFault::Picture:
                        skip(n, QStringLiteral("the picture %1: %2")
                                    .arg(QFileInfo(item.picture).fileName(), reason));
                        continue;
                    case IntakeFault::None:
                    case IntakeFault::Library:
                        fail(LibraryError::What::Write, {}, problem);
                        stop = true;
                        break;
                }
                break;
            }
            if (options.dryRun) {
                const int firstFree = known.firstFreeSlot();
                if (firstFree == 0 || firstFree + added > kSlotCount) {
                    fail(LibraryError::What::Full, known.hostPath(),
                         QStringLiteral("full: the import would stop at %1").arg(item.shownName));
                    stop = true;
                    break;
                }
                takenCodes.insert(item.code.toCaseFolded());
                givenCodes.insert(item.code.toCaseFolded());
                told({n, {}, std::move(intake), 0, takenHere});
                continue;
            }
            takenCodes.insert(item.code.toCaseFolded());
            givenCodes.insert(item.code.toCaseFolded());
            batch.push_back({n, QString(), std::move(intake), 0, takenHere});
            ++staged;
        }
        if (stoppedAt >= 0) stop = true;

        // The batch goes in whole under the lock: media on disk, in place, then the index.
        IndexImage index;
        LibraryLock lock;
        QList<IntakeEntry> entries;
        qsizetype fullAt = -1;  // the position in the batch of the first lesson with no slot
        if (staged > 0) {
            QList<LessonIntake*> intakes;
            for (const Pending& pending : batch) {
                if (pending.intake) intakes << pending.intake.get();
            }
            QString problem;
            if (!syncLessons(intakes, &problem)) {
                fail(LibraryError::What::Write, {}, problem);
                break;
            }
            if (!index.lockAndLoad(lock, &problem)) {
                fail(LibraryError::What::Index, {}, problem);
                break;
            }
            takenCodes = index.foldedCodes();
            const QList<int> openSlots = index.freeSlots(staged);
            for (size_t at = 0; at < batch.size(); ++at) {
                Pending& pending = batch[at];
                if (!pending.intake) continue;
                const ImportItem& item = items[pending.item];
                QString code = pending.intake->source().code;
                if (taken(code)) {
                    if (!options.rename) {
                        pending.skipReason = takenReason(item);
                        pending.intake.reset();
                        continue;
                    }
                    code = freeCode(item.code, taken);
                    pending.intake->setCode(code);
                }
                if (entries.size() == openSlots.size()) {
                    fullAt = qsizetype(at);
                    break;
                }
                takenCodes.insert(code.toCaseFolded());
                pending.slot = openSlots[entries.size()];
                entries.append({pending.intake.get(), pending.slot});
            }
            if (!enterLessons(index, entries, &problem)) {
                for (const Pending& pending : batch) {
                    if (!pending.intake) told(pending);
                }
                fail(LibraryError::What::Write, {}, problem);
                break;
            }
            known = index;
        }
        const size_t said = fullAt >= 0 ? size_t(fullAt) : batch.size();
        for (size_t at = 0; at < said; ++at) told(batch[at]);
        if (fullAt >= 0) {
            fail(LibraryError::What::Full, index.hostPath(),
                 QStringLiteral("full: all %1 slots hold lessons; %2 files not imported, from %3 "
                                "on")
                     .arg(kSlotCount)
                     .arg(items.size() - batch[fullAt].item)
                     .arg(items[batch[fullAt].item].shownName));
            break;
        }
        if (stoppedAt >= 0) stopped(items.size() - stoppedAt);
    }
    return result;
}

}  // namespace stepview::library
