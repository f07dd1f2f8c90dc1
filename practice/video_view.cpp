#include "practice/video_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include "player/video_surface.h"
#include "practice/practice_keys.h"

namespace stepview::practice {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    notices_ = new NoticeOverlay(this);
    connect(notices_, &NoticeOverlay::changed, this, qOverload<>(&QWidget::update));
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, &VideoView::clicked);
}

void VideoView::showFrame(const QImage& frame, QSize displaySize) {
    frame_ = frame;
    displaySize_ = displaySize;
    update();
}

QRect VideoView::frameRect() const {
    if (frame_.isNull()) return {};
    const QSize shape = displaySize_.isEmpty() ? frame_.size() : displaySize_;
    QRect target(QPoint(), shape.scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(rect().center());
    return target;
}

QRect VideoView::noticeArea() const {
    const QRect picture = frameRect();
    return picture.isEmpty() ? rect() : picture;
}

void VideoView::setMirrored(bool mirrored) {
    mirrored_ = mirrored;
    update();
}

void VideoView::setOpacity(double opacity) {
    opacity_ = opacity;
    setAttribute(Qt::WA_OpaquePaintEvent, opacity_ >= 1.0);
    update();
}

void VideoView::setHelpVisible(bool visible) {
    helpVisible_ = visible;
    update();
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect target = frameRect();
    if (opacity_ >= 1.0) player::paintBars(painter, rect(), target);
    if (!target.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(opacity_);
        if (mirrored_) {
            // Flipped about the frame's vertical centre line while it is scaled anyway.
            painter.translate(target.left() + target.right() + 1, 0);
            painter.scale(-1, 1);
        }
        // The part on show, from the frame's own pixels, in one scaled draw.
        painter.drawImage(QRectF(target), frame_, zoom_.shownIn(QSizeF(frame_.size())));
        painter.resetTransform();
        painter.setOpacity(1.0);
    }
    paintOverview(painter);

    // The overlays, never mirrored; the notices over them, at the picture's top.
    for (const Overlay& overlay : overlays_) {
        painter.save();
        overlay(painter, target);
        painter.restore();
    }
    notices_->paint(painter, noticeArea());
    if (helpVisible_) paintHelp(painter);
}

QFont VideoView::badgeFont() const {
    QFont made = font();
    made.setPixelSize(qBound(14, height() / 28, 40));
    made.setBold(true);
    return made;
}

// The keys' box: its font as large as the picture's height asks for (up to 28 px), made
// smaller until every line fits the picture, whatever the number of keys.
VideoView::HelpBox VideoView::helpBox() const {
    HelpBox help;
    help.lines = helpLines();
    help.font = font();
    const QRect room = rect().adjusted(4, 4, -4, -4);
    for (int size = qBound(12, height() / 36, 28); size >= 7; --size) {
        help.font.setPixelSize(size);
        const QFontMetrics metrics(help.font);
        help.keysWidth = 0;
        help.doesWidth = 0;
        for (const HelpLine& line : help.lines) {
            help.keysWidth = qMax(help.keysWidth, metrics.horizontalAdvance(line.keys));
            help.doesWidth = qMax(help.doesWidth, metrics.horizontalAdvance(line.does));
        }
        help.lineHeight = metrics.height();
        const int gap = metrics.height();
        help.box = QRect(0, 0, help.keysWidth + help.doesWidth + gap * 3,
                         help.lineHeight * int(help.lines.size()) + gap * 2);
        help.box.moveCenter(rect().center());
        if (room.contains(help.box)) break;
    }
    return help;
}

void VideoView::paintHelp(QPainter& painter) {
    const HelpBox help = helpBox();
    painter.setFont(help.font);
    painter.fillRect(help.box, QColor(0, 0, 0, 210));
    painter.setPen(Qt::white);
    const int gap = help.lineHeight;
    int y = help.box.top() + gap;
    for (const HelpLine& line : help.lines) {
        painter.drawText(QRect(help.box.left() + gap, y, help.keysWidth, help.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line.keys);
        painter.drawText(
            QRect(help.box.left() + gap * 2 + help.keysWidth, y, help.doesWidth, help.lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, line.does);
        y += help.lineHeight;
    }
}

void VideoView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A pan, or a click in the overview, is no click on the picture.
    if (panning_ || inOverview_) {
        panning_ = inOverview_ = false;
        doubleClickSeen_ = false;
        return;
    }
    // The release that ends a double-click is no click of its own.
    if (doubleClickSeen_) {
        doubleClickSeen_ = false;
        return;
    }
    clickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void VideoView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (overviewRect().contains(event->position().toPoint())) return mousePressEvent(event);
    clickTimer_.stop();
    doubleClickSeen_ = true;
    emit doubleClicked();
}

void VideoView::wheelEvent(QWheelEvent* event) {
    event->accept();
    // With Ctrl the wheel zooms about the point under the pointer, a step a notch.
    if (event->modifiers() & Qt::ControlModifier) {
        zoomWheelRest_ += event->angleDelta().y();
        const int steps = zoomWheelRest_ / 120;
        zoomWheelRest_ -= steps * 120;
        if (steps == 0) return;
        zoom_.zoomBy(steps, event->position(), placement());
        return zoomed();
    }
    // Notches of 120; a touchpad's small turns add up to one.
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0) emit wheelSteps(steps);
}

}  // namespace stepview::practice
