#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

#include "store/lesson_record.h"

namespace stepview::store {

// A whole file of 101-byte records (the index or its working copy) held in memory, read
// and written as RecordFile reads and writes the file itself.
class RecordImage {
public:
    RecordImage() = default;
    explicit RecordImage(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // Reads the file a Windows path names. A missing file fails unless missingIsEmpty, when
    // it reads as an empty image. On failure error names the file and the reason.
    // A file that is not a regular file (a link to one counts), or larger than any file of
    // the library can be, is refused.
    bool load(const QString& windowsPath, bool missingIsEmpty, QString* error);
    // Reads a scratch file (wc.ddt), no more than its first maxBytes. Whatever is not a plain
    // file at its name (missing, a link, a FIFO, a device) or cannot be read is never
    // opened through or waited for: it reads as an empty image, as a scratch file that is made
    // afresh next.
    void loadScratch(const QString& windowsPath, qint64 maxBytes);

    const QByteArray& bytes() const { return bytes_; }
    // Record n; beyond the end an empty slot, cut off by the end what is there padded with
    // blanks.
    LessonRecord record(int recordNo) const;
    // Stores record n; the image grows with zero bytes where it is too short.
    void setRecord(int recordNo, const LessonRecord& record);

private:
    QByteArray bytes_;
};

}  // namespace stepview::store
