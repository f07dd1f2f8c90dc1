#include "store/record_file.h"

#include <QFileInfo>

#include "store/file_error.h"
#include "store/host_path.h"

namespace stepview::store {

namespace {

qint64 offsetOf(int recordNo) {
    return qint64(recordNo - 1) * LessonRecord::kSize;
}

}  // namespace

bool RecordFile::open(const QString& windowsPath, QString* error) {
    close();
    const QString path = pathForWriting(windowsPath);
    file_.setFileName(path);
    // The folders of the library are installed with it and never created here.
    if (!QFileInfo(path).dir().exists()) {
        return fail(error,
                    fileError(path, QStringLiteral("cannot open: the folder does not exist")));
    }
    if (!file_.open(QIODevice::ReadWrite)) {
        return fail(error, fileError(path, QStringLiteral("cannot open: ") + file_.errorString()));
    }
    size_ = file_.size();
    return true;
}

void RecordFile::close() {
    if (file_.isOpen()) file_.close();
    size_ = 0;
}

bool RecordFile::canReach(int recordNo, QString* error) const {
    if (!file_.isOpen())
        return fail(error, fileError(file_.fileName(), QStringLiteral("not open")));
    if (recordNo < 1) {
        return fail(error,
                    fileError(file_.fileName(),
                              QStringLiteral("no record %1 (records count from 1)").arg(recordNo)));
    }
    return true;
}

bool RecordFile::read(int recordNo, LessonRecord& out, QString* error) {
    if (!canReach(recordNo, error)) return false;
    const qint64 offset = offsetOf(recordNo);
    if (offset >= size_) {
        out = LessonRecord();
        return true;
    }
    // Records read in order need no seek, which would drop the read buffer.
    if (file_.pos() != offset && !file_.seek(offset)) {
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("cannot reach record %1: ").arg(recordNo) +
                                         file_.errorString()));
    }
    const QByteArray bytes = file_.read(LessonRecord::kSize);
    if (bytes.isEmpty()) {
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("cannot read record %1: ").arg(recordNo) +
                                         file_.errorString()));
    }
    // A cut-off last record reads as what is there, padded with blanks.
    out = LessonRecord::fromBytes(bytes);
    return true;
}

bool RecordFile::write(int recordNo, const LessonRecord& record, QString* error) {
    if (!canReach(recordNo, error)) return false;
    const qint64 offset = offsetOf(recordNo);
    bool ok = true;
    if (offset > size_) {
        // The records in between become empty slots; a cut-off last record is completed.
        const qint64 tailStart = size_ - size_ % LessonRecord::kSize;
        QByteArray tail;
        ok = file_.seek(tailStart);
        if (ok) tail = file_.read(size_ - tailStart);
        appendRecordsUpTo(tail, recordNo - 1 - tailStart / LessonRecord::kSize);
        ok = ok && file_.seek(tailStart) && file_.write(tail) == tail.size();
    }
    ok = ok && file_.seek(offset) && file_.write(record.bytes()) == LessonRecord::kSize &&
         file_.flush();
    if (!ok) {
        size_ = file_.size();
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("cannot write record %1: ").arg(recordNo) +
                                         file_.errorString()));
    }
    size_ = qMax(size_, offset + LessonRecord::kSize);
    return true;
}

qint64 RecordFile::recordCount() const {
    return size_ / LessonRecord::kSize;
}

}  // namespace stepview::store
