#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// A frame of a file's video, decoded by a pipeline of its own (or one kept for file after
// file), and what that pipeline learnt of the file on the way. Only the video is decoded;
// sound and the like end undecoded. GStreamer must be started.
namespace stepview::media {

struct FrameGrab {
    QImage image;           // null when no frame was had
    QString problem;        // why not
    bool timedOut = false;  // GStreamer gave no answer in the time given
    bool stopped = false;   // keepGoing stopped the work
    // The pipeline settled with a decoded video stream, a duration and nothing that a full
    // discovery might judge otherwise (a missing plug-in, a picture format, an undecoded
    // video): the facts below can stand for the discovery's.
    bool plain = false;
    qint64 durationMs = 0;
    int width = 0;
    int height = 0;
    QString codec;
    QString container;
    bool hasSound = false;
};

// Frames of file after file, each decoded as grabFrame() decodes it, by one pipeline that
// keeps what it set up for the first (as the discoverer does between files).
class FrameGrabber {
public:
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    // The frame at positionMs, or with positionMs below 0 at a third of the duration, scaled
    // down to at most maxSide pixels on a side (0: as large as it is shown). keepGoing is
    // asked a few times a second while the pipeline works; false stops it.
    FrameGrab grab(const QString& uri, qint64 positionMs, int timeoutSeconds,
                   const std::function<bool()>& keepGoing = {}, int maxSide = 0);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The frame at positionMs, or with positionMs below 0 at a third of the duration, by a
// pipeline of its own.
FrameGrab grabFrame(const QString& uri, qint64 positionMs, int timeoutSeconds, int maxSide = 0);

}  // namespace stepview::media
