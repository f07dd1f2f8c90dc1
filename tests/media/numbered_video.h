#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Test videos made by ffmpeg whose frames carry their number, and the reading of that number
// back from a frame shown.
namespace stepview::media::testing {

// What to make: a video of frames numbered from 0, of the given length, size and rate, with
// a 440 Hz tone (or none), in the container the file's name says.
struct NumberedVideo {
    static NumberedVideo lasting(int seconds, bool picture = true) {
        NumberedVideo video;
        video.seconds = seconds;
        video.picture = picture;
        return video;
    }

    int seconds = 4;
    int fps = 25;
    bool sound = true;
    bool picture = true;
    int gop = 15;
    QString size = QStringLiteral("320x240");
    // The sound as an ffmpeg lavfi source with its own length, instead of the tone.
    QString soundSource;
    // How the sound is stored: mp2 puts it about 10 ms later than its source (the encoder's
    // delay, which no player can know of); pcm_s16le keeps it where it was.
    QString soundCodec = QStringLiteral("mp2");
    QStringList extra;  // more ffmpeg output options
};

// Writes the video to path; false when ffmpeg fails (STEPVIEW_FFMPEG or ffmpeg on the path).
bool makeNumberedVideo(const QString& path, const NumberedVideo& video);

// The number a frame carries: ten blocks along its bottom sixth, white for a one, the
// lowest bit on the left. -1 where the frame is empty.
int frameNumber(const QImage& frame);

}  // namespace stepview::media::testing
