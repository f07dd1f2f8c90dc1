/*
 * Sets up the environment for a headless player run, and writes test lesson videos by running
 * ffmpeg as a child process and waiting for it to finish.
 */
#include "player/headless_media.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace stepview::player::testing {

void prepareHeadlessMedia() {
    // A value already set always wins; xcb is chosen only when an X display is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Ranking fakeaudiosink highest makes GStreamer pick it when it plugs a sound sink, so the
    // sound is discarded.
    if (qEnvironmentVariableIsEmpty("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Static, so the folder lasts until the process ends and is then removed; where it could
        // not be made, the variable stays unset.
        static const auto runtime = std::make_unique<QTemporaryDir>();  // made owner-only
        if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
}

bool makeLessonVideo(const QString& path, int seconds, QSize size, int quality,
                     int keyFrameInterval) {
    QString ffmpeg = qEnvironmentVariable("STEPVIEW_FFMPEG");
    if (ffmpeg.isEmpty()) ffmpeg = QStringLiteral("ffmpeg");
    const QString length = QString::number(seconds);
    const QString shape = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QStringList args = {"-loglevel",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc=duration=" + length + ":size=" + shape + ":rate=25",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=frequency=440:duration=" + length,
                        "-c:v",
                        "mpeg1video"};
    if (quality > 0) args << "-q:v" << QString::number(quality);
    if (keyFrameInterval > 0) args << "-g" << QString::number(keyFrameInterval);
    args << "-c:a"
         << "mp2"
         << "-f"
         << "mpeg" << path;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, args);
    // Waits at most five minutes (300000 ms); a program that fails to start, a timeout, a crash or
    // a nonzero exit code all give false.
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace stepview::player::testing
