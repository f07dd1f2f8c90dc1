#include <memory>

#include "library/library_check.h"
#include "library/printable.h"
#include "media/media_probe.h"
#include "tools/library_commands.h"

namespace stepview::tools {

int checkCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const bool quick = arguments == QStringList{QStringLiteral("--quick")};
    if (!arguments.isEmpty() && !quick) {
        err << "stepview-library: check takes no arguments but --quick\n";
        return kExitRefused;
    }
    // --quick looks at names only; otherwise every picture and video is read.
    std::unique_ptr<media::MediaProbe> probe;
    if (!quick) probe = std::make_unique<media::MediaProbe>();
    library::CheckReport report;
    library::LibraryError error;
    if (!library::checkLibrary(probe.get(), stopToken(), &report, &error)) {
        // Ctrl+C ends the check at once, also while a video is looked at.
        if (error.what == library::LibraryError::What::Stopped) {
            err << "stepview-library: check stopped before the end; nothing reported\n";
            return kExitRefused;
        }
        err << error.message() << '\n';
        return kExitRefused;
    }
    for (const QString& problem : report.problems) out << printable(problem) << '\n';
    // Notes are information only: they do not fail the check.
    for (const QString& note : report.notes) out << "note: " << printable(note) << '\n';
    if (!report.problems.isEmpty()) return kExitCheckFailed;
    out << "ok: " << report.lessons << (report.lessons == 1 ? " lesson" : " lessons") << '\n';
    return kExitOk;
}

}  // namespace stepview::tools
