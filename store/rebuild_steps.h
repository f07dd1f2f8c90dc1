#pragma once

#include <QString>
#include <QStringList>

#include "store/file_step.h"
#include "store/record_image.h"

// The pieces of the rebuild that the deletion shares. Not for the screens: they call
// rebuildIndex() and deleteLesson().
namespace stepview::store {

// A rebuilt index, in memory, and the sorted pair lines it came from.
struct RebuiltIndex {
    RecordImage image;
    QStringList pairLines;
    int lessons = 0;
};

// The rebuild of an index image: its lessons exported as pair lines, sorted and imported
// into slots 1 to k, the other slots emptied; the records after slot 999 as they were.
RebuiltIndex rebuildImage(const RecordImage& current);

// Runs the hook before a step; when it refuses, error names the file and says so.
bool passStep(const FileStepHook& hook, FileStep step, const QString& windowsPath, QString* error);

// Reads the index whole.
bool readIndex(RecordImage& index, const FileStepHook& hook, QString* error);

// Writes we.ddt (the sorted pair lines) and wc.ddt (the new index), then replaces the index
// with the new one crash-safely. A failure before the replacement leaves the index as it was.
bool writeRebuiltIndex(const RebuiltIndex& rebuilt, const FileStepHook& hook, QString* error);

}  // namespace stepview::store
