#pragma once

#include <QString>
#include <QStringList>

#include "store/file_step.h"

// The rebuild of the index: the lessons put in consecutive slots from slot 1, in ascending
// order of code, letter case ignored.
namespace stepview::store {

struct RebuildResult {
    bool ok = false;
    // The lessons the index holds afterwards, in slots 1 to lessons (on failure: 0).
    int lessons = 0;
    // On failure: the file and the reason, one line. The index is then unchanged.
    QString error;
};

// Rebuilds the index in code order. Afterwards, with k lessons:
// - slots 1 to k hold the lessons in sorted order, each with its own Code and Description;
//   Mark, ValueA and ValueB stay with the slot, they do not move with the lesson;
// - slots k + 1 to 999 hold EmptyCode and keep their other fields;
// - the records after slot 999, the settings record among them, are unchanged;
// - we.ddt holds the sorted pair lines and wc.ddt is a byte copy of the index.
// The index is replaced in one crash-safe step, after we.ddt and wc.ddt are written: a failure
// or a stop at any moment leaves it either as it was or rebuilt whole. An index without a
// lesson comes through with its slots emptied and no failure.
RebuildResult rebuildIndex(const FileStepHook& hook = {});

// The sort of the rebuild: a shell sort whose gap starts at half the number of lines and is
// halved after each run of passes that ends with a pass making no exchange. Lines are
// compared whole, letter case ignored, without regard to the user's locale; lines that
// compare equal are never exchanged, so they stay in the order this sort leaves them.
void sortPairLines(QStringList& lines);

}  // namespace stepview::store
