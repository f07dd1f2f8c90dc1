/*
 * A label that shows the zoom factor as text with one decimal. Its left margin leaves room for a
 * magnifier that paintEvent draws over the label's own painting. showZoom sets the text and shows
 * the label only above 1x.
 */
#include "practice/zoom_indicator.h"

#include <QPainter>

namespace stepview::practice {

QString zoomText(double factor) {
    return QString::number(factor, 'f', 1) + QStringLiteral("\u00d7");
}

ZoomIndicator::ZoomIndicator(QWidget* parent) : QLabel(parent) {
    setToolTip(QStringLiteral("Zoom (+ / \u2212; 0: the whole picture)"));
    // Room on the left for the magnifier, as high as the text.
    const int side = fontMetrics().height();
    setContentsMargins(side + side / 4, 0, 0, 0);
    hide();
}

void ZoomIndicator::showZoom(double factor) {
    setText(zoomText(factor));
    // The small tolerance also hides factors that differ from 1 only by rounding.
    setVisible(factor > 1 + 1e-9);
}

void ZoomIndicator::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = fontMetrics().height();
    const qreal top = (height() - side) / 2;
    // With a 16-pixel text height the lens is about 9.9 pixels across and the pen is 16 / 9 = 1.78
    // wide. The handle runs from near the lens edge to the square's far corner.
    const qreal lens = side * 0.62;
    painter.setPen(QPen(palette().color(QPalette::WindowText), qMax(1.5, side / 9)));
    painter.drawEllipse(QRectF(1, top + 1, lens, lens));
    painter.drawLine(QPointF(1 + lens * 0.85, top + 1 + lens * 0.85),
                     QPointF(side - 1, top + side - 1));
}

}  // namespace stepview::practice
