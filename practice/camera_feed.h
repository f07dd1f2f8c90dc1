#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "player/camera.h"
#include "practice/camera_delay.h"

// The camera's picture in a view of the practice window: the camera's frames go through the
// delay, and the frame due is decoded once, when it comes on show, and handed to the view,
// mirrored as a mirror would show the dancer. A camera that fails leaves its notice on the
// view, and nothing else stops.
namespace stepview::practice {

class VideoView;

class CameraFeed final : public QObject {
public:
    // now: the monotonic clock in nanoseconds (that of the camera's frames) by default.
    CameraFeed(player::Camera& camera, VideoView& view, std::function<qint64()> now = {});
    ~CameraFeed() override;

    // Opens the camera (an id of camera.devices(); empty: the first) at size, the delay kept
    // and the frames of any camera before forgotten.
    void open(const QString& id, const QSize& size);
    void close();
    bool isOpen() const { return camera_.isOpen(); }

    CameraDelay& delay() { return delay_; }
    // Shows the frame due now, where it is another than the one on show. Called every few
    // milliseconds while the camera is open, and after a change of the delay or a browse.
    void refresh();
    // The camera's number of the frame on show; -1 while none.
    qint64 shownNumber() const { return shownNumber_; }
    // The last notice of the camera; empty while none.
    QString notice() const { return notice_; }

    // Each frame as it comes, for a recording.
    void setFrameWatch(std::function<void(const player::CameraFrame&)> watch) {
        frameWatch_ = std::move(watch);
    }
    // The camera's failure, after its notice is on the view.
    void setFailWatch(std::function<void(const QString&)> watch) { failWatch_ = std::move(watch); }

private:
    player::Camera& camera_;
    VideoView& view_;
    CameraDelay delay_;
    QTimer tick_;
    qint64 shownNumber_ = -1;
    QString notice_;
    std::function<void(const player::CameraFrame&)> frameWatch_;
    std::function<void(const QString&)> failWatch_;
};

}  // namespace stepview::practice
