#pragma once

#include <QString>

#include <array>

#include "store/library_paths.h"

namespace stepview {

// One slot of the viewer's lesson table: the slot's code without its padding blanks ("1"
// for an empty slot) and that code's length.
struct LessonEntry {
    QString trimmedCode;
    qint16 codeLength = 0;
};

// Indexed by slot number 1 to 999; element 0 is never used.
using LessonTableArray = std::array<LessonEntry, store::kSlotCount + 1>;

}  // namespace stepview
