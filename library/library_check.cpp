/*
 * Checks a library without changing it. The index is loaded once and the media and index folders
 * are listed once. Each slot from 1 to kSlotCount is then walked for empty-slot form, gaps,
 * repeated, blank or unsafe codes, and the media of each sound code. Afterwards come the
 * full-library test, the notes on leftover or unowned files and a stale lock, and the
 * missing-home-lesson note. Problems and notes are gathered in the CheckReport. A cancel seen
 * after any lesson's media check ends the whole call as Stopped.
 */
#include "library/library_check.h"

#include <QHash>
#include <QSet>
#include <limits>
#include <memory>
#include <string_view>

#include "library/index_image.h"
#include "library/printable.h"
#include "media/picture_probe.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/media_listing.h"
#include "store/media_staging.h"

namespace stepview::library {

using namespace stepview::store;

namespace {

// Problems of the file as a whole: its size and the settings record.
void checkFileShape(const IndexImage& index, QStringList& problems) {
    // A file that is a whole number of records plus even one byte is reported here, before any
    // record is read.
    if (index.size() % LessonRecord::kSize != 0) {
        problems << fileError(index.hostPath(),
                              QStringLiteral("size %1 bytes is not a multiple of %2")
                                  .arg(index.size())
                                  .arg(LessonRecord::kSize));
    }
    // The needed size is computed in qint64, so the product of record number and record size
    // cannot overflow int.
    if (!index.holds(kSettingsRecordNo)) {
        problems << fileError(index.hostPath(),
                              QStringLiteral("holds no settings record (record %1): %2 bytes, "
                                             "at least %3 needed")
                                  .arg(kSettingsRecordNo)
                                  .arg(index.size())
                                  .arg(qint64(kSettingsRecordNo) * LessonRecord::kSize));
    }
}

// The lesson's picture and video: present, and, unless probe is null, a JPEG that can be
// read and a video stream that GStreamer can play.
void checkMedia(const FolderListing& media, media::MediaChecks* probe, const CancelToken& cancel,
                int slot, const QString& code, QStringList& problems) {
    // Every lesson needs both a code.jpg and a code.mpg; the extension also picks which probe runs
    // below.
    const struct {
        const char* extension;
        const char* kind;
    } kinds[] = {{".jpg", "picture"}, {".mpg", "video"}};
    for (const auto& kind : kinds) {
        const QString name = code + QLatin1String(kind.extension);
        // The look-up goes to the listing made once by checkLibrary; an empty result means the
        // file is absent.
        const QString found = media.find(name);
        const QString lesson = QStringLiteral("%1 of lesson \"%2\" (slot %3)")
                                   .arg(QString::fromLatin1(kind.kind), code)
                                   .arg(slot);
        if (found.isEmpty()) {
            problems << fileError(media.hostPath() + u'/' + name,
                                  lesson + QStringLiteral(" is missing"));
            continue;
        }
        QString notPlain;
        // The largest qint64 as limit means size never fails this check; the message it gives gets
        // the lesson and slot appended.
        if (!checkMediaFile(found, std::numeric_limits<qint64>::max(), &notPlain)) {
            problems << notPlain + QStringLiteral(" (the %1 of lesson \"%2\", slot %3)")
                                       .arg(QString::fromLatin1(kind.kind), code)
                                       .arg(slot);
            continue;
        }
        // Without a probe only presence and the plain-file check are done.
        if (!probe) continue;
        QString problem;
        // Comparing through string_view compares the text, not the address of the literal.
        if (kind.extension == std::string_view(".jpg")) {
            // Pictures go through media::probePicture, not the probe object; a reading problem is
            // reported in preference to "not a JPEG".
            const media::PictureFacts picture = media::probePicture(found);
            problem = !picture.problem.isEmpty() ? picture.problem
                      : !picture.isJpeg          ? QStringLiteral("not a JPEG")
                                                 : QString();
        } else {
            // A cancel ends the check at once, also while a video is looked at.
            const media::VideoFacts facts =
                probe->probeVideo(found, [&cancel] { return !cancel.cancelled(); });
            // Nothing is added on a stop; checkLibrary sees the cancel right after this returns
            // and reports Stopped.
            if (facts.stopped) return;
            problem = facts.problem;
        }
        if (!problem.isEmpty())
            problems << fileError(found, lesson + QStringLiteral(": ") + problem);
    }
}

// Files that need no repair but may be worth a look: what stopped writes left behind, and
// media files that no lesson of the index names.
QStringList notesOnFiles(const FolderListing& indexFolder, const FolderListing& media,
                         const QStringList& codes) {
    QStringList notes;
    // Staged media names are noted, not reported as unowned; the last loop skips them.
    for (const QString& name : media.names()) {
        if (!isStagedMediaName(name)) continue;
        notes << fileError(media.hostPath() + u'/' + name,
                           QStringLiteral("temporary file of an add that was stopped or is under "
                                          "way; the next change of the library deletes it"));
    }
    if (placingWasInterrupted()) {
        notes << fileError(indexFolder.hostPath() + QStringLiteral("/wd.adding"),
                           QStringLiteral("an add was stopped while it put media in place; the "
                                          "next change of the library removes what it left"));
    }
    // Replacement leftovers can lie in either folder, so both listings are scanned.
    for (const FolderListing* folder : {&indexFolder, &media}) {
        for (const QString& name : folder->names()) {
            if (!isLeftoverOfReplacement(name)) continue;
            notes << fileError(folder->hostPath() + u'/' + name,
                               QStringLiteral("temporary file left by a write that was stopped; "
                                              "it can be deleted"));
        }
    }
    // Codes are folded once here so that every media name can be matched against them without
    // regard to case.
    QSet<QString> foldedCodes;
    for (const QString& code : codes) foldedCodes.insert(code.toCaseFolded());
    for (const QString& name : media.names()) {
        if (isLeftoverOfReplacement(name) || isStagedMediaName(name)) continue;
        // A file belongs to a lesson when its name is the code, a dot and any extension: the
        // code is the name up to one of its dots.
        bool used = false;
        // Each dot is tried as the end of the code: "B.12.mpg" tries "B", then "B.12". A name with
        // no dot, or one that starts with a dot, ends the loop at once and is noted as unowned.
        for (qsizetype dot = name.indexOf(u'.'); dot > 0 && !used;
             dot = name.indexOf(u'.', dot + 1)) {
            used = foldedCodes.contains(name.left(dot).toCaseFolded());
        }
        if (!used) {
            notes << fileError(media.hostPath() + u'/' + name,
                               QStringLiteral("belongs to no lesson of the index"));
        }
    }
    // A lock that no writer can own any more; the next writer takes it over.
    const QString stale = staleLockReason();
    if (!stale.isEmpty()) {
        notes << fileError(pathForWriting(kLockPath),
                           QStringLiteral("stale lock, ") + stale +
                               QStringLiteral("; the next writer takes it over"));
    }
    return notes;
}

}  // namespace

bool checkLibrary(media::MediaChecks* probe, const CancelToken& cancel, CheckReport* report,
                  LibraryError* error) {
    // A load failure returns before the report is touched.
    IndexImage index;
    if (QString problem; !index.load(&problem)) {
        *error = {LibraryError::What::Index, {}, problem};
        return false;
    }
    // problems refers to report->problems and is appended to, not cleared; notes and lessons are
    // assigned at the end.
    QStringList& problems = report->problems;
    checkFileShape(index, problems);
    // Each folder is listed once: a look-up per file would list it again on every miss.
    FolderListing media;
    media.load(kMediaFolder);
    FolderListing indexFolder;
    indexFolder.load(kIndexFolder);

    // Holds the first slot of each folded code, so every later repeat is reported against that
    // slot.
    QHash<QString, int> slotOfCode;  // by code without regard to case, as media names are
    QStringList codes;
    // 0 means no empty slot seen yet; slots count from 1.
    int firstEmptySlot = 0;
    int lessons = 0;
    int lessonsFromSlot2 = 0;
    bool hasHomeLesson = false;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const LessonRecord record = index.record(slot);
        const QString code = record.trimmedCode();
        // A record isEmptySlot accepts but whose raw code differs from kEmptyCode still counts as
        // empty, yet is reported.
        if (isEmptySlot(record)) {
            if (record.code() != QLatin1String(kEmptyCode)) {
                problems << QStringLiteral(
                                "slot %1: code \"%2\" begins with 1 but is not the empty code "
                                "(1 and 11 blanks); lesson codes never begin with 1")
                                .arg(slot)
                                .arg(printable(code));
            }
            if (firstEmptySlot == 0) firstEmptySlot = slot;
            continue;
        }
        ++lessons;
        // Slot 1 is left out of this count, so the library is full once every slot from 2 to
        // kSlotCount holds a lesson.
        if (slot >= 2) ++lessonsFromSlot2;
        // Every lesson after a gap is reported, each time naming the first empty slot.
        if (firstEmptySlot != 0) {
            problems << QStringLiteral(
                            "slot %1: lesson \"%2\" follows the empty slot %3; lessons must fill "
                            "the slots from 1 without gaps")
                            .arg(slot)
                            .arg(printable(code))
                            .arg(firstEmptySlot);
        }
        // The home code is compared exactly, with case, unlike the folded duplicate test.
        if (code == u"A-0") hasHomeLesson = true;
        const QString key = code.toCaseFolded();
        if (slotOfCode.contains(key)) {
            problems << QStringLiteral("slot %1: code \"%2\" repeats the code of slot %3")
                            .arg(slot)
                            .arg(printable(code))
                            .arg(slotOfCode.value(key));
        } else {
            slotOfCode.insert(key, slot);
        }
        // Blank and unsafe codes stay out of codes, so their media are not checked and are noted
        // as belonging to no lesson.
        if (code.isEmpty()) {
            problems << QStringLiteral("slot %1: blank code").arg(slot);
        } else if (!isSafeCode(code)) {
            problems << QStringLiteral("slot %1: code \"%2\" is unsafe as a file name")
                            .arg(slot)
                            .arg(printable(code));
        } else {
            codes << code;
            checkMedia(media, probe, cancel, slot, code, problems);
            // Checked after every lesson, also when no probe is given.
            if (cancel.cancelled()) {
                *error = {LibraryError::What::Stopped,
                          {},
                          QStringLiteral("stopped before the end; nothing reported")};
                return false;
            }
        }
    }
    if (lessonsFromSlot2 == kSlotCount - 1) {
        problems << fileError(
            index.hostPath(),
            QStringLiteral("full: slots 2 to %1 all hold lessons").arg(kSlotCount));
    }

    // Notes replace what the report held; the home-lesson note is then put first.
    report->notes = notesOnFiles(indexFolder, media, codes);
    // A library made by an import has none; the viewer works without it.
    if (!hasHomeLesson) {
        report->notes.prepend(fileError(
            index.hostPath(),
            QStringLiteral("no home lesson: no lesson has the code \"A-0\" (the lesson the viewer "
                           "starts from, which cannot be deleted); the viewer works without one, "
                           "and a lesson added as A-0 becomes it")));
    }
    report->lessons = lessons;
    return true;
}

}  // namespace stepview::library
