#pragma once

#include <QImage>
#include <QString>
#include <functional>

// What the library asks of a lesson's video before it takes it in. The checks need GStreamer:
// the library tool links them (media/media_probe.h), the programs have them from the media
// module, loaded when first needed (player/media_module.h), so that a program that never
// takes a lesson in never loads GStreamer.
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

// One object serves a whole import, on one thread at a time.
class MediaChecks {
public:
    virtual ~MediaChecks() = default;

    // What the file holds. Only a plain file (or a link to one) is opened.
    virtual VideoFacts probeVideo(const QString& path, const KeepGoing& keepGoing = {}) = 0;

    // For a video that comes with no picture: what the file holds, as probeVideo tells it,
    // and in *frame its frame at a third of its duration. When the file is a video but no
    // frame can be had, *frame is null and *frameProblem says why. A frame larger than
    // kMaxPictureSide on a side is scaled down to it.
    virtual VideoFacts probeVideoWithFrame(const QString& path, QImage* frame,
                                           QString* frameProblem,
                                           const KeepGoing& keepGoing = {}) = 0;

    // The frame shown at positionMs, decoded; a null image with *problem set when there is
    // none to be had.
    virtual QImage frameAt(const QString& path, qint64 positionMs, QString* problem,
                           const KeepGoing& keepGoing = {}) = 0;
};

}  // namespace stepview::media
