#pragma once

#include <QStringList>
#include <QTextStream>

#include "library/cancel_token.h"
#include "library/index_image.h"
#include "library/printable.h"

// The commands of stepview-library, kept apart from main() so that they can run in-process:
// arguments in, the library's operations (library/) run, lines printed. They work on the
// library under the drive root that platform::driveRoot() names.
namespace stepview::tools {

using library::printable;
using library::shownCode;

enum ExitCode { kExitOk = 0, kExitCheckFailed = 1, kExitRefused = 2 };

// Runs the command named by the first argument (the program name not included). Results go
// to out; every error is one line on err naming the file or the argument at fault.
int runLibraryCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The single commands, each given the arguments after its name.
int initCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int listCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int checkCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int addCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int settingsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int sortCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int removeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int importCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
int routineCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// A request to stop (Ctrl+C, a termination signal): a long command ends after the lesson
// under way, which goes in whole or not at all. Safe to call from a signal handler.
void requestStop();
// The token that requestStop() cancels, for the operations the commands run.
const library::CancelToken& stopToken();

// Reads the index (with the library lock first, for a command that changes it); false with
// the message on err as a command's error line.
bool loadIndex(library::IndexImage& index, QTextStream& err);
bool lockAndLoadIndex(library::IndexImage& index, store::LibraryLock& lock, QTextStream& err);
// Repairs what a stopped writer left (library::repairLeftovers), the error on err.
bool repairLeftovers(QTextStream& err);

// The usage text, several lines.
QString usageText();

}  // namespace stepview::tools
