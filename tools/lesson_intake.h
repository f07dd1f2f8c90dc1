#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "media/media_probe.h"
#include "store/media_staging.h"
#include "tools/index_image.h"

// How a lesson comes into the library, for add and import alike: its code and description
// are checked, its media are checked by decoding and copied under temporary names while no
// lock is held and flushed to disk, and then, under the lock, the media are put in place and
// the lesson entered. An import takes lessons in by the batch: their media flushed together,
// one note, one flush of the media folder and one replacement of the index for all.
namespace stepview::tools {

// Why the code cannot be a new lesson's code, or an empty string when it can.
QString codeProblem(const QString& code);
// Why the description cannot be stored, or an empty string when it can.
QString descriptionProblem(const QString& description);

// The steps of taking lessons in, in their order: each lesson's media staged, the staged media
// of all flushed to disk, the note of the placing written, each lesson's picture and video
// put in place, the index replaced.
enum class IntakeStep { Staged, Synced, Noted, PicturePlaced, VideoPlaced, Entered };
// Called after each step. Tests use it to stop a process at a chosen step; everything else
// leaves it empty.
void setIntakeStepHook(std::function<void(IntakeStep)> hook);

struct LessonSource {
    QString code;
    QString description;
    QString picture;  // empty: a frame of the video becomes the picture
    QString video;
};

// What a failed prepare() was refused for: the video or the picture given (the lesson is
// left out, the next goes on), the library's media folder (nothing more can go in), or a
// request to stop.
enum class IntakeFault { None, Video, Picture, Library, Stopped };

class LessonIntake {
public:
    explicit LessonIntake(media::MediaProbe& probe) : probe_(probe) {}

    // Checks the media: the video must hold a video stream GStreamer can decode, the picture
    // must be one Qt reads. With stage set, they are then written to temporary files in the
    // media folder: a JPEG and the video as they are, another picture (or a frame at a third
    // of the video when there is none) as a JPEG. False with a message naming the file, and
    // fault() saying whose it is. keepGoing is asked while the media are read and copied;
    // false stops the work within a fraction of a second.
    bool prepare(const LessonSource& source, bool stage, QString* error,
                 const store::KeepGoing& keepGoing = {});

    // Waits until the staged media are on disk (done before the lock is taken, so that other
    // writers do not wait on the disk).
    bool sync(QString* error);

    // Under the library lock, with the index loaded: puts the media in place and enters the
    // lesson into the slot, replacing the index. On failure the media put in place are
    // deleted again and the index on disk is unchanged.
    bool enter(IndexImage& index, int slot, QString* error);

    // Another code for the lesson prepared (a free one, where its own was taken meanwhile).
    void setCode(const QString& code) { source_.code = code; }

    IntakeFault fault() const { return fault_; }
    const media::VideoFacts& video() const { return videoFacts_; }
    const LessonSource& source() const { return source_; }

    // The lesson's staged media files, for flushing them to disk with others.
    QList<store::StagedMedia*> stagedMedia() { return {&picture_, &video_}; }

    // Puts the synced media in place under the lesson's names (the caller holds the lock and
    // has written the note), adding the host paths of the files put in place to placed. The
    // targets are found among names read under the lock.
    bool place(const store::MediaFolderNames& names, QStringList* placed, QString* error);

private:
    bool stagePicture(QString* error);
    bool refused(IntakeFault fault, QString* error, const QString& message);

    media::MediaProbe& probe_;
    LessonSource source_;
    media::VideoFacts videoFacts_;
    // The frame that becomes the picture of a lesson given none, until it is staged.
    QImage frame_;
    QString frameProblem_;
    IntakeFault fault_ = IntakeFault::None;
    store::StagedMedia picture_;
    store::StagedMedia video_;
};

// A lesson prepared and staged, and the slot it goes to.
struct IntakeEntry {
    LessonIntake* intake = nullptr;
    int slot = 0;
};

// Flushes the staged media of all the lessons to disk, all at once; false with the message of
// the first that fails.
bool syncLessons(const QList<LessonIntake*>& intakes, QString* error);

// Under the library lock, with the index loaded: puts the media of all the lessons in place
// and enters each into its slot, replacing the index once. All or none: on failure the media
// put in place are deleted again and the index on disk is unchanged.
bool enterLessons(IndexImage& index, const QList<IntakeEntry>& entries, QString* error);

}  // namespace stepview::tools
