#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace stepview::media {

// Lossless copies of lesson videos for exact positions. An MPEG program stream seeks only
// to its key frames, however it is asked; the same streams copied into Matroska, with
// timestamps made for every frame, seek to the frame. A copy is made on a worker thread
// the first time it is needed, under a temporary name of its writer's own that is renamed
// when it is whole (a copy another program finished first stands), and is named by a key
// of the lesson file's path, size, times and file number (copyKey()), so that a changed or
// replaced lesson is never served an old copy. The folder keeps its copies below a total
// size, those used least recently going first, and holds nothing else of the program's;
// what else is in it is never touched. A folder that is a link, or not this user's, makes
// no copies (prepareCopyFolder()); nor is a copy made inside the lesson's own folder.
// Where a copy cannot be made, none is tried again for that file in this process.
class PracticeCopies {
public:
    // $XDG_CACHE_HOME/stepview (by default ~/.cache/stepview).
    static QString defaultFolder();

    // An empty folder makes no copies.
    explicit PracticeCopies(QString folder, qint64 limitBytes = qint64(2) << 30);
    ~PracticeCopies();  // stops a copy under way (its temporary file is removed)
    PracticeCopies(const PracticeCopies&) = delete;
    PracticeCopies& operator=(const PracticeCopies&) = delete;

    // True for files that seek only to key frames (MPEG program streams, by their name).
    static bool needsCopy(const QString& file);

    // The copy of file where it is made and current; empty otherwise.
    QString ready(const QString& file) const;
    // Starts making the copy of file unless it is made, under way, or failed before. made,
    // where given, is called on the worker thread once this copy is whole.
    void request(const QString& file, std::function<void()> made = {});
    // Waits for the copy under way, if any (for tests). True when it was made.
    bool wait();

    QString folder() const { return folder_; }
    QString copyPath(const QString& file) const;  // empty where no copy can be made

private:
    struct Job;
    QString folder_;
    qint64 limitBytes_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
    QString failedKey_;
};

// Copies the streams of the program stream source into the Matroska file target, with the
// ffmpeg program (STEPVIEW_FFMPEG or ffmpeg on the path); a tag given is written as the
// copy's mark (copy_folder.h). Stops early when cancel becomes true. Empty on success, else
// why it failed (the caller removes what was written).
QString copyToMatroska(const QString& source, const QString& target,
                       const std::atomic<bool>& cancel, const QString& tag = {});

}  // namespace stepview::media
