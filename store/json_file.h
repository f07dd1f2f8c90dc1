#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "store/file_ops.h"

// A file of the program's own beside the index that holds one JSON object (the sections,
// the routines, the practice log): read without following a link, replaced crash-safely, and set
// aside under a name of its own when it is garbled, never overwritten. The caller holds the library
// lock to write.
namespace stepview::store {

struct JsonFileRead {
    enum class Outcome { Missing, Read, Unreadable } outcome = Outcome::Missing;
    QJsonObject top;  // Read: the file's object
    QString error;    // Unreadable: the file and the reason
};

// Reads the file at windowsPath. It is Unreadable when it is a link, a folder or anything
// but a plain file, too large, not JSON, or when its object lacks the key topKey holding an
// object or an array (what: "sections file", for the message).
JsonFileRead readJsonFile(const QString& windowsPath, const QString& topKey, const QString& what);

// Renames the file to NAME.bad (NAME.bad2, ... where taken), never over another file; a
// missing file is no error.
bool setJsonFileAside(const QString& windowsPath, QString* error);

// Replaces the file with top, which must be a plain file or none; never through a link.
// Indented for a file a person may read; compact for a large one (the practice log).
bool writeJsonFile(const QString& windowsPath, const QJsonObject& top, QString* error,
                   const BeforeCommit& beforeCommit = {},
                   QJsonDocument::JsonFormat format = QJsonDocument::Indented);

// Reads the file for a change under the lock: a garbled file is set aside first, and the
// change starts from an empty object. False, with the reason, when it cannot be set aside.
bool readJsonFileForChange(const QString& windowsPath, const QString& topKey, const QString& what,
                           QJsonObject* top, QString* error);

}  // namespace stepview::store
