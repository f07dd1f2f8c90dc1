#pragma once

#include <QByteArray>
#include <QFileDevice>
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

// The largest file of the library that is read: an index of 9999 records is about 1 MB, an
// export file of 999 lines about 100 KB.
inline constexpr qint64 kMaxLibraryFileBytes = 16 * 1024 * 1024;

// Checks that an existing file of the library can be read as one: it is a regular file (a
// link to one counts) no larger than kMaxLibraryFileBytes. Otherwise false, with a message
// naming the file. A missing file passes.
bool checkLibraryFile(const QString& hostPath, QString* error);

// The largest picture of a lesson that is shown: a picture of 8192 x 8192 pixels in a JPEG
// file stays well below it.
inline constexpr qint64 kMaxPictureBytes = 256 * 1024 * 1024;

// Checks that a lesson's media file can be opened as one: a regular file (a link to one
// counts), as the index must be, never a FIFO or a device, which would block or never end;
// a picture no larger than kMaxPictureBytes. Otherwise false, with a message naming the
// file. A missing file passes (it is reported where it is loaded).
bool checkMediaFile(const QString& hostPath, qint64 maxBytes, QString* error);

// Writes all of bytes at the file's position. A write that stops short is tried again for
// the rest, so that a failure leaves the system's reason in errorString() ("No space left
// on device") rather than none.
bool writeWhole(QFileDevice& file, const QByteArray& bytes);

// Replaces the file at hostPath (or creates it) with content, crash-safely: the content goes
// to a temporary file in the same folder, is flushed to disk and then renamed over the
// target, and the folder is flushed, so that at any moment, a power cut included, the
// target holds either its old content or the new one whole. The folder must exist. A link
// is followed: the file it points to is replaced.
bool replaceFileContent(const QString& hostPath, const QByteArray& content, QString* error,
                        const BeforeCommit& beforeCommit = {});

// Copies a whole file over another (wd.ddt to wc.ddt and back), both given by their Windows
// paths, replacing the target crash-safely as replaceFileContent() does, while holding the
// library lock. Every handle on either file must be closed first.
bool copyFileReplacing(const QString& fromWindowsPath, const QString& toWindowsPath, QString* error,
                       const BeforeCommit& beforeCommit = {});

// Deletes we.ddt; a file that is absent or cannot be deleted is no error.
void deleteExportFile();

// Deletes every file of MediaFolder named code + "." + any extension, the name compared
// without regard to letter case, and returns the host paths of the files deleted. A file
// that belongs to one of keepCodes is kept: its name is that code + "." + any extension
// ("A-1.5.jpg" for "A-1.5" when "A-1" goes), and where the name is exactly the deleted
// code's, the file system also finds this file under the kept code's own name (so "B-2.jpg"
// goes beside a remaining "b-2" where letter case makes two names, and stays where it
// does not). A file that cannot be deleted is skipped, and named
// with the reason in failures where the caller asks for them. Nothing is deleted for an
// unsafe code.
QStringList deleteMediaOf(const QString& trimmedCode, const QStringList& keepCodes = {},
                          QStringList* failures = nullptr);

}  // namespace stepview::store
