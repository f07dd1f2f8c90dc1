#pragma once

#include <QString>
#include <functional>

#include "media/media_probe.h"
#include "store/media_staging.h"
#include "tools/index_image.h"

// How a lesson comes into the library, for add and import alike: its code and description
// are checked, its media are checked by decoding and copied under temporary names while no
// lock is held, and then, under the lock, the media are put in place and the lesson entered.
namespace stepview::tools {

// Why the code cannot be a new lesson's code, or an empty string when it can.
QString codeProblem(const QString& code);
// Why the description cannot be stored, or an empty string when it can.
QString descriptionProblem(const QString& description);

// The steps of taking a lesson in, in their order: its media staged, the note of the placing
// written, the picture and the video put in place, the index replaced.
enum class IntakeStep { Staged, Noted, PicturePlaced, VideoPlaced, Entered };
// Called after each step. Tests use it to stop a process at a chosen step; everything else
// leaves it empty.
void setIntakeStepHook(std::function<void(IntakeStep)> hook);

struct LessonSource {
    QString code;
    QString description;
    QString picture;  // empty: a frame of the video becomes the picture
    QString video;
};

class LessonIntake {
public:
    explicit LessonIntake(media::MediaProbe& probe) : probe_(probe) {}

    // Checks the media: the video must hold a video stream GStreamer can decode, the picture
    // must be one Qt reads. With stage set, they are then written to temporary files in the
    // media folder: a JPEG and the video as they are, another picture (or a frame at a third
    // of the video when there is none) as a JPEG. False with a message naming the file.
    bool prepare(const LessonSource& source, bool stage, QString* error,
                 const store::KeepGoing& keepGoing = {});

    // Under the library lock, with the index loaded: puts the media in place and enters the
    // lesson into the slot, replacing the index. On failure the media put in place are
    // deleted again and the index on disk is unchanged.
    bool enter(IndexImage& index, int slot, QString* error);

    // Another code for the lesson prepared (a free one, where its own was taken meanwhile).
    void setCode(const QString& code) { source_.code = code; }

    const media::VideoFacts& video() const { return videoFacts_; }
    const LessonSource& source() const { return source_; }

private:
    bool stagePicture(QString* error);

    media::MediaProbe& probe_;
    LessonSource source_;
    media::VideoFacts videoFacts_;
    store::StagedMedia picture_;
    store::StagedMedia video_;
};

}  // namespace stepview::tools
