#include <QDir>

#include "library/lesson_removal.h"
#include "library/printable.h"
#include "tools/library_commands.h"

namespace stepview::tools {

int removeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 1) {
        err << "remove: expects CODE\n";
        return kExitRefused;
    }
    const QString& code = arguments.first();
    store::DeletionResult result;
    library::LibraryError error;
    if (!library::removeLesson(code, &result, &error)) {
        if (error.what == library::LibraryError::What::Refused) err << "remove: ";
        err << error.message() << '\n';
        return kExitRefused;
    }
    out << "removed \"" << printable(code) << "\" from slot " << result.slot << ": "
        << printable(result.record.description().trimmed()) << '\n';
    for (const QString& path : result.mediaDeleted) {
        out << "removed " << QDir::toNativeSeparators(path) << '\n';
    }
    // The lesson is out of the index; a media file left behind is reported as a failure.
    for (const QString& line : result.mediaNotDeleted) err << line << '\n';
    return result.mediaNotDeleted.isEmpty() ? kExitOk : kExitRefused;
}

}  // namespace stepview::tools
