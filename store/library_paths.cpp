#include "store/library_paths.h"

namespace stepview::store {

bool isSafeCode(const QString& trimmedCode) {
    if (trimmedCode.isEmpty()) return false;
    if (trimmedCode.contains(QStringLiteral(".."))) return false;
    for (const QChar c : trimmedCode) {
        // Separators, the drive colon, wildcards, the other characters Windows refuses in a
        // file name, and control characters.
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) return false;
    }
    return true;
}

QString mediaPath(const QString& trimmedCode, const QString& extension) {
    if (!isSafeCode(trimmedCode)) return {};
    return kMediaFolder + trimmedCode + extension;
}

}  // namespace stepview::store
