#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names the host gives that a QString cannot hold: on Linux a name is any string of
// bytes, and Qt decodes names as UTF-8, so that a name written in another code page (an old
// Latin-1 folder) cannot be opened through Qt and is left out of QDir's listings. Such a file
// is reached through a link of a name Qt can hold, in a private folder of the process that goes
// when the process ends.
namespace stepview::store {

// An entry of a folder whose name is not valid UTF-8.
struct UndecodableEntry {
    QByteArray name;        // the name's bytes
    QString shownName;      // as shownName() gives it
    bool isFolder = false;  // a folder, or a link to one
    bool isFile = false;    // a plain file, or a link to one
    bool isLink = false;    // a symbolic link
};

// The entries of the folder that QDir leaves out, in name order. None on a host whose file
// names are always text.
QList<UndecodableEntry> undecodableEntries(const QString& folder);

// A name that is not valid UTF-8 as it is shown and read for a lesson: as Latin-1 (the code
// page of the index), which gives every byte a character. Other names as they decode.
QString shownName(const QByteArray& name);

// True when the host path names its file as Qt encodes it back (always on Windows).
bool isDecodable(const QByteArray& nativePath);

// A path of a name Qt can hold that leads to the file or folder nativePath names: a link whose
// name is shownName, in the process's private folder. Empty with *error set when none can be
// made.
QString linkTo(const QByteArray& nativePath, const QString& shownName, QString* error);

// The path a link made by linkTo() stands for, shown as text (its bytes as shownName() shows
// a name); any other path as it is.
QString shownPath(const QString& path);

}  // namespace stepview::store
