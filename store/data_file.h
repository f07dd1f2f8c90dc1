#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A JSON file of ours beside the index (the practice log, and the like): read only when it
// is a plain file in its place, replaced crash-safely and never through a link, and set aside
// under a name of its own, never over another file, when it cannot be read. The caller holds
// the library lock for a write and for setting aside.
namespace stepview::store {

struct DataFileRead {
    enum class Outcome { Missing, Read, Unreadable } outcome = Outcome::Missing;
    QJsonObject top;  // Read: the file's object
    QString error;    // Unreadable: the file and the reason
};

// Reads the file named by its Windows path. A file that is a link, not a regular file, too
// large, not JSON, or whose object lacks an object under requiredKey is Unreadable; what it
// is for names it in the reason ("not a practice log").
DataFileRead readDataFile(const QString& windowsPath, const QString& requiredKey,
                          const QString& whatItIs);

// Replaces the file (or creates it) with top; false with the file and the reason when what
// stands in its place is a link or no plain file, or it cannot be written.
bool writeDataFile(const QString& windowsPath, const QJsonObject& top,
                   QJsonDocument::JsonFormat format, QString* error);

// Renames the file to "NAME.bad", or "NAME.bad2" and on where that is taken; a missing file
// is left. False with the reason when it cannot be renamed.
bool setDataFileAside(const QString& windowsPath, QString* error);

}  // namespace stepview::store
