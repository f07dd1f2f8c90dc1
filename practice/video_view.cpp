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

void VideoView::setMirrored(bool mirrored) {
    mirrored_ = mirrored;
    update();
}

void VideoView::setBadges(const QStringList& badges) {
    if (badges == badges_) return;
    badges_ = badges;
    update();
}

void VideoView::setNotice(const QString& notice) {
    notice_ = notice;
    update();
}

void VideoView::setHelpVisible(bool visible) {
    helpVisible_ = visible;
    update();
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect target = frameRect();
    player::paintBars(painter, rect(), target);
    if (!target.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (mirrored_) {
            // Flipped about the frame's vertical centre line while it is scaled anyway.
            painter.translate(target.left() + target.right() + 1, 0);
            painter.scale(-1, 1);
        }
        // The part on show, from the frame's own pixels, in one scaled draw.
        painter.drawImage(QRectF(target), frame_, zoom_.shownIn(QSizeF(frame_.size())));
        painter.resetTransform();
    }
    paintOverview(painter);

    // The overlays, never mirrored.
    const QFont font = badgeFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int pad = metrics.height() / 3;
    int x = pad * 2;
    for (const QString& badge : badges_) {
        QRect box = metrics.boundingRect(badge).adjusted(-pad, -pad, pad, pad);
        box.moveTopLeft(QPoint(x, pad * 2));
        painter.fillRect(box, QColor(0, 0, 0, 160));
        painter.setPen(Qt::yellow);
        painter.drawText(box, Qt::AlignCenter, badge);
        x = box.right() + pad * 2;
    }
    if (!notice_.isEmpty()) {
        QRect box(0, height() - metrics.height() - pad * 4, width(), metrics.height() + pad * 2);
        painter.fillRect(box, QColor(0, 0, 0, 180));
        painter.setPen(Qt::white);
        painter.drawText(box.adjusted(pad * 2, 0, -pad * 2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(notice_, Qt::ElideMiddle, box.width() - pad * 4));
    }
    for (const Overlay& overlay : overlays_) {
        painter.save();
        overlay(painter, target);
        painter.restore();
    }
    if (helpVisible_) paintHelp(painter);
}

QFont VideoView::badgeFont() const {
    QFont made = font();
    made.setPixelSize(qBound(14, height() / 28, 40));
    made.setBold(true);
    return made;
}

void VideoView::paintHelp(QPainter& painter) {
    const QList<HelpLine> lines = helpLines();
    QFont font = painter.font();
    font.setPixelSize(qBound(12, height() / 36, 28));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int keysWidth = 0;
    int doesWidth = 0;
    for (const HelpLine& line : lines) {
        keysWidth = qMax(keysWidth, metrics.horizontalAdvance(line.keys));
        doesWidth = qMax(doesWidth, metrics.horizontalAdvance(line.does));
    }
    const int gap = metrics.height();
    QRect box(0, 0, keysWidth + doesWidth + gap * 3,
              metrics.height() * int(lines.size()) + gap * 2);
    box.moveCenter(rect().center());
    painter.fillRect(box, QColor(0, 0, 0, 210));
    painter.setPen(Qt::white);
    int y = box.top() + gap;
    for (const HelpLine& line : lines) {
        painter.drawText(QRect(box.left() + gap, y, keysWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line.keys);
        painter.drawText(QRect(box.left() + gap * 2 + keysWidth, y, doesWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line.does);
        y += metrics.height();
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
