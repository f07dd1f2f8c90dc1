/*
 * Paints the count and caption at the top-right of the picture with any painter. It uses the same
 * sizes and outline as CountsOverlay, but clips to the picture and leaves the painter's state as
 * it found it.
 */
#include "practice/counts_painting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace stepview::practice {

void paintCounts(QPainter& painter, const QRect& picture, int count, const QString& caption) {
    if ((count <= 0 && caption.isEmpty()) || picture.isEmpty()) return;
    // save and restore bracket the clip and render hint; the early return comes before save, so no
    // restore is owed there.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(picture);

    // The count a fifth of the picture high.
    const int margin = std::max(6, picture.height() / 40);
    const int countHeight = std::max(24, picture.height() / 5);
    int top = picture.top() + margin;
    const auto drawLine = [&](const QString& text, int pixelSize) {
        // The painter's font family is kept; only bold and the pixel size change.
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        QPainterPath path;
        path.addText(QPointF(picture.right() - margin - metrics.horizontalAdvance(text),
                             top + metrics.ascent()),
                     font, text);
        painter.strokePath(path, QPen(QColor(0, 0, 0, 200), std::max(2.0, pixelSize / 14.0),
                                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, Qt::white);
        top += metrics.height();
    };
    if (count > 0) drawLine(QString::number(count), countHeight);
    // The caption is a fifth of the count's size, never under 12 pixels: a 24-pixel count gives
    // 12.
    if (!caption.isEmpty()) drawLine(caption, std::max(12, countHeight / 5));
    painter.restore();
}

}  // namespace stepview::practice
