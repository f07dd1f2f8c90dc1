#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The files of MediaFolder and of the index folder, listed once for an operation that looks
// up many names: the tool's check looks up two media files for each of up to 999 lessons in a
// folder that may hold many thousands of files.
namespace stepview::store {

class FolderListing {
public:
    // Lists the files of the folder a Windows path names; a missing folder lists none.
    void load(const QString& windowsFolder);

    // The host folder listed.
    const QString& hostPath() const { return hostPath_; }
    // The names of its files, as they are.
    const QStringList& names() const { return names_; }
    // The host path of the file named so, the exact name first and otherwise one whose name
    // differs only in letter case; an empty string when there is none.
    QString find(const QString& name) const;

private:
    QString hostPath_;
    QStringList names_;
    QSet<QString> exactNames_;
    QHash<QString, QString> byFoldedName_;
};

// True for the name of a temporary file that a crash-safe replacement leaves when it is
// stopped before its rename: the name of a file of the library followed by a dot and six
// letters or digits ("wd.ddt.fvQkAg", "B-12.jpg.x3Yz09").
bool isLeftoverOfReplacement(const QString& name);

}  // namespace stepview::store
