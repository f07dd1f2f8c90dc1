#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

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
// are not takes, nor are the stamps of a recorded one.
QList<Take> listTakes(const QString& code);

// The host path of the stamps of a take recorded beside its lesson (its name with ".stamps"
// added: for each frame, the lesson position it was taken at), or an empty string for a take
// that has none.
QString stampsOf(const Take& take);

// A take recorded from the camera: its video and its stamps are written under temporary
// names in the lesson's takes folder, and put in place together once complete. A recording
// cut short (a crash, a full disk before anything could be kept) leaves no take: its
// temporary files are deleted with this object, or by the next writer once their process is
// gone.
class RecordedTake {
public:
    explicit RecordedTake(const QString& code);
    ~RecordedTake();
    RecordedTake(const RecordedTake&) = delete;
    RecordedTake& operator=(const RecordedTake&) = delete;

    // Makes the takes folder where missing and the two temporary files, which the recorder
    // then writes by their paths.
    bool create(QString* error);
    QString videoPath() const;
    QString stampsPath() const;
    // Flushes both to disk and puts them in place under the library lock, the stamps first,
    // as a WebM take named for now. Fails for an empty video.
    bool place(Take* take, QString* error, const QDateTime& now = QDateTime::currentDateTime());
    // Deletes the temporary files.
    void discard();

private:
    QString code_;
    QString folder_;
    std::unique_ptr<StagedMedia> video_;
    std::unique_ptr<StagedMedia> stamps_;
};

// Deletes one take of the lesson, named as listTakes() names it, with its stamps.
bool removeTake(const QString& code, const QString& name, QString* error);

// Deletes the lesson's takes folder with everything in it; the caller holds the library lock.
// Returns the number of takes it held; error set where the folder could not be deleted.
int deleteTakesOf(const QString& code, QString* error);

}  // namespace stepview::store
