#include "player/video_surface.h"

#include <QPainter>

namespace stepview::player {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::showFrame(const QVideoFrame& frame) {
    frame_ = frame;
    if (isVisible()) update();
}

void VideoSurface::setAspectRatioMode(Qt::AspectRatioMode mode) {
    mode_ = mode;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!frame_.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::black;
    options.aspectRatioMode = mode_;
    QVideoFrame frame = frame_;
    frame.paint(&painter, rect(), options);
}

}  // namespace stepview::player
