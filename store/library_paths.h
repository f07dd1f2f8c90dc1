#pragma once

#include <QString>

// The fixed places of the lesson library, as Windows paths; platform::findPath() maps
// them onto the host.
namespace stepview::store {

inline const QString kDriveRoot = QStringLiteral("c:\\");
inline const QString kInstallRoot = QStringLiteral("c:\\cvglim\\");
inline const QString kIndexFolder = QStringLiteral("c:\\cvglim\\wd\\");
inline const QString kIndexPath = QStringLiteral("c:\\cvglim\\wd\\wd.ddt");
inline const QString kWorkingCopyPath = QStringLiteral("c:\\cvglim\\wd\\wc.ddt");
inline const QString kExportPath = QStringLiteral("c:\\cvglim\\wd\\we.ddt");
inline const QString kMediaFolder = QStringLiteral("c:\\cvglim\\av\\");
// The dancer's own videos of a lesson, a folder for each lesson code.
inline const QString kTakesFolder = QStringLiteral("c:\\cvglim\\takes\\");
inline const QString kReadmePath = QStringLiteral("c:\\cvglim\\readme.txt");

inline constexpr int kSlotCount = 999;          // lesson slots 1 to 999
inline constexpr int kSettingsRecordNo = 9999;  // the settings record

// A lesson code comes from a file that other programs write. A code that is empty or holds
// a path separator, "..", a drive colon, a wildcard, another character that Windows refuses
// in a file name (" < > |) or a control character, or that is a name Windows keeps for a
// device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without an extension), is
// unsafe: no file operation uses it.
bool isSafeCode(const QString& trimmedCode);

// MediaFolder + code + extension (".jpg", ".mpg"), or an empty string for an unsafe code.
QString mediaPath(const QString& trimmedCode, const QString& extension);

}  // namespace stepview::store
