#pragma once

#include <QImage>
#include <QString>

// What the library asks of a lesson's video before it takes it in. The checks need GStreamer:
// the library tool links them (media/media_probe.h), the programs have them from the media
// module, loaded when first needed (player/media_module.h), so that a program that never
// takes a lesson in never loads GStreamer.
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

// One object serves a whole import, on one thread at a time.
class MediaChecks {
public:
    virtual ~MediaChecks() = default;

    // What the file holds. Only a plain file (or a link to one) is opened.
    virtual VideoFacts probeVideo(const QString& path) = 0;

    // For a video that comes with no picture: what the file holds, as probeVideo tells it,
    // and in *frame its frame at a third of its duration. When the file is a video but no
    // frame can be had, *frame is null and *frameProblem says why.
    virtual VideoFacts probeVideoWithFrame(const QString& path, QImage* frame,
                                           QString* frameProblem) = 0;

    // The frame shown at positionMs, decoded; a null image with *problem set when there is
    // none to be had.
    virtual QImage frameAt(const QString& path, qint64 positionMs, QString* problem) = 0;
};

}  // namespace stepview::media
