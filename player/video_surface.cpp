/*
 * Paints the frame last given to showFrame as large as fits at its display size's proportions,
 * centred, with black around it, and all black without a frame; pictureRect gives the placement
 * that paintEvent both bars around and draws into.
 */
#include "player/video_surface.h"

#include <QPainter>
#include <QRegion>

namespace stepview::player {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    // Each paint covers every pixel, bars and picture or all black, so no background need be
    // cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::showFrame(const QImage& frame, QSize displaySize) {
    frame_ = frame;
    displaySize_ = displaySize.isEmpty() ? frame.size() : displaySize;
    if (isVisible()) update();
}

QRect VideoSurface::pictureRect() const {
    if (frame_.isNull() || displaySize_.isEmpty()) return {};
    // Example: a display size of 1024×576 in an 800×600 widget scales to 800×450, centred from y
    // 75.
    QRect target(QPoint(0, 0), displaySize_.scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    return target;
}

void paintBars(QPainter& painter, const QRect& area, const QRect& picture) {
    if (picture.isEmpty()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    for (const QRect& bar : QRegion(area).subtracted(QRegion(picture)))
        painter.fillRect(bar, Qt::black);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect target = pictureRect();
    paintBars(painter, rect(), target);
    if (target.isEmpty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, frame_);
}

}  // namespace stepview::player
