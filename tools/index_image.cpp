/*
 * Holds the whole index file in memory as a byte array of fixed-size lesson records, numbered from
 * 1, and writes it back by replacing the file. load checks the file and reads no more than the
 * library size limit. record, holds and setRecord turn a record number into a byte offset. The
 * slot searches scan slots 1 to kSlotCount through record(). lockAndLoad takes the library lock,
 * loads, then clears what an interrupted writer left, so it must come before any change.
 */
#include "tools/index_image.h"

#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/library_paths.h"
#include "store/media_staging.h"

namespace stepview::tools {

using store::LessonRecord;

namespace {

qint64 offsetOf(int recordNo) {
    // Record 1 starts at byte 0; record 3 starts at 2 * kSize.
    return qint64(recordNo - 1) * LessonRecord::kSize;
}

}  // namespace

bool IndexImage::load(QString* error) {
    hostPath_ = platform::findPath(store::kIndexPath);
    QFile file(hostPath_);
    if (!file.exists()) {
        return store::fail(
            error, store::fileError(hostPath_, QStringLiteral("no index here; run "
                                                              "\"stepview-library init\" first")));
    }
    // Only a regular file of a size this system can write is read, and no more of it.
    if (!store::checkLibraryFile(hostPath_, error)) return false;
    if (!file.open(QIODevice::ReadOnly)) {
        return store::fail(error, store::fileError(hostPath_, QStringLiteral("cannot open: ") +
                                                                  file.errorString()));
    }
    // Capped at kMaxLibraryFileBytes even if the file grew after checkLibraryFile passed.
    bytes_ = file.read(qMin(file.size(), store::kMaxLibraryFileBytes));
    if (file.error() != QFileDevice::NoError) {
        return store::fail(error, store::fileError(hostPath_, QStringLiteral("cannot read: ") +
                                                                  file.errorString()));
    }
    return true;
}

bool IndexImage::save(QString* error) const {
    return store::replaceFileContent(hostPath_, bytes_, error);
}

bool IndexImage::holds(int recordNo) const {
    // Only whole records count: in an image of 2.5 records, holds(2) is true but holds(3) is
    // false, since 2*kSize + kSize exceeds the size.
    return recordNo >= 1 && offsetOf(recordNo) + LessonRecord::kSize <= bytes_.size();
}

LessonRecord IndexImage::record(int recordNo) const {
    const qint64 offset = offsetOf(recordNo);
    // A record cut short at the end still goes to fromBytes with the bytes that remain; only one
    // starting at or past the end gives a default record.
    if (recordNo < 1 || offset >= bytes_.size()) return LessonRecord();
    return LessonRecord::fromBytes(bytes_.mid(offset, LessonRecord::kSize));
}

void IndexImage::setRecord(int recordNo, const LessonRecord& record) {
    // Grows the image first so that replace writes inside it rather than past its end.
    store::appendRecordsUpTo(bytes_, recordNo);
    bytes_.replace(offsetOf(recordNo), LessonRecord::kSize, record.bytes());
}

bool IndexImage::lockAndLoad(store::LibraryLock& lock, QTextStream& err) {
    // A missing index takes no lock; load then reports it as missing.
    if (!QFileInfo::exists(platform::findPath(store::kIndexPath))) return load(err);
    QString error;
    if (!lock.lock(&error)) {
        err << error << '\n';
        return false;
    }
    if (!load(err)) return false;
    // What a stopped writer left: temporary media files, and the media of a lesson it was
    // putting in place when the index did not list it yet.
    store::removeStaleStagedMedia();
    // The undo needs the loaded image: a code counts as listed when slotOf finds a slot for it.
    if (store::placingWasInterrupted()) {
        store::undoInterruptedPlacing([this](const QString& code) { return slotOf(code) != 0; });
    }
    return true;
}

int IndexImage::slotOf(const QString& trimmedCode) const {
    for (int slot = 1; slot <= store::kSlotCount; ++slot) {
        const LessonRecord record = this->record(slot);
        if (store::isEmptySlot(record)) continue;
        // The first slot whose code matches, letter case aside, wins: "abc" finds a slot holding
        // "ABC".
        if (record.trimmedCode().compare(trimmedCode, Qt::CaseInsensitive) == 0) return slot;
    }
    return 0;
}

int IndexImage::firstFreeSlot() const {
    for (int slot = 1; slot <= store::kSlotCount; ++slot) {
        if (store::isEmptySlot(record(slot))) return slot;
    }
    return 0;
}

QList<int> IndexImage::freeSlots(int most) const {
    QList<int> openSlots;
    // Stops as soon as most slots are found; a most of 0 or less gives an empty list.
    for (int slot = 1; slot <= store::kSlotCount && openSlots.size() < most; ++slot) {
        if (store::isEmptySlot(record(slot))) openSlots << slot;
    }
    return openSlots;
}

QSet<QString> IndexImage::foldedCodes() const {
    QSet<QString> codes;
    for (int slot = 1; slot <= store::kSlotCount; ++slot) {
        const LessonRecord record = this->record(slot);
        if (!store::isEmptySlot(record)) codes.insert(record.trimmedCode().toCaseFolded());
    }
    return codes;
}

bool repairLeftovers(QTextStream& err) {
    IndexImage index;
    store::LibraryLock lock;
    // The image and lock serve only this call: what matters is the repair lockAndLoad does.
    return index.lockAndLoad(lock, err);
}

bool IndexImage::load(QTextStream& err) {
    QString error;
    if (load(&error)) return true;
    err << error << '\n';
    return false;
}

}  // namespace stepview::tools
