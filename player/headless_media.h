#pragma once

#include <QSize>
#include <QString>

// Support for running the real player in tests and benchmarks on a machine without a
// display server of its own or a sound device (a virtual X server, CI).
namespace stepview::player::testing {

// Call before the application object is made. Where the environment does not say
// otherwise: the X platform when a display is there, a sink that discards the sound, and
// a private runtime folder for the process (removed when it ends).
void prepareHeadlessMedia();

// Writes an MPEG-1 lesson video with a test picture and a tone, of the given length and
// size, using the ffmpeg program (STEPVIEW_FFMPEG or ffmpeg on the path); a quality (the
// encoder's scale, 1 best) and a key frame interval of 0 leave the encoder's own. False
// when that fails.
bool makeLessonVideo(const QString& path, int seconds, QSize size = QSize(320, 240),
                     int quality = 0, int keyFrameInterval = 0);

}  // namespace stepview::player::testing
