#pragma once

#include <QImage>
#include <QString>

// A frame of a file's video, decoded by a pipeline of its own, and what that pipeline learnt
// of the file on the way. Only the video is decoded; sound and the like end undecoded.
// GStreamer must be started.
namespace stepview::media {

struct FrameGrab {
    QImage image;     // null when no frame was had
    QString problem;  // why not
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

// The frame at positionMs, or with positionMs below 0 at a third of the duration.
FrameGrab grabFrame(const QString& uri, qint64 positionMs, int timeoutSeconds);

}  // namespace stepview::media
