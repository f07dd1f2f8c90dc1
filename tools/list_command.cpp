/*
 * Prints each non-empty slot of the index as one line: the slot number right-aligned in three
 * columns, the code padded to twelve, and the description, all made printable. It reads the index
 * without the lock. When every slot is empty it prints "no lessons".
 */
#include "library/index_image.h"
#include "library/printable.h"
#include "store/library_paths.h"
#include "tools/library_commands.h"

namespace stepview::tools {

using namespace stepview::store;

int listCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "list: takes no arguments\n";
        return kExitRefused;
    }
    library::IndexImage index;
    if (!loadIndex(index, err)) return kExitRefused;
    int lessons = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const LessonRecord record = index.record(slot);
        if (isEmptySlot(record)) continue;
        // The -12 width pads the code on the right, and the blanks this leaves at the end are
        // chopped below.
        QString line = QStringLiteral("%1  %2  %3")
                           .arg(slot, 3)
                           .arg(printable(record.trimmedCode()), -12)
                           .arg(printable(trimBlanks(record.description())));
        while (line.endsWith(u' ')) line.chop(1);
        out << line << '\n';
        ++lessons;
    }
    if (lessons == 0) out << "no lessons\n";
    return kExitOk;
}

}  // namespace stepview::tools
