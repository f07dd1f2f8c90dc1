#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of stepview-library, kept apart from main() so that they can run in-process.
// They work on the library under the drive root that platform::driveRoot() names.
namespace stepview::tools {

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

// The most lessons an import takes in at once, their media flushed together and the index
// replaced once for all (a batch also ends after about a second of copying). Tests make it
// small, and then exact: such a batch is not cut by time. 0 restores the default.
void setImportBatchLimit(int lessons);

// Removes a library that init made and nothing was added to since (its index exactly as init
// wrote it, the lock file, and the index and media folders where empty). False, with the
// reason, when there is no such index or it holds anything.
bool removeEmptyLibrary(QString* error);

// A request to stop (Ctrl+C, a termination signal): a long command ends after the lesson
// under way, which goes in whole or not at all. Safe to call from a signal handler.
void requestStop();
bool stopRequested();

// The usage text, several lines.
QString usageText();

}  // namespace stepview::tools
