/*
 * A transparent widget over the picture that paints the count and a caption at the picture's
 * top-right corner. Each setter repaints only on a change. paintEvent draws nothing while there is
 * neither a count nor a caption.
 */
#include "practice/counts_overlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace stepview::practice {

CountsOverlay::CountsOverlay(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Only the parent's rect at construction is taken; keeping the geometry in step afterwards is
    // left to the caller.
    if (parent) setGeometry(parent->rect());
}

void CountsOverlay::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    update();
}

void CountsOverlay::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void CountsOverlay::setPictureRect(const QRect& rect) {
    if (rect == pictureRect_) return;
    pictureRect_ = rect;
    update();
}

QRect CountsOverlay::picture() const {
    // An unset rect means the whole widget; a set one is clipped to the widget, so a picture
    // larger than the widget cannot paint outside it.
    return pictureRect_.isValid() ? pictureRect_.intersected(rect()) : rect();
}

void CountsOverlay::paintEvent(QPaintEvent*) {
    if (count_ <= 0 && caption_.isEmpty()) return;
    const QRect area = picture();
    if (area.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The count a fifth of the picture high, white with a dark edge on any picture.
    const int margin = std::max(6, area.height() / 40);
    // Example: a 600-pixel picture gives a 15-pixel margin, a 120-pixel count and a 24-pixel
    // caption; at or under 120 pixels high, the count stays 24.
    const int countHeight = std::max(24, area.height() / 5);
    int top = area.top() + margin;
    const auto drawText = [&](const QString& text, int pixelSize) {
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        // Each line is right-aligned to the margin; top then moves down one line height, so the
        // caption sits under the count.
        const int x = area.right() - margin - metrics.horizontalAdvance(text);
        const int y = top + metrics.ascent();
        QPainterPath path;
        path.addText(QPointF(x, y), font, text);
        // The dark stroke goes down first and the white fill over it, leaving an outline only
        // outside the glyphs.
        painter.strokePath(path, QPen(QColor(0, 0, 0, 200), std::max(2.0, pixelSize / 14.0),
                                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, Qt::white);
        top += metrics.height();
    };
    if (count_ > 0) drawText(QString::number(count_), countHeight);
    if (!caption_.isEmpty()) drawText(caption_, std::max(12, countHeight / 5));
}

}  // namespace stepview::practice
