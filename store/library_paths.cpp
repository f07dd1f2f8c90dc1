#include "store/library_paths.h"

#include <QStringList>

namespace stepview::store {

namespace {

// The names Windows keeps for devices, with or without an extension ("CON", "nul.jpg",
// "Com1.x"): a file of that name is the device.
bool isDeviceName(const QString& name) {
    QString base = name.section(u'.', 0, 0).toUpper();
    while (base.endsWith(u' ')) base.chop(1);
    static const QStringList kNames{QStringLiteral("CON"), QStringLiteral("PRN"),
                                    QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (kNames.contains(base)) return true;
    return base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT")) &&
           base[3] >= u'1' && base[3] <= u'9';
}

}  // namespace

bool isSafeCode(const QString& trimmedCode) {
    if (trimmedCode.isEmpty()) return false;
    if (isDeviceName(trimmedCode)) return false;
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
