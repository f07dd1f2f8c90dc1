#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "media/media_checks.h"
#include "media/picture_probe.h"

// The media checks on GStreamer: does a video file hold a video stream that GStreamer can
// decode (and what it is), and a frame of a video to serve as its picture. Nothing here writes
// a file. The library tool links it; the programs have it from the media module, loaded on
// first need (player/media_module.h).
namespace stepview::media {

// Holds GStreamer's discoverer, and the pipeline that takes frames, between files: one probe
// serves a whole import.
class MediaProbe final : public MediaChecks {
public:
    // timeoutSeconds: how long GStreamer may take over one file before it counts as
    // unreadable.
    explicit MediaProbe(int timeoutSeconds = 30);
    ~MediaProbe() override;
    MediaProbe(const MediaProbe&) = delete;
    MediaProbe& operator=(const MediaProbe&) = delete;

    // Asks GStreamer what the file holds. Only a plain file (or a link to one) is opened. A
    // file GStreamer gives no answer for in time is refused with its size and the kind its
    // beginning reads as, if any.
    VideoFacts probeVideo(const QString& path, const KeepGoing& keepGoing = {}) override;

    // For a video that comes with no picture: what the file holds, as probeVideo tells it,
    // and in *frame its frame at a third of its duration, both from one decoding of the file
    // where GStreamer makes that possible. When the file is a video but no frame can be had,
    // *frame is null and *frameProblem says why. A frame larger than kMaxPictureSide on a side
    // is scaled down to it.
    VideoFacts probeVideoWithFrame(const QString& path, QImage* frame, QString* frameProblem,
                                   const KeepGoing& keepGoing = {}) override;

    // The frame shown at positionMs, decoded (scaled down as above); a null image with
    // *problem set when there is none to be had.
    QImage frameAt(const QString& path, qint64 positionMs, QString* problem,
                   const KeepGoing& keepGoing = {}) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace stepview::media
