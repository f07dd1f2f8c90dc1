#pragma once

#include <functional>

namespace stepview::store {

// The file steps of a rebuild or a deletion of the index, in the order they run.
enum class FileStep {
    ReadIndex,         // wd.ddt read whole into memory
    ReadWorkingCopy,   // wc.ddt read whole (deletion only: it packs through the working copy)
    WriteExport,       // we.ddt written with the sorted pair lines
    WriteWorkingCopy,  // wc.ddt written with the new index
    ReplaceIndex,      // the new index written to a temporary file and flushed; next the rename
    DeleteMedia,       // the index no longer holds the lesson; next its media files go (deletion)
};

// Called before each step; returning false makes the step fail as if its file had failed.
// Tests use it to inject failures and to stop a process at a chosen step; everything else
// leaves it empty.
using FileStepHook = std::function<bool(FileStep)>;

}  // namespace stepview::store
