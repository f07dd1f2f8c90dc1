#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/paths.h"
#include "store/file_error.h"
#include "store/file_ops.h"
#include "store/host_path.h"
#include "store/lesson_record.h"
#include "store/library_lock.h"
#include "store/library_paths.h"
#include "tools/library_commands.h"

namespace stepview::tools {

using namespace stepview::store;

namespace {

// An index of 9999 records: every record an empty slot, the settings record with the
// start-in-viewer switch off and no stored list index.
QByteArray emptyIndex() {
    const LessonRecord empty;
    LessonRecord settings;
    settings.setField(Field::ValueA, QStringLiteral("0"));
    QByteArray bytes;
    bytes.reserve(qsizetype(kSettingsRecordNo) * LessonRecord::kSize);
    for (int n = 1; n < kSettingsRecordNo; ++n) bytes += empty.bytes();
    bytes += settings.bytes();
    return bytes;
}

}  // namespace

int initCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "init: takes no arguments\n";
        return kExitRefused;
    }
    const QString existing = platform::findPath(kIndexPath);
    if (QFileInfo::exists(existing)) {
        err << fileError(existing,
                         QStringLiteral("an index exists already; init leaves it as it is"))
            << '\n';
        return kExitRefused;
    }
    for (const QString& folder : {kIndexFolder, kMediaFolder}) {
        const QString path = pathForWriting(folder.chopped(1));
        if (!QDir().mkpath(path)) {
            err << fileError(path, QStringLiteral("cannot create the folder")) << '\n';
            return kExitRefused;
        }
    }
    const QString indexPath = pathForWriting(kIndexPath);
    QString error;
    LibraryLock lock;
    if (!lock.lock(&error)) {
        err << error << '\n';
        return kExitRefused;
    }
    // Another init may have made one while this one waited for the lock.
    if (QFileInfo::exists(platform::findPath(kIndexPath))) {
        err << fileError(indexPath,
                         QStringLiteral("an index exists already; init leaves it as it is"))
            << '\n';
        return kExitRefused;
    }
    if (!replaceFileContent(indexPath, emptyIndex(), &error)) {
        err << error << '\n';
        return kExitRefused;
    }
    out << "created " << QDir::toNativeSeparators(indexPath) << " (" << kSlotCount
        << " empty lesson slots, settings record " << kSettingsRecordNo << ") and "
        << QDir::toNativeSeparators(pathForWriting(kMediaFolder.chopped(1))) << '\n'
        << "The library is empty. Add the home lesson A-0 first, the lesson the viewer starts\n"
           "from, then the others, one at a time or a folder at once:\n"
           "  stepview-library add A-0 \"Home\" [PICTURE] VIDEO\n"
           "  stepview-library import FOLDER\n";
    return kExitOk;
}

}  // namespace stepview::tools

namespace stepview::tools {

bool removeEmptyLibrary(QString* error) {
    const QString indexPath = platform::findPath(kIndexPath);
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly)) {
        *error = fileError(indexPath, QStringLiteral("cannot open: ") + index.errorString());
        return false;
    }
    // Only an index exactly as init made it goes: one that holds a lesson or a changed
    // setting is kept.
    if (index.readAll() != emptyIndex()) {
        *error = fileError(indexPath, QStringLiteral("holds lessons or settings; kept"));
        return false;
    }
    if (!index.remove()) {
        *error = fileError(indexPath, QStringLiteral("cannot remove: ") + index.errorString());
        return false;
    }
    QFile::remove(platform::findPath(kLockPath));
    // The folders go only where nothing else lies in them.
    QDir().rmdir(platform::findPath(kMediaFolder.chopped(1)));
    QDir().rmdir(platform::findPath(kIndexFolder.chopped(1)));
    return true;
}

}  // namespace stepview::tools
