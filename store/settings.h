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

}  // namespace stepview::store
