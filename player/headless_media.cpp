#include "player/headless_media.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace stepview::player::testing {

void prepareHeadlessMedia() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("GST_PLUGIN_FEATURE_RANK"))
        qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static const auto runtime = std::make_unique<QTemporaryDir>();  // made owner-only
        if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
}

bool makeLessonVideo(const QString& path, int seconds) {
    QString ffmpeg = qEnvironmentVariable("STEPVIEW_FFMPEG");
    if (ffmpeg.isEmpty()) ffmpeg = QStringLiteral("ffmpeg");
    const QString length = QString::number(seconds);
    const QStringList args = {"-loglevel",
                              "error",
                              "-y",
                              "-f",
                              "lavfi",
                              "-i",
                              "testsrc=duration=" + length + ":size=320x240:rate=25",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:duration=" + length,
                              "-c:v",
                              "mpeg1video",
                              "-c:a",
                              "mp2",
                              "-f",
                              "mpeg",
                              path};
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace stepview::player::testing
