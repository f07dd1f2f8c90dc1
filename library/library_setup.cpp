/*
 * Makes a library and removes an untouched one again. createLibrary makes both folders, takes the
 * library lock, checks again that no index exists, and writes emptyIndex() in one replacement.
 * ensureLibrary uses an existing index, or creates one only where isBareDriveRoot holds.
 * removeEmptyLibrary deletes the index only when its bytes equal emptyIndex(), so creation and
 * removal depend on the same layout.
 */
#include "library/library_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/index_image.h"
#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/lesson_record.h"
#include "store/library_lock.h"
#include "store/library_paths.h"

namespace stepview::library {

using namespace stepview::store;

namespace {

// An index of 9999 records: every record an empty slot, the settings record with the
// start-in-viewer switch off and no stored list index.
QByteArray emptyIndex() {
    // A default LessonRecord is the empty slot; only the settings record gets ValueA set to "0".
    const LessonRecord empty;
    LessonRecord settings;
    settings.setField(Field::ValueA, QStringLiteral("0"));
    QByteArray bytes;
    bytes.reserve(qsizetype(kSettingsRecordNo) * LessonRecord::kSize);
    // Records 1 to kSettingsRecordNo-1 are empty and the settings record comes last, so the size
    // is exactly kSettingsRecordNo records, as reserved.
    for (int n = 1; n < kSettingsRecordNo; ++n) bytes += empty.bytes();
    bytes += settings.bytes();
    return bytes;
}

}  // namespace

bool createLibrary(CreatedLibrary* created, LibraryError* error) {
    using What = LibraryError::What;
    const QString exists = QStringLiteral("an index exists already");
    // This first test avoids making folders for an index that is already there; it is repeated
    // under the lock.
    const QString existing = platform::findPath(kIndexPath);
    if (QFileInfo::exists(existing)) {
        *error = {What::Exists, existing, exists};
        return false;
    }
    for (const QString& folder : {kIndexFolder, kMediaFolder}) {
        // chopped(1) drops the folder constant's last character before it is mapped. mkpath also
        // makes missing parents and succeeds where the folder exists.
        const QString path = pathForWriting(folder.chopped(1));
        if (!QDir().mkpath(path)) {
            *error = {What::Write, path, QStringLiteral("cannot create the folder")};
            return false;
        }
    }
    const QString indexPath = pathForWriting(kIndexPath);
    QString problem;
    LibraryLock lock;
    if (!lock.lock(&problem)) {
        *error = {What::Index, {}, problem};
        return false;
    }
    // Another one may have been made while this waited for the lock.
    if (QFileInfo::exists(platform::findPath(kIndexPath))) {
        *error = {What::Exists, indexPath, exists};
        return false;
    }
    if (!replaceFileContent(indexPath, emptyIndex(), &problem)) {
        *error = {What::Write, {}, problem};
        return false;
    }
    created->indexPath = indexPath;
    created->mediaFolder = pathForWriting(kMediaFolder.chopped(1));
    return true;
}

bool isBareDriveRoot() {
    if (QFileInfo::exists(platform::findPath(kIndexPath))) return false;
    const QString media = platform::findPath(kMediaFolder.chopped(1));
    return !QFileInfo::exists(media) || QDir(media).isEmpty(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
}

CreatedLibrary libraryToMake() {
    return {pathForWriting(kIndexPath), pathForWriting(kMediaFolder.chopped(1))};
}

bool ensureLibrary(bool* made, CreatedLibrary* created, LibraryError* error) {
    *made = false;
    if (QFileInfo::exists(platform::findPath(kIndexPath))) return true;
    // Media without an index: the missing index is loaded only to get its message.
    if (!isBareDriveRoot()) {
        IndexImage missing;
        QString problem;
        missing.load(&problem);
        *error = {LibraryError::What::Index, {}, problem};
        return false;
    }
    // An Exists error becomes success with *made left false and *created not filled in.
    if (!createLibrary(created, error)) {
        // Made meanwhile by another program: taken as it is.
        return error->what == LibraryError::What::Exists;
    }
    *made = true;
    return true;
}

bool removeEmptyLibrary(LibraryError* error) {
    using What = LibraryError::What;
    const QString indexPath = platform::findPath(kIndexPath);
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly)) {
        *error = {What::Index, indexPath, QStringLiteral("cannot open: ") + index.errorString()};
        return false;
    }
    // Only an index exactly as it was made goes: one that holds a lesson or a changed setting
    // is kept.
    if (index.readAll() != emptyIndex()) {
        *error = {What::Refused, indexPath, QStringLiteral("holds lessons or settings; kept")};
        return false;
    }
    if (!index.remove()) {
        *error = {What::Write, indexPath, QStringLiteral("cannot remove: ") + index.errorString()};
        return false;
    }
    // The lock file's removal result is ignored, and rmdir fails on a folder that is not empty,
    // which leaves such folders in place.
    QFile::remove(platform::findPath(kLockPath));
    // The folders go only where nothing else lies in them.
    QDir().rmdir(platform::findPath(kMediaFolder.chopped(1)));
    QDir().rmdir(platform::findPath(kIndexFolder.chopped(1)));
    return true;
}

}  // namespace stepview::library
