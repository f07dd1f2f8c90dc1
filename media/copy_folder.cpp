/*
 * Keeps the folder of practice copies and decides which files in it belong to the program.
 * prepareCopyFolder must succeed before any copy is written there. copyKey turns a source file's
 * identity into the 32-hex-digit name that isCopyName and isOwnCopy later recognise. trimCopies
 * removes only files that pass the same name, owner and tag checks, deleting the oldest until the
 * total size fits the limit.
 */
#include "media/copy_folder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace stepview::media {

namespace {

// How far into a copy its tag is looked for: the muxer writes it before the first frame.
constexpr qint64 kTagReach = 64 * 1024;
// A temporary file older than this has no writer left.
constexpr qint64 kStalePartSeconds = 3600;

// Matches exactly what copyKey returns followed by ".mkv"; uppercase hex does not match.
const QRegularExpression& copyName() {
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}\\.mkv$"));
    return name;
}

const QRegularExpression& partName() {
    // A copy still being written: its key, a dot, six letters or digits, then ".part".
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{32}\\.[A-Za-z0-9]{6}\\.part$"));
    return name;
}

// True for a plain file of this user's, the name itself looked at (a link is none).
bool ownPlainFile(const QString& path) {
#ifdef Q_OS_UNIX
    // lstat looks at the name itself, so a symlink named like a copy fails S_ISREG and is left
    // alone.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
#else
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && !info.isShortcut();
#endif
}

// True where the file carries the copies' tag with the given value near its start.
bool carriesTag(const QString& path, const QString& value) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray start = file.read(kTagReach);
    const qsizetype tag = start.indexOf(kCopyTag);
    // The value must appear after the tag within the first kTagReach bytes. A shorter file is
    // searched only as far as it goes.
    return tag >= 0 && start.indexOf(value.toLatin1(), tag) > tag;
}

}  // namespace

bool prepareCopyFolder(const QString& folder, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (folder.isEmpty()) return fail(QStringLiteral("no folder"));
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return fail(QStringLiteral("cannot make its parent folder"));
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    // The folder gets 0700 when it is made here. One that already exists (EEXIST) goes on to the
    // checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Opened without following a link, so that what is checked is what is used.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(QStringLiteral("a link or not a folder"));
    struct stat info {};
    bool trusted = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // Any group or other permission bit leads to narrowing to 0700. If fchmod fails, the folder is
    // rejected.
    if (trusted && (info.st_mode & 077) != 0) trusted = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!trusted) return fail(QStringLiteral("a folder of another user's, or open to others"));
#else
    const QFileInfo info(folder);
    if (info.isSymLink() || info.isShortcut() || info.isJunction())
        return fail(QStringLiteral("a link"));
    if (!info.exists() && !QDir().mkdir(folder)) return fail(QStringLiteral("cannot make it"));
    if (!QFileInfo(folder).isDir()) return fail(QStringLiteral("not a folder"));
#endif
    return true;
}

bool isCopyName(const QString& name) {
    return copyName().match(name).hasMatch();
}

bool isOwnCopy(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The tag's value must equal the name without ".mkv", so a copy renamed to another key no
    // longer counts as the program's own.
    return isCopyName(name) && ownPlainFile(path) && carriesTag(path, name.left(32));
}

QString copyKey(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile()) return {};
    // Canonical path, size and modification time in milliseconds, joined by newlines. On Unix,
    // device:inode and the change time in nanoseconds are added.
    QByteArray key = QFile::encodeName(info.canonicalFilePath()) + '\n' +
                     QByteArray::number(info.size()) + '\n' +
                     QByteArray::number(info.lastModified().toMSecsSinceEpoch());
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    key += '\n' + QByteArray::number(quint64(st.st_dev)) + ':' +
           QByteArray::number(quint64(st.st_ino)) + '\n' +
           QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_ctim.tv_nsec));
#else
    key += '\n' + QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch());
#endif
    // The SHA-256 hex is 64 digits; only the first 32 are kept, to fit the copy name.
    return QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

void trimCopies(const QString& folder, qint64 limitBytes, const QString& keep) {
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<QFileInfo> copies;
    qint64 total = 0;
    // Hidden and system entries are listed too, so every file the program made is considered.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo entry(dir.filePath(name));
        // All four checks must hold. A part modified 3601 s ago goes; one at exactly 3600 s stays,
        // because the comparison is strict.
        if (partName().match(name).hasMatch() && ownPlainFile(entry.filePath()) &&
            entry.lastModified().secsTo(now) > kStalePartSeconds &&
            carriesTag(entry.filePath(), name.left(32))) {
            QFile::remove(entry.filePath());
        } else if (isOwnCopy(entry.filePath())) {
            copies.push_back(entry);
            total += entry.size();
        }
    }
    // Oldest modification time first: that order is what "least recently used" means here.
    std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    const QString kept = QFileInfo(keep).fileName();
    for (const QFileInfo& copy : copies) {
        // Stops as soon as the total fits. With a 100 MB limit and copies of 60, 50 and 40 MB
        // (oldest first, 150 in all), only the 60 MB one goes.
        if (total <= limitBytes) break;
        if (copy.fileName() == kept) continue;
        // A failed removal leaves the total unchanged, so the loop moves on to the next copy.
        if (QFile::remove(copy.filePath())) total -= copy.size();
    }
}

}  // namespace stepview::media
