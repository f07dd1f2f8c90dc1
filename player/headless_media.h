#pragma once

#include <QString>

// Support for running the real player in tests and benchmarks on a machine without a
// display server of its own or a sound device (a virtual X server, CI).
namespace stepview::player::testing {

// Call before the application object is made. Where the environment does not say
// otherwise: the X platform when a display is there, a sink that discards the sound, and
// a private runtime folder for the process (removed when it ends).
void prepareHeadlessMedia();

// Writes an MPEG-1 lesson video with a test picture and a tone, of the given length, using
// the ffmpeg program (STEPVIEW_FFMPEG or ffmpeg on the path). False when that fails.
bool makeLessonVideo(const QString& path, int seconds);

}  // namespace stepview::player::testing
