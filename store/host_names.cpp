/*
 * Handles file names whose bytes do not survive a round trip through the local 8-bit encoding.
 * isDecodable tests the round trip, and shownName falls back to Latin-1 so that every byte appears
 * in a message. undecodableEntries lists such entries of a folder with their kind. linkTo makes a
 * symbolic link with a presentable name in one temporary folder per process and records the path
 * it stands for, which shownPath gives back. Both linkTo and shownPath share the Links state under
 * its mutex. On other systems no entry is found and no link made.
 */
#include "store/host_names.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "store/file_error.h"

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace stepview::store {

namespace {

struct Links {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> folder;  // made on first need
    // Counts the links made; each link gets a subfolder named by the count: 1, 2, and so on.
    int made = 0;
    QHash<QString, QString> shown;  // a link's path to the path it stands for, shown
};

Links& links() {
    // A function-local static, made once on first call and shared by linkTo and shownPath.
    static Links all;
    return all;
}

}  // namespace

bool isDecodable(const QByteArray& nativePath) {
    // A name whose bytes do not come back after decoding cannot be reached through a QString path.
    return QFile::encodeName(QFile::decodeName(nativePath)) == nativePath;
}

QString shownName(const QByteArray& name) {
    return isDecodable(name) ? QFile::decodeName(name) : QString::fromLatin1(name);
}

QList<UndecodableEntry> undecodableEntries(const QString& folder) {
    QList<UndecodableEntry> entries;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || isDecodable(name)) continue;
        UndecodableEntry found;
        found.name = name;
        found.shownName = shownName(name);
        const QByteArray path = native + '/' + name;
        struct stat facts {};
        // stat follows links, so a link to a folder counts as a folder; when stat fails, as for a
        // dangling link, both flags stay false.
        if (::stat(path.constData(), &facts) == 0) {
            found.isFolder = S_ISDIR(facts.st_mode);
            found.isFile = S_ISREG(facts.st_mode);
        }
        // lstat looks at the entry itself, so a link is seen as a link whatever it points to.
        found.isLink = ::lstat(path.constData(), &facts) == 0 && S_ISLNK(facts.st_mode);
        entries << found;
    }
    ::closedir(dir);
    // Sorted by raw bytes, so the order does not depend on readdir's order.
    std::sort(entries.begin(), entries.end(),
              [](const UndecodableEntry& a, const UndecodableEntry& b) { return a.name < b.name; });
#else
    Q_UNUSED(folder);
#endif
    return entries;
}

QString linkTo(const QByteArray& nativePath, const QString& shownName, QString* error) {
#ifdef Q_OS_UNIX
    Links& all = links();
    const QMutexLocker lock(&all.mutex);
    if (!all.folder) {
        all.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                     QStringLiteral("/stepview-names-XXXXXX"));
    }
    if (!all.folder->isValid()) {
        fail(error, fileError(QDir::tempPath(), QStringLiteral("cannot make a folder: ") +
                                                    all.folder->errorString()));
        return {};
    }
    // A folder of its own for each link, so that links of the same name never meet.
    const QString folder = all.folder->filePath(QString::number(++all.made));
    // A slash cannot stand in a name, so "a/b" becomes "a_b".
    const QString link = folder + u'/' + QString(shownName).replace(u'/', u'_');
    if (!QDir().mkpath(folder) ||
        ::symlink(nativePath.constData(), QFile::encodeName(link).constData()) != 0) {
        fail(error, fileError(link, QStringLiteral("cannot make a link: ") + systemReason(errno)));
        return {};
    }
    QStringList shownParts;
    // Each path part is shown on its own, so only the undecodable parts fall back to Latin-1.
    for (const QByteArray& part : nativePath.split('/')) shownParts << store::shownName(part);
    all.shown.insert(link, shownParts.join(u'/'));
    return link;
#else
    Q_UNUSED(nativePath);
    Q_UNUSED(shownName);
    fail(error, QStringLiteral("no links on this system"));
    return {};
#endif
}

QString shownPath(const QString& path) {
    Links& all = links();
    const QMutexLocker lock(&all.mutex);
    // A path that is not a link made here comes back unchanged.
    return all.shown.value(path, path);
}

}  // namespace stepview::store
