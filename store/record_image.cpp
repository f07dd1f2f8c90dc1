#include "store/record_image.h"

#include <QFile>

#include "platform/paths.h"
#include "store/file_error.h"

namespace stepview::store {

namespace {

qint64 offsetOf(int recordNo) {
    return qint64(recordNo - 1) * LessonRecord::kSize;
}

}  // namespace

bool RecordImage::load(const QString& windowsPath, bool missingIsEmpty, QString* error) {
    bytes_.clear();
    QFile file(platform::findPath(windowsPath));
    if (missingIsEmpty && !file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot open: ") + file.errorString()));
    }
    bytes_ = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes_.clear();
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot read: ") + file.errorString()));
    }
    return true;
}

LessonRecord RecordImage::record(int recordNo) const {
    const qint64 offset = offsetOf(recordNo);
    if (recordNo < 1 || offset >= bytes_.size()) return LessonRecord();
    QByteArray bytes = bytes_.mid(offset, LessonRecord::kSize);
    if (bytes.size() < LessonRecord::kSize) bytes.append(LessonRecord::kSize - bytes.size(), ' ');
    return LessonRecord::fromBytes(bytes);
}

void RecordImage::setRecord(int recordNo, const LessonRecord& record) {
    if (recordNo < 1) return;
    const qint64 end = offsetOf(recordNo) + LessonRecord::kSize;
    if (bytes_.size() < end) bytes_.append(end - bytes_.size(), '\0');
    bytes_.replace(offsetOf(recordNo), LessonRecord::kSize, record.bytes());
}

}  // namespace stepview::store
