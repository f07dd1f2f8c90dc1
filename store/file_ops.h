#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Whole-file operations of the library: replacing a file, deleting the export file and the
// media of a lesson.
namespace stepview::store {

// Called after the new content is written to the temporary file and before it replaces the target;
// returning false abandons the replacement as if the program had stopped at that moment.
// Tests use it to interrupt a replacement; everything else leaves it empty.
using BeforeCommit = std::function<bool()>;

// Replaces the file at hostPath (or creates it) with content, crash-safely: the content goes
// to a temporary file in the same folder, is flushed to disk and then renamed over the
// target, so that at any moment the target holds either its old content or the new one
// whole. The folder must exist.
bool replaceFileContent(const QString& hostPath, const QByteArray& content, QString* error,
                        const BeforeCommit& beforeCommit = {});

// Copies a whole file over another (wd.ddt to wc.ddt and back), both given by their Windows
// paths, replacing the target crash-safely as replaceFileContent() does. Every handle on
// either file must be closed first.
bool copyFileReplacing(const QString& fromWindowsPath, const QString& toWindowsPath, QString* error,
                       const BeforeCommit& beforeCommit = {});

// Deletes we.ddt; a file that is absent or cannot be deleted is no error.
void deleteExportFile();

// Deletes every file of MediaFolder named code + "." + any extension, the name compared
// without regard to letter case, and returns the host paths of the files deleted. A file
// that belongs to one of keepCodes (its name is that code + "." + any extension: "A-1.5.jpg"
// for "A-1.5" when "A-1" goes) is kept. A file that cannot be deleted is skipped, and named
// with the reason in failures where the caller asks for them. Nothing is deleted for an
// unsafe code.
QStringList deleteMediaOf(const QString& trimmedCode, const QStringList& keepCodes = {},
                          QStringList* failures = nullptr);

}  // namespace stepview::store
