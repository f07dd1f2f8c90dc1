#pragma once

#include <QString>
#include <QStringList>

#include "library/cancel_token.h"
#include "library/library_error.h"
#include "library/library_setup.h"
#include "media/media_checks.h"

// An import: every video of the files and folders given becomes a lesson, by batches that go
// in whole or not at all. What happens to each file is told as it happens to an observer; the
// result sums it up.
namespace stepview::library {

struct ImportRequest {
    QStringList paths;       // files and folders
    bool recursive = false;  // subfolders too
    // A code the library holds already gets a free suffix instead of a skip. A code that
    // another file of the import took gets one always.
    bool rename = false;
    bool dryRun = false;  // nothing is written; each lesson is told as it would be added
    // The file (as planned: ImportItem::file) that becomes the home lesson A-0, taken in
    // first; empty for none.
    QString homeFile = {};
};

struct AddedLesson {
    QString code;
    QString description;
    QString source;  // the file as the import names it: relative to the folder given
    int slot = 0;    // 0 in a dry run
    // The code the file's name (or lessons.csv) gave, where it was taken and the lesson got
    // a free one instead; empty otherwise. takenHere: it went to a file of this import.
    QString wantedCode = {};
    bool takenHere = false;
};

// What a report line adds for a lesson that got a code other than its file gave: " (the
// code \"Salsa\" went to another file of this import)"; empty for one that got its own.
QString otherCodeNote(const AddedLesson& lesson);

struct SkippedFile {
    QString source;  // as AddedLesson::source
    QString reason;  // "not a video", "code \"B-12\" is taken (--rename gives it a free one)"
};

// What an import tells as it goes, in this order: madeLibrary where there was none, planned
// once, then for each file looked at, looking and later (once its batch is entered) added or
// skipped, in the files' order; a failure or a stop ends it. Called on the thread that runs the
// import.
class ImportObserver {
public:
    virtual ~ImportObserver() = default;
    // There was no library: one is made (in a dry run, would be) before the first file.
    virtual void madeLibrary(const CreatedLibrary& library) { Q_UNUSED(library); }
    // The number of files found; each is added or skipped unless the import ends first.
    virtual void planned(qsizetype files) { Q_UNUSED(files); }
    // The file at position at (from 0) is being checked and copied.
    virtual void looking(qsizetype at, const QString& source) {
        Q_UNUSED(at);
        Q_UNUSED(source);
    }
    virtual void added(const AddedLesson& lesson) { Q_UNUSED(lesson); }
    virtual void skipped(const SkippedFile& file) { Q_UNUSED(file); }
    // A failure: the files not yet added are not imported. Before planned: the index cannot be
    // read, or a path given cannot be (then planned may follow for the others).
    virtual void failed(const LibraryError& error) { Q_UNUSED(error); }
    // The import was cancelled; notImported files were neither added nor skipped.
    virtual void stopped(qsizetype notImported) { Q_UNUSED(notImported); }
};

struct ImportResult {
    int added = 0;
    int skipped = 0;
    bool failed = false;
    bool stopped = false;
};

// Runs the import; cancel is looked at between files and during a copy.
ImportResult importLessons(const ImportRequest& request, media::MediaChecks& checks,
                           ImportObserver& observer, const CancelToken& cancel);

// The most lessons an import takes in at once, their media flushed together and the index
// replaced once for all (a batch also ends after about a second of copying). Tests make it
// small, and then exact: such a batch is not cut by time. 0 restores the default.
void setImportBatchLimit(int lessons);

}  // namespace stepview::library
