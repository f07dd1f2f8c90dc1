#pragma once

#include <QFile>
#include <QString>

#include "store/lesson_record.h"
#include "store/library_lock.h"

namespace stepview::store {

// A file of 101-byte records (wd.ddt, wc.ddt), opened for one operation and closed again.
// Record n (from 1) starts at byte (n - 1) * 101.
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }

    // Opens the file given by its Windows path for reading; a missing file is created empty.
    // It is opened for writing, and the library lock taken, by the first write, and both are
    // given up by close(). A file that is not a regular file, or larger than any file of the
    // library can be, is refused. On failure error names the file and the reason.
    bool open(const QString& windowsPath, QString* error);
    void close();
    bool isOpen() const { return file_.isOpen(); }

    // Reads record n. A record beyond the end, or one of zero bytes, reads as an empty slot
    // (EmptyCode, blank fields); a record cut off by the end of the file reads as what is
    // there, padded with blanks.
    bool read(int recordNo, LessonRecord& out, QString* error);
    // Writes record n. A record within the file is written in place; one beyond its end
    // makes a new file, the records in between empty slots, that replaces the old one
    // crash-safely. Fails, writing nothing, when the library is locked by another writer
    // beyond the wait, when the file cannot be written (read-only), or when another writer
    // replaced the file since it was opened.
    bool write(int recordNo, const LessonRecord& record, QString* error);
    // Records the file holds whole.
    qint64 recordCount() const;

private:
    // False, with the reason, when the file is not open or there is no record n.
    bool canReach(int recordNo, QString* error) const;
    // Writes record n beyond the end of the file.
    bool extend(int recordNo, const LessonRecord& record, QString* error);

    QFile file_;
    LibraryLock lock_;
    // The file's length, taken when it is opened and kept up to date by write(): asking the
    // file each time costs more than reading a record.
    qint64 size_ = 0;
};

}  // namespace stepview::store
