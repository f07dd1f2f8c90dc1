#include "player/video_surface.h"

#include <QPainter>

namespace stepview::player {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::showFrame(const QImage& frame) {
    frame_ = frame;
    if (isVisible()) update();
}

void VideoSurface::setAspectRatioMode(Qt::AspectRatioMode mode) {
    mode_ = mode;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QRect target = rect();
    if (mode_ != Qt::IgnoreAspectRatio) {
        // Fitted (or cropped) about the centre, black around it.
        target.setSize(frame_.size().scaled(rect().size(), mode_));
        target.moveCenter(rect().center());
        painter.fillRect(rect(), Qt::black);
    }
    painter.drawImage(target, frame_);
}

}  // namespace stepview::player
