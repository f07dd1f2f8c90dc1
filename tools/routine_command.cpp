/*
 * Runs the "routine" tool command. routineCommand picks a form from the first argument and the
 * argument count (list, export NAME FILE, export --lesson CODE FILE, import FILE) and hands the
 * work to the library's practice transfer functions. Each failure goes through refuse, which
 * prefixes "routine: " on the error stream and returns kExitRefused. Each success prints its lines
 * on the output stream and returns kExitOk, and any other argument shape gets the usage message.
 */
#include <QDir>

#include "library/practice_transfer.h"
#include "tools/library_commands.h"

namespace stepview::tools {

namespace {

int refuse(QTextStream& err, const QString& message) {
    err << "routine: " << message << '\n';
    return kExitRefused;
}

int listRoutines(QTextStream& out, QTextStream& err) {
    // A notice from the read counts as a failure: nothing is listed then, whatever routines the
    // read holds.
    const store::RoutinesRead read = store::readRoutines();
    if (!read.notice.isEmpty()) {
        err << read.notice << '\n';
        return kExitRefused;
    }
    for (const store::Routine& routine : read.routines)
        out << printable(routine.name) << " (" << routine.steps.size() << " steps)\n";
    return kExitOk;
}

}  // namespace

int routineCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const QString what = arguments.value(0);
    library::LibraryError error;
    // Each form checks its own argument count, so "list extra" or "import" without a file falls
    // through to the usage message.
    if (what == u"list" && arguments.size() == 1) return listRoutines(out, err);
    if (what == u"export" && arguments.size() == 3) {
        if (!library::exportRoutine(arguments[1], arguments[2], &error))
            return refuse(err, error.message());
        out << "exported routine \"" << printable(arguments[1]) << "\" to "
            << QDir::toNativeSeparators(arguments[2]) << '\n';
        return kExitOk;
    }
    // Four arguments with "--lesson" second; "export --lesson FILE" has three and is taken by the
    // form above as a routine named "--lesson".
    if (what == u"export" && arguments.size() == 4 && arguments[1] == u"--lesson") {
        if (!library::exportSections(arguments[2], arguments[3], &error))
            return refuse(err, error.message());
        out << "exported the sections of \"" << printable(arguments[2]) << "\" to "
            << QDir::toNativeSeparators(arguments[3]) << '\n';
        return kExitOk;
    }
    if (what == u"import" && arguments.size() == 2) {
        library::PracticeImport result;
        if (!library::importPractice(arguments[1], &result, &error))
            return refuse(err, error.message());
        // An import may bring a routine, lesson sections or both, and each part it brought gets
        // its own line.
        if (!result.routine.isEmpty())
            out << "imported routine \"" << printable(result.routine) << "\"\n";
        for (const QString& code : std::as_const(result.lessons))
            out << "imported the sections of \"" << printable(code) << "\"\n";
        // Lessons the library lacks do not fail the import: the exit stays kExitOk.
        if (!result.missing.isEmpty()) {
            out << "not in this library (steps kept, skipped when played): "
                << printable(result.missing.join(QStringLiteral(", "))) << '\n';
        }
        return kExitOk;
    }
    return refuse(err, QStringLiteral("expects list, export NAME FILE, export --lesson CODE FILE "
                                      "or import FILE"));
}

}  // namespace stepview::tools
