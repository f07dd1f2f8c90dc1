#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A lesson's media are taken in in two steps: each file is written, in streams, under a
// temporary name in MediaFolder while no lock is held, and then put in place under its
// lesson's name by a rename while the writer holds the library lock. A write that is stopped
// leaves only temporary files, which the next writer deletes once their writer is gone.
// Several lessons can be taken in at once: their files are written, then flushed to disk
// together (syncAll()), then put in place together, and the media folder flushed once.
namespace stepview::store {

// The names in MediaFolder, read once, for putting many files in place under the lock: the
// host path for a media file's Windows path is found as pathForWriting() finds it (an
// existing file whatever the letter case of its name), without reading the folder again for
// each file. Files put in place meanwhile under other names do not change what it finds.
class MediaFolderNames {
public:
    MediaFolderNames();
    QString pathForWriting(const QString& windowsPath) const;

private:
    QString folder_;                    // the host path of MediaFolder, with no slash at the end
    QSet<QString> names_;               // the names as they are
    QHash<QString, QString> byFolded_;  // a name's case-folded form to the first such name
};

// Called between pieces of a long copy; returning false stops it.
using KeepGoing = std::function<bool()>;

// What made a copy into the media folder fail: the file copied (it cannot be read), the media
// folder (it cannot be written: a full disk, no rights), or a request to stop.
enum class CopyFault { None, Source, Library, Stopped };

class StagedMedia {
public:
    StagedMedia();
    ~StagedMedia();  // deletes the temporary file unless it was put in place
    StagedMedia(const StagedMedia&) = delete;
    StagedMedia& operator=(const StagedMedia&) = delete;

    // Creates the temporary file in MediaFolder, open for writing.
    bool create(QString* error);
    // The open file, for a writer of its own (a picture converted to JPEG).
    QFile& file();
    // Creates the temporary file and copies source into it a piece at a time. On failure,
    // *fault (where given) says which side failed; the message names that side's file.
    bool copyFrom(const QString& source, QString* error, const KeepGoing& keepGoing = {},
                  CopyFault* fault = nullptr);
    // Ends the writing: the content is handed to the system, which starts writing it to
    // disk; the file stays open until sync().
    bool finish(QString* error);
    // Waits until the finished content is on disk, and closes the file. A file synced already
    // passes.
    bool sync(QString* error);
    // sync() for several files at once: their flushes are under way together, so that the
    // disk and the file system's journal take them in one go rather than one after another.
    // Each file is flushed as sync() flushes it; false with the message of the first that
    // fails (in the order given).
    static bool syncAll(const QList<StagedMedia*>& files, QString* error);
    // Renames the synced file to the media file that the Windows path names, replacing it;
    // the caller holds the library lock, and flushes the media folder (syncMediaFolder())
    // before the index lists the lesson.
    bool placeAs(const QString& windowsPath, QString* error);
    // The same, the target found among names read before.
    bool placeAs(const QString& windowsPath, const MediaFolderNames& names, QString* error);
    // Deletes the temporary file.
    void discard();

    const QString& hostPath() const { return hostPath_; }

private:
    // Flushes the content to disk; 0, or the system's error number. Touches nothing but the
    // open file, so that several can run at once, each on a file of its own.
    int flushToDisk();
    // Closes the file after flushToDisk(); a failed flush deletes it, with the message.
    bool closeFlushed(int failure, QString* error);
    bool placeAt(const QString& target, QString* error);

    std::unique_ptr<QFile> file_;
    QString hostPath_;
};

// Flushes MediaFolder, so that the names just put in place survive a power cut.
bool syncMediaFolder(QString* error);

// True for the name of a temporary media file (".stage-<process id>-XXXXXX").
bool isStagedMediaName(const QString& name);

// Deletes the temporary media files whose writer has ended and returns their host paths.
QStringList removeStaleStagedMedia();

// The note of the lessons whose media are being put in place (c:\cvglim\wd\wd.adding), a
// code a line: written under the lock before the renames and deleted once the index lists the
// lessons, so that a writer stopped in between leaves a note of what to undo.
bool notePlacing(const QStringList& codes, QString* error);
void donePlacing();
// Undoes an interrupted placing: the media files of a noted code that the index does not
// list (listed() says) are deleted, and the note. The caller holds the library lock.
// Returns the host paths of the files deleted.
QStringList undoInterruptedPlacing(const std::function<bool(const QString& code)>& listed);
// True when such a note exists.
bool placingWasInterrupted();

}  // namespace stepview::store
