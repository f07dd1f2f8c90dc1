/*
 * Builds test videos by running ffmpeg on generated lavfi sources, stamping each frame's own
 * number as ten lit or dark blocks along the bottom sixth, and reads that number back from a
 * decoded frame. makeNumberedVideo assembles the drawing filters and codec arguments and then
 * waits for ffmpeg to exit, while frameNumber samples the centre of each block. Both depend on
 * kBits and the same block layout.
 */
#include "numbered_video.h"

#include <QColor>
#include <QProcess>

namespace stepview::media::testing {

namespace {
// Ten bits give 1024 distinct numbers; frame 1024 would read back as 0.
constexpr int kBits = 10;
}

bool makeNumberedVideo(const QString& path, const NumberedVideo& video) {
    QString ffmpeg = qEnvironmentVariable("STEPVIEW_FFMPEG");
    if (ffmpeg.isEmpty()) ffmpeg = QStringLiteral("ffmpeg");
    const QString length = QString::number(video.seconds);
    // Each bit a block across a tenth of the width, drawn on the frames whose number has it.
    QString picture = QStringLiteral("color=c=black:s=%1:r=%2:d=%3,format=yuv420p")
                          .arg(video.size)
                          .arg(video.fps)
                          .arg(length);
    // Block b is lit when floor(n/2^b) is odd; frame 5 (binary 101) lights blocks 0 and 2.
    for (int bit = 0; bit < kBits; ++bit) {
        picture += QStringLiteral(
                       ",drawbox=x=iw*%1/10:y=ih*5/6:w=iw/10:h=ih/6:color=white:t=fill:"
                       "enable='eq(mod(floor(n/%2),2),1)'")
                       .arg(bit)
                       .arg(1 << bit);
    }
    QStringList args = {"-loglevel", "error", "-y"};
    if (video.picture)
        args << "-f"
             << "lavfi"
             << "-i" << picture;
    if (video.sound)
        args << "-f"
             << "lavfi"
             << "-i"
             << (video.soundSource.isEmpty() ? "sine=frequency=440:duration=" + length
                                             : video.soundSource);
    if (video.picture) {
        args << "-c:v"
             << "mpeg1video"
             << "-q:v"
             << "3"
             << "-g" << QString::number(video.gop);
    }
    if (video.sound) args << "-c:a" << video.soundCodec;
    args << video.extra;
    if (path.endsWith(QLatin1String(".mpg")))
        args << "-f"
             << "mpeg";
    args << path;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(ffmpeg, args);
    // A timeout after two minutes, a crash or a nonzero exit code each return false.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

int frameNumber(const QImage& frame) {
    if (frame.isNull()) return -1;
    int number = 0;
    // At 11/12 of the height the row falls mid-strip: 240 pixels high gives y=220, inside
    // 200..240.
    const int y = frame.height() * 11 / 12;
    for (int bit = 0; bit < kBits; ++bit) {
        // The centre of each block: 320 wide puts bit 0 at x=16 and bit 9 at x=304.
        const int x = frame.width() * (2 * bit + 1) / (2 * kBits);
        // The threshold of 128 tolerates compression blur at the block's centre.
        if (QColor(frame.pixel(x, y)).lightness() > 128) number |= 1 << bit;
    }
    return number;
}

}  // namespace stepview::media::testing
