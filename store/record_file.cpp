#include "store/record_file.h"

#include <QFileInfo>

#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace stepview::store {

namespace {

qint64 offsetOf(int recordNo) {
    return qint64(recordNo - 1) * LessonRecord::kSize;
}

// The highest record number a file of the library can hold.
constexpr int kMaxRecordNo = int(kMaxLibraryFileBytes / LessonRecord::kSize);

// True when the open file is still the one its path names: a crash-safe replacement by
// another writer puts a new file under the name and leaves the open one unlinked.
bool isStillNamed(const QFile& file) {
#ifdef Q_OS_UNIX
    struct stat open {};
    struct stat named {};
    if (::fstat(file.handle(), &open) != 0) return false;
    if (::stat(QFile::encodeName(file.fileName()).constData(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
#else
    Q_UNUSED(file);
    return true;
#endif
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
    if (!checkLibraryFile(path, error)) return false;
    if (!QFileInfo::exists(path)) {
        // A missing file is created empty; one made meanwhile by another program is kept.
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !created.exists()) {
            return fail(error, fileError(path, QStringLiteral("cannot create: ") +
                                                   plainReason(created.errorString())));
        }
    }
    // Reading needs no more; the file is opened for writing by the first write.
    if (!file_.open(QIODevice::ReadOnly)) {
        return fail(error, fileError(path, QStringLiteral("cannot open: ") + file_.errorString()));
    }
    size_ = file_.size();
    return true;
}

void RecordFile::close() {
    if (file_.isOpen()) file_.close();
    lock_.unlock();
    size_ = 0;
}

bool RecordFile::canReach(int recordNo, QString* error) const {
    if (!file_.isOpen())
        return fail(error, fileError(file_.fileName(), QStringLiteral("not open")));
    if (recordNo < 1 || recordNo > kMaxRecordNo) {
        return fail(error, fileError(file_.fileName(),
                                     QStringLiteral("no record %1 (records count from 1 to %2)")
                                         .arg(recordNo)
                                         .arg(kMaxRecordNo)));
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
    const QString what = QStringLiteral("cannot write record %1: ").arg(recordNo);
    if (!lock_.isLocked()) {
        if (!lock_.lock(error)) return false;
        // What was read before the lock was had may be gone by now.
        if (!isStillNamed(file_)) {
            return fail(error, fileError(file_.fileName(),
                                         what + QStringLiteral("the file was replaced by another "
                                                               "program since it was opened")));
        }
    }
    if (offsetOf(recordNo) + LessonRecord::kSize > size_) return extend(recordNo, record, error);

    if (!(file_.openMode() & QIODevice::WriteOnly)) {
        file_.close();
        if (!file_.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            const QString reason = plainReason(file_.errorString());
            // Reading goes on as before.
            file_.open(QIODevice::ReadOnly);
            return fail(error, fileError(file_.fileName(), what + reason));
        }
    }
    if (!file_.seek(offsetOf(recordNo)) || !writeWhole(file_, record.bytes()) || !file_.flush()) {
        return fail(error, fileError(file_.fileName(), what + plainReason(file_.errorString())));
    }
    return true;
}

bool RecordFile::extend(int recordNo, const LessonRecord& record, QString* error) {
    const QString path = file_.fileName();
    const QString what = QStringLiteral("cannot write record %1: ").arg(recordNo);
    // The file must be writable as it is: replacing it would overrule a read-only file.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return fail(error, fileError(path, what + probe.errorString()));
    }
    probe.close();
    if (!file_.seek(0)) return fail(error, fileError(path, what + file_.errorString()));
    QByteArray content = file_.read(size_);
    if (content.size() != size_) {
        return fail(error, fileError(path, QStringLiteral("cannot read: ") + file_.errorString()));
    }
    appendRecordsUpTo(content, recordNo);
    content.replace(offsetOf(recordNo), LessonRecord::kSize, record.bytes());
    // The new length comes as a whole new file: a stop halfway leaves the old one.
    if (!replaceFileContent(path, content, error)) return false;
    const QIODevice::OpenMode mode = file_.openMode();
    file_.close();
    if (!file_.open(mode)) {
        return fail(error, fileError(path, QStringLiteral("cannot open: ") + file_.errorString()));
    }
    size_ = content.size();
    return true;
}

qint64 RecordFile::recordCount() const {
    return size_ / LessonRecord::kSize;
}

}  // namespace stepview::store
