#include <QDir>

#include "store/deletion.h"
#include "tools/index_image.h"
#include "tools/library_commands.h"
#include "tools/printable.h"

namespace stepview::tools {

using store::DeletionResult;

int removeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 1) {
        err << "remove: expects CODE\n";
        return kExitRefused;
    }
    const QString& code = arguments.first();
    if (code == store::kHomeLessonCode) {
        err << "remove: \"" << code << "\" is the home lesson, which cannot be deleted\n";
        return kExitRefused;
    }
    // A missing index is reported as the other commands report it, not created.
    IndexImage index;
    if (!index.load(err) || !repairLeftovers(err)) return kExitRefused;

    const DeletionResult result = store::deleteLesson(code);
    if (result.outcome != DeletionResult::Outcome::Deleted) {
        err << result.error << '\n';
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
