#pragma once

#include <QImage>
#include <QString>
#include <memory>

// What the library tool asks of a lesson's media before it takes them in: does a video file
// hold a video stream that GStreamer can decode (and what it is), which picture a file holds,
// and a frame of a video to serve as its picture. Nothing here writes a file.
namespace stepview::media {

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
    MediaProbe();
    ~MediaProbe();
    MediaProbe(const MediaProbe&) = delete;
    MediaProbe& operator=(const MediaProbe&) = delete;

    // Asks GStreamer what the file holds. Only a plain file (or a link to one) is opened.
    VideoFacts probeVideo(const QString& path);

    // For a video that comes with no picture: what the file holds, as probeVideo tells it,
    // and in *frame its frame at a third of its duration, both from one decoding of the file
    // where GStreamer makes that possible. When the file is a video but no frame can be had,
    // *frame is null and *frameProblem says why.
    VideoFacts probeVideoWithFrame(const QString& path, QImage* frame, QString* frameProblem);

    // The frame shown at positionMs, decoded; a null image with *problem set when there is
    // none to be had.
    QImage frameAt(const QString& path, qint64 positionMs, QString* problem);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the picture in the file whole, so that a file that only begins like a picture is
// refused too; image is set to it where the caller asks.
PictureFacts probePicture(const QString& path, QImage* image = nullptr);

}  // namespace stepview::media
