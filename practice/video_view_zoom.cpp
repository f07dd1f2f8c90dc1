// The practice view's picture zoomed into and panned: the zoom keys, the drag, Ctrl and the
// wheel, and the overview.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "practice/practice_keys.h"
#include "practice/video_view.h"

namespace stepview::practice {

void VideoView::setZoom(double factor, QPointF centre) {
    zoom_.set(factor, centre);
    update();
}

void VideoView::zoomByKey(Action action) {
    switch (action) {
        case Action::ZoomIn:
            zoom_.zoomBy(1);
            break;
        case Action::ZoomOut:
            zoom_.zoomBy(-1);
            break;
        case Action::WholePicture:
            zoom_.reset();
            break;
        case Action::Feet:
            zoom_.toggleFeet();
            break;
        default:
            return;
    }
    zoomed();
}

void VideoView::zoomed() {
    update();
    emit zoomChanged();
}

Placement VideoView::placement() const {
    return {QRectF(frameRect()), mirrored_};
}

QRect VideoView::overviewRect() const {
    const QRect picture = frameRect();
    if (!zoom_.zoomed() || picture.isEmpty()) return {};
    // Below the row of badges, as they are laid out in paintEvent().
    const QFontMetrics metrics(badgeFont());
    const int pad = metrics.height() / 3;
    const int width = qBound(64, picture.width() / 5, 320);
    return {picture.left() + pad * 2, qMax(picture.top(), pad * 4 + metrics.height()) + pad * 2,
            width, width * picture.height() / picture.width()};
}

// The whole frame small, mirrored with the view, and the part on show outlined.
void VideoView::paintOverview(QPainter& painter) {
    const QRect box = overviewRect();
    if (box.isEmpty()) return;
    painter.save();
    painter.fillRect(box.adjusted(-2, -2, 2, 2), QColor(0, 0, 0, 200));
    if (mirrored_) {
        painter.translate(box.left() + box.right() + 1, 0);
        painter.scale(-1, 1);
    }
    // Small and for finding one's way: unfiltered, which costs a quarter of the filtered
    // draw (the zoomed picture's own draw is filtered).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box, frame_);
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::yellow, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shownInOverview(zoom_, QRectF(box), mirrored_).adjusted(1, 1, -1, -1));
    painter.restore();
}

void VideoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = panFrom_ = event->position();
    panning_ = false;
    inOverview_ = overviewRect().contains(event->position().toPoint());
    if (inOverview_) mouseMoveEvent(event);
}

void VideoView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->position();
    if (inOverview_) {
        zoom_.centreOn(frameAtOverview(at, QRectF(overviewRect()), mirrored_));
        return zoomed();
    }
    if (!zoom_.zoomed()) return;
    // A press that has not moved yet is still a click.
    if (!panning_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    panning_ = true;
    zoom_.pan(at - panFrom_, placement());
    panFrom_ = at;
    zoomed();
}

}  // namespace stepview::practice
