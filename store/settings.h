#pragma once

#include <QString>

#include "store/lesson_record.h"

// The settings record (record 9999 of the index): ValueA is the start-in-viewer switch,
// ValueB the list position stored when the viewer is left.
namespace stepview::store {

// Opens the index, reads record 9999 into out and closes the index.
bool readSettingsRecord(LessonRecord& out, QString* error);

// True when the numeric value of ValueA is 1.
bool startsInViewer(const LessonRecord& settings);

// Stores the list index into ValueB of record 9999 ("-1", "0", "12", padded to 4), the
// other fields written back as read; done each time the viewer is left. A missing index is
// created and a missing record 9999 written afresh; a missing folder fails. The record is
// read and written under the library lock, which is taken before the index is opened, so that
// no other writer's change is lost and no replacement by another writer gets in between. The
// record as written goes to stored where the caller asks for it.
bool storeListIndex(int listIndex, QString* error, LessonRecord* stored = nullptr);

}  // namespace stepview::store
