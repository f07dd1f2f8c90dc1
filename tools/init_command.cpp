/*
 * Creates a new, empty library for the init command and refuses any argument. On success it prints
 * the index and media-folder paths with native separators and tells the user what to add next. On
 * failure it prints the library's message and exits refused.
 */
#include <QDir>

#include "library/library_setup.h"
#include "store/library_paths.h"
#include "tools/library_commands.h"

namespace stepview::tools {

int initCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "init: takes no arguments\n";
        return kExitRefused;
    }
    library::CreatedLibrary created;
    library::LibraryError error;
    if (!library::createLibrary(&created, &error)) {
        err << error.message();
        // An existing library is a refusal too, and the added clause makes clear that init changed
        // nothing.
        if (error.what == library::LibraryError::What::Exists) err << "; init leaves it as it is";
        err << '\n';
        return kExitRefused;
    }
    out << "created " << QDir::toNativeSeparators(created.indexPath) << " (" << store::kSlotCount
        << " empty lesson slots, settings record " << store::kSettingsRecordNo << ") and "
        << QDir::toNativeSeparators(created.mediaFolder) << '\n'
        << "The library is empty. Add the home lesson A-0 first, the lesson the viewer starts\n"
           "from, then the others, one at a time or a folder at once:\n"
           "  stepview-library add A-0 \"Home\" [PICTURE] VIDEO\n"
           "  stepview-library import FOLDER\n";
    return kExitOk;
}

}  // namespace stepview::tools
