#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "store/media_staging.h"

// The dancer's own videos of a lesson ("takes"), kept beside the lessons in a folder of each
// lesson's code under c:\cvglim\takes\, never in the index or the media folder. A take is
// copied in as a lesson's media are: checked, written under a temporary name, flushed, and
// put in place by a rename under the library lock, so that it is there whole or not at all.
namespace stepview::store {

struct Take {
    QString name;      // the file's name in the lesson's takes folder
    QString hostPath;  // where it is
    QDateTime added;   // when it was copied in (from its name)
};

// The host path of a lesson's takes folder (it need not exist), or an empty string for an
// unsafe code.
QString takesFolderOf(const QString& code);

// Copies the video at sourcePath into the lesson's takes folder, made where missing, and
// returns the take. now names it, so that the takes list in the order they came. On failure
// nothing is left among the takes, and error names the file and the reason.
bool addTake(const QString& code, const QString& sourcePath, Take* take, QString* error,
             const KeepGoing& keepGoing = {}, const QDateTime& now = QDateTime::currentDateTime());

// The lesson's takes, newest first; none where the folder is missing. Files being copied in
// are not takes.
QList<Take> listTakes(const QString& code);

// Deletes one take of the lesson, named as listTakes() names it.
bool removeTake(const QString& code, const QString& name, QString* error);

// Deletes the lesson's takes folder with everything in it; the caller holds the library lock.
// Returns the number of takes it held; error set where the folder could not be deleted.
int deleteTakesOf(const QString& code, QString* error);

}  // namespace stepview::store
