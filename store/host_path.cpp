/*
 * Maps a Windows path to a host path, looking up the whole path first and then, for a file that
 * does not exist yet, only its folder.
 */
#include "store/host_path.h"

#include <QDir>
#include <QFileInfo>

#include "platform/paths.h"

namespace stepview::store {

QString pathForWriting(const QString& windowsPath) {
    const QString found = platform::findPath(windowsPath);
    if (QFileInfo::exists(found)) return found;
    const qsizetype cut = windowsPath.lastIndexOf(u'\\');
    // No backslash, so there is no folder to look up apart: the first lookup's result stands.
    if (cut < 0) return found;
    const QString folder = platform::findPath(windowsPath.left(cut + 1));
    return QDir(folder).filePath(windowsPath.mid(cut + 1));
}

}  // namespace stepview::store
