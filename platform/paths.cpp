#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace stepview::platform {

#ifndef Q_OS_WIN
namespace {

// The current folder when the program started, taken before main() runs: the program makes
// drive C: its current folder, and a relative drive root keeps meaning what it meant then.
const QString startFolder = QDir::currentPath();

}  // namespace
#endif

QString driveRoot() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:/");
#else
    const QString fromEnv = qEnvironmentVariable("STEPVIEW_DRIVE_C");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(startFolder).absoluteFilePath(fromEnv)) + u'/';
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome) + QStringLiteral("/stepview/drive_c/");
#endif
}

QString hostPath(const QString& windowsPath) {
#ifdef Q_OS_WIN
    return windowsPath;
#else
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    if (path.size() >= 2 && path[1] == u':' && path[0].toLower() == u'c') {
        QString rest = path.mid(2);
        while (rest.startsWith(u'/')) rest.remove(0, 1);
        return driveRoot() + rest;
    }
    return path;
#endif
}

namespace {

// Resolves one name inside an existing folder, ignoring letter case where the exact
// name is absent. Returns an empty string when nothing matches.
QString matchEntry(const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + u'/' + name)) return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    }
    return {};
}

}  // namespace

QString findPath(const QString& windowsPath) {
    const QString mapped = hostPath(windowsPath);
#ifdef Q_OS_WIN
    return mapped;
#else
    if (QFileInfo::exists(mapped)) return mapped;
    // Walk the part below the drive root name by name; the root itself is taken as it is.
    const QString root = driveRoot();
    if (!mapped.startsWith(root)) return mapped;
    const QStringList names = mapped.mid(root.size()).split(u'/', Qt::SkipEmptyParts);
    QString current = root;
    current.chop(1);
    for (const QString& name : names) {
        if (name == u"." || name == u"..") return mapped;
        const QString found = matchEntry(current, name);
        if (found.isEmpty()) return mapped;
        current += u'/' + found;
    }
    return current;
#endif
}

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString executableHostPath(const QString& windowsExePath) {
#ifdef Q_OS_WIN
    return windowsExePath;
#else
    QString path = windowsExePath;
    if (path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) path.chop(4);
    // On Windows the programs' folder is c:\cvglim\ itself; here the programs are installed
    // apart from the library.
    path.replace(u'\\', u'/');
    static const QString kProgramsFolder = QStringLiteral("c:/cvglim/");
    const QString name = path.mid(kProgramsFolder.size());
    if (path.startsWith(kProgramsFolder, Qt::CaseInsensitive) && !name.isEmpty() &&
        !name.contains(u'/') && name != u"." && name != u"..") {
        const QString folder = programFolder();
        const QString found = matchEntry(folder, name);
        return folder + u'/' + (found.isEmpty() ? name : found);
    }
    return findPath(path);
#endif
}

bool changeCurrentFolder(const QString& windowsPath) {
    return QDir::setCurrent(findPath(windowsPath));
}

}  // namespace stepview::platform
