#include "store/settings.h"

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
    return settings.numericValue(Field::ValueA) == 1.0;
}

bool storeListIndex(int listIndex, QString* error) {
    // The record is read under the lock too, so that no other writer's change is lost.
    RecordFile index;
    LibraryLock lock;
    LessonRecord settings;
    if (!index.open(kIndexPath, error) || !lock.lock(error) ||
        !index.read(kSettingsRecordNo, settings, error)) {
        return false;
    }
    settings.setField(Field::ValueB, listIndexText(listIndex));
    return index.write(kSettingsRecordNo, settings, error);
}

}  // namespace stepview::store
