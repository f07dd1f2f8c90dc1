/*
 * Builds a key from the file's size and a SHA-256 over at most two 1 MiB parts, keeping the first
 * 32 hex digits. Two files share a key when their sizes and sampled bytes match.
 */
#include "store/content_key.h"

#include <QCryptographicHash>
#include <QFile>

#include "store/file_error.h"

namespace stepview::store {

namespace {

const QString kPrefix = QStringLiteral("file:");
constexpr qint64 kPart = 1024 * 1024;

}  // namespace

QString contentKey(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return {};
    }
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The first MiB, and the last where the file is longer (a shorter file is read once).
    QByteArray head = file.read(kPart);
    // A short head read marks failure, and the tail is then not tried.
    bool read = head.size() == qMin(size, kPart);
    hash.addData(head);
    if (read && size > kPart) {
        // For a 1.5 MiB file the tail starts at 1 MiB, not 0.5 MiB, so no byte is hashed twice and
        // the tail is 0.5 MiB long.
        read = file.seek(qMax(kPart, size - kPart));
        const QByteArray tail = file.read(kPart);
        read = read && tail.size() == size - qMax(kPart, size - kPart);
        hash.addData(tail);
    }
    if (!read) {
        *error = fileError(path, QStringLiteral("cannot read: ") + file.errorString());
        return {};
    }
    return kPrefix + QString::number(size) + u'-' +
           QString::fromLatin1(hash.result().toHex().left(32));
}

bool isContentKey(const QString& key) {
    return key.startsWith(kPrefix);
}

}  // namespace stepview::store
