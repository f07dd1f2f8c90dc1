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
    bool load(const QString& windowsPath, bool missingIsEmpty, QString* error);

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
