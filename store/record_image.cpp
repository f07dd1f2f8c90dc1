/*
 * Holds a whole file of fixed-size records as one byte array and gives record-level access to it.
 * load reads a library file with the checks other library files get and fails with a reason, while
 * loadScratch reads a scratch file best-effort and turns anything unusual into an empty image.
 * record and setRecord map record n to the bytes from (n - 1) * kSize, padding a short record with
 * blanks on reading and growing the array with zero bytes on writing.
 */
#include "store/record_image.h"

#include <QFile>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#else
#include <QFileInfo>
#endif

namespace stepview::store {

namespace {

// Record 1 starts at byte 0; with 101-byte records, record 3 starts at byte 202.
qint64 offsetOf(int recordNo) {
    return qint64(recordNo - 1) * LessonRecord::kSize;
}

}  // namespace

bool RecordImage::load(const QString& windowsPath, bool missingIsEmpty, QString* error) {
    bytes_.clear();
    QFile file(platform::findPath(windowsPath));
    // Tested before checkLibraryFile, so that a missing file read with missingIsEmpty gives an
    // empty image rather than a failure.
    if (missingIsEmpty && !file.exists()) return true;
    if (!checkLibraryFile(file.fileName(), error)) return false;
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot open: ") + file.errorString()));
    }
    // The size was checked; a file growing meanwhile is read no further.
    bytes_ = file.read(qMin(file.size(), kMaxLibraryFileBytes));
    if (file.error() != QFileDevice::NoError) {
        // Clearing keeps a partial read from being taken as the file's content after a failure.
        bytes_.clear();
        return fail(error, fileError(file.fileName(),
                                     QStringLiteral("cannot read: ") + file.errorString()));
    }
    return true;
}

void RecordImage::loadScratch(const QString& windowsPath, qint64 maxBytes) {
    bytes_.clear();
#ifdef Q_OS_UNIX
    // O_NOFOLLOW refuses a link at the name and O_NONBLOCK keeps a FIFO from blocking the open;
    // either refusal leaves the image empty.
    const int fd = ::open(QFile::encodeName(platform::findPath(windowsPath)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QByteArray bytes(qMin<qint64>(maxBytes, info.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t step = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A read interrupted by a signal is retried; zero (end of file) or an error stops with
            // what was read so far.
            if (step < 0 && errno == EINTR) continue;
            if (step <= 0) break;
            got += step;
        }
        // Drops the uninitialized tail when the file held less than fstat reported.
        bytes.truncate(got);
        bytes_ = bytes;
    }
    ::close(fd);
#else
    QFile file(platform::findPath(windowsPath));
    if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink() && file.open(QIODevice::ReadOnly))
        bytes_ = file.read(maxBytes);
#endif
}

LessonRecord RecordImage::record(int recordNo) const {
    const qint64 offset = offsetOf(recordNo);
    // A number below 1 would give a negative offset; it and an offset past the end both give an
    // empty slot.
    if (recordNo < 1 || offset >= bytes_.size()) return LessonRecord();
    QByteArray bytes = bytes_.mid(offset, LessonRecord::kSize);
    // Example: a 150-byte image gives record 2 as bytes 101 to 149, 49 bytes, padded with 52
    // blanks.
    if (bytes.size() < LessonRecord::kSize) bytes.append(LessonRecord::kSize - bytes.size(), ' ');
    return LessonRecord::fromBytes(bytes);
}

void RecordImage::setRecord(int recordNo, const LessonRecord& record) {
    if (recordNo < 1) return;
    const qint64 end = offsetOf(recordNo) + LessonRecord::kSize;
    // Example: setting record 3 in an empty image first grows it to 303 zero bytes, then bytes 202
    // to 302 take the record; records 1 and 2 stay zero bytes.
    if (bytes_.size() < end) bytes_.append(end - bytes_.size(), '\0');
    bytes_.replace(offsetOf(recordNo), LessonRecord::kSize, record.bytes());
}

}  // namespace stepview::store
