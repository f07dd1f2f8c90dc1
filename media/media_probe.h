#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// What the library tool asks of a lesson's media before it takes them in: does a video file
// hold a video stream that GStreamer can decode (and what it is), which picture a file holds,
// and a frame of a video to serve as its picture. Nothing here writes a file.
namespace stepview::media {

// Asked while GStreamer works on a file, a few times a second; false stops the work.
using KeepGoing = std::function<bool()>;

// The longest side of a frame taken for a lesson's picture: a larger frame is scaled down.
inline constexpr int kMaxPictureSide = 1920;

struct VideoFacts {
    // Empty when the file holds a video stream that can be played; otherwise why not
    // ("not a video: ...", "no video stream (sound only)", "cannot be played: ...").
    QString problem;
    qint64 durationMs = 0;
    int width = 0;
    int height = 0;
    QString codec;      // "MPEG-1 Video", "H.264 (High Profile)"
    QString container;  // "MPEG-1 System Stream", "Quicktime", "WebM"
    bool hasSound = false;
    // The work was stopped (keepGoing said so) before the file was judged; problem says so.
    bool stopped = false;
};

struct PictureFacts {
    // Empty when Qt reads a picture from the file; otherwise why not.
    QString problem;
    // The file is a JPEG that Qt reads: it can be stored as it is.
    bool isJpeg = false;
};

// Holds GStreamer's discoverer, and the pipeline that takes frames, between files: one probe
// serves a whole import.
class MediaProbe {
public:
    // timeoutSeconds: how long GStreamer may take over one file before it counts as
    // unreadable.
    explicit MediaProbe(int timeoutSeconds = 30);
    ~MediaProbe();
    MediaProbe(const MediaProbe&) = delete;
    MediaProbe& operator=(const MediaProbe&) = delete;

    // Asks GStreamer what the file holds. Only a plain file (or a link to one) is opened. A
    // file GStreamer gives no answer for in time is refused with its size and the kind its
    // beginning reads as, if any.
    VideoFacts probeVideo(const QString& path, const KeepGoing& keepGoing = {});

    // For a video that comes with no picture: what the file holds, as probeVideo tells it,
    // and in *frame its frame at a third of its duration, both from one decoding of the file
    // where GStreamer makes that possible. When the file is a video but no frame can be had,
    // *frame is null and *frameProblem says why. A frame larger than kMaxPictureSide on a side
    // is scaled down to it.
    VideoFacts probeVideoWithFrame(const QString& path, QImage* frame, QString* frameProblem,
                                   const KeepGoing& keepGoing = {});

    // The frame shown at positionMs, decoded (scaled down as above); a null image with
    // *problem set when there is none to be had.
    QImage frameAt(const QString& path, qint64 positionMs, QString* problem,
                   const KeepGoing& keepGoing = {});

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the picture in the file whole, so that a file that only begins like a picture is
// refused too; image is set to it where the caller asks.
PictureFacts probePicture(const QString& path, QImage* image = nullptr);

}  // namespace stepview::media
