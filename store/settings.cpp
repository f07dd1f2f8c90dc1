/*
 * Reads and writes the settings record of the index through RecordFile. A plain read opens the
 * index without the library lock. Storing the list position takes the lock first, then opens the
 * index, reads the record, changes only ValueB and writes the whole record back, so the other
 * fields keep their values.
 */
#include "store/settings.h"

#include <QFileInfo>

#include "store/file_error.h"
#include "store/host_path.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "store/record_file.h"

namespace stepview::store {

bool readSettingsRecord(LessonRecord& out, QString* error) {
    RecordFile index;
    if (!index.open(kIndexPath, error)) return false;
    return index.read(kSettingsRecordNo, out, error);
}

bool startsInViewer(const LessonRecord& settings) {
    // Only an exact 1.0 counts: 0, 2 or 0.5 leave the viewer off at start.
    return settings.numericValue(Field::ValueA) == 1.0;
}

bool storeListIndex(int listIndex, QString* error, LessonRecord* stored) {
    // The index is opened once the lock is had: a writer that replaced it before then has
    // finished, and none can meanwhile.
    const QString path = pathForWriting(kIndexPath);
    // A missing folder fails here, before any wait for the lock; a missing index file inside it is
    // left to open.
    if (!QFileInfo(path).dir().exists()) {
        return fail(error,
                    fileError(path, QStringLiteral("cannot open: the folder does not exist")));
    }
    LibraryLock lock;
    RecordFile index;
    LessonRecord settings;
    // The steps run in this order and stop at the first failure, each setting error: lock, open,
    // read. Reading before writing is what keeps the record's other fields.
    if (!lock.lock(error) || !index.open(kIndexPath, error) ||
        !index.read(kSettingsRecordNo, settings, error)) {
        return false;
    }
    settings.setField(Field::ValueB, listIndexText(listIndex));
    if (!index.write(kSettingsRecordNo, settings, error)) return false;
    // The record goes to stored only after the write has succeeded.
    if (stored) *stored = settings;
    return true;
}

}  // namespace stepview::store
