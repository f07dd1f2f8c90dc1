/*
 * Joins a camera to a VideoView through a CameraDelay: each frame from the camera is added to the
 * delay, passed to the frame watch and followed by a refresh, and a precise 5 ms timer also
 * refreshes so delayed frames come on show when due. refresh decodes the chosen frame only when
 * its number differs from the one on show. A failure stops the timer and leaves its notice on the
 * view.
 */
#include "practice/camera_feed.h"

#include <QDeadlineTimer>
#include <QImage>

#include "practice/video_view.h"

namespace stepview::practice {

namespace {

// Often enough that the frame due shows within a few milliseconds of its time.
constexpr int kTickMs = 5;

qint64 monotonicNs() {
    // CLOCK_MONOTONIC, as GStreamer's system clock.
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

}  // namespace

CameraFeed::CameraFeed(player::Camera& camera, VideoView& view, std::function<qint64()> now)
    : camera_(camera), view_(view), delay_(now ? std::move(now) : monotonicNs) {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] { refresh(); });
    camera_.setCallbacks({.frame =
                              [this](const player::CameraFrame& frame) {
                                  delay_.add(frame);
                                  if (frameWatch_) frameWatch_(frame);
                                  refresh();
                              },
                          .failed =
                              [this](const QString& notice) {
                                  tick_.stop();
                                  notice_ = notice;
                                  view_.setNotice(notice);
                                  if (failWatch_) failWatch_(notice);
                              }});
}

CameraFeed::~CameraFeed() {
    // Empty callbacks, so the camera calls nothing that holds this once the feed is gone.
    camera_.setCallbacks({});
}

void CameraFeed::open(const QString& id, const QSize& size) {
    delay_.clear();
    // Reset so that a new camera's frame with the number last shown is not skipped.
    shownNumber_ = -1;
    notice_.clear();
    view_.setNotice({});
    view_.setMirrored(true);
    camera_.open(id, size);
    tick_.start();
}

void CameraFeed::close() {
    tick_.stop();
    camera_.close();
    delay_.clear();
    shownNumber_ = -1;
    view_.showFrame({}, {});
}

void CameraFeed::refresh() {
    const player::CameraFrame* due = delay_.shown();
    if (!due || due->number == shownNumber_) return;
    QImage picture;
    // An undecodable frame leaves shownNumber_ as it was, so the next refresh tries it again.
    if (!picture.loadFromData(due->jpeg, "JPEG")) return;
    shownNumber_ = due->number;
    view_.showFrame(picture, picture.size());
}

}  // namespace stepview::practice
