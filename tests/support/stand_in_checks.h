#pragma once

#include <QFile>
#include <QImage>
#include <QString>

#include "media/media_checks.h"

namespace stepview::testing {

// The media checks without a media layer: a file is a video when it begins with "video",
// lasting a second at 8x6; its frame is a small green picture.
class StandInChecks final : public media::MediaChecks {
public:
    media::VideoFacts probeVideo(const QString& path, const media::KeepGoing& = {}) override {
        media::VideoFacts facts;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("video")) {
            facts.problem = QStringLiteral("not a video");
        } else {
            facts.durationMs = 1000;
            facts.width = 8;
            facts.height = 6;
        }
        return facts;
    }
    media::VideoFacts probeVideoWithFrame(const QString& path, QImage* frame, QString* problem,
                                          const media::KeepGoing& = {}) override {
        const media::VideoFacts facts = probeVideo(path);
        if (facts.problem.isEmpty()) *frame = frameAt(path, 0, problem);
        return facts;
    }
    QImage frameAt(const QString&, qint64, QString*, const media::KeepGoing& = {}) override {
        QImage frame(8, 6, QImage::Format_RGB32);
        frame.fill(Qt::green);
        return frame;
    }
};

}  // namespace stepview::testing
