#include <QFontMetricsF>
#include <QLinearGradient>

#include "assets/assets.h"
#include "assets/paint_kit.h"
#include "assets/viewer_panel.h"

namespace stepview::assets {

namespace {

using namespace kit;

// The light grey, slightly raised panel that frames a picture area or the right column. Its
// shadow stays short, so it never reaches the icon row just below.
void paintFrame(QPainter& p, const QRectF& r, qreal border) {
    QLinearGradient grey(r.topLeft(), r.bottomLeft());
    grey.setColorAt(0, QColor(0xDC, 0xE1, 0xE9));
    grey.setColorAt(1, colour::kPanelGrey);
    paintCard(p, r, border, grey, 2);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), border, border);
}

// A white box with the heading "View Lessons", its initial in red.
void paintHeading(QPainter& p, const QRectF& box) {
    paintCard(p, box, box.height() * 0.22, Qt::white);
    const QString text = QStringLiteral("View Lessons");
    const QFont heading = font(box.height() * 0.46, QFont::Bold);
    p.setFont(heading);
    const QFontMetricsF metrics(heading);
    const qreal left = box.center().x() - metrics.horizontalAdvance(text) / 2;
    const qreal centreY = box.center().y();
    p.setPen(colour::kRed);
    drawCapCentred(p, left, centreY, text.left(1));
    p.setPen(colour::kNavy);
    drawCapCentred(p, left + metrics.horizontalAdvance(text.left(1)), centreY, text.mid(1));
    // A short gold-to-coral rule under the words.
    QLinearGradient rule(box.left(), 0, box.right(), 0);
    rule.setColorAt(0, colour::kGold);
    rule.setColorAt(1, colour::kCoral);
    const qreal ruleWidth = metrics.horizontalAdvance(text) * 0.4;
    p.fillRect(QRectF(box.center().x() - ruleWidth / 2, centreY + metrics.capHeight() * 1.0,
                      ruleWidth, std::max(2.0, box.height() * 0.04)),
               rule);
}

qreal panelBorder(const QRect& picture, const QRect& column) {
    return std::max(4.0, std::min(picture.top(), column.top()) / 22.0);
}

// Where the controls come closer to an edge of the window than the border, the panel ends at
// that edge.
QRectF viewerPanel(QSize client, const QRect& around, qreal border) {
    const QRectF panel = QRectF(around).adjusted(-border, -border, border, border);
    return panel.intersected(QRectF(QPointF(), QSizeF(client)));
}

void paintViewer(QPainter& p, QSize size, QSize client, QRect picture, QRect column) {
    const int top = std::min(picture.top(), column.top());
    // Plain blue from the panels down, so the icon row's squares blend into the field.
    paintGround(p, size, client, qreal(top) / size.height(), false);

    const qreal border = panelBorder(picture, column);
    paintFrame(p, viewerPanel(client, picture, border), border);
    paintFrame(p, viewerPanel(client, column, border), border);

    const qreal band = top - border;  // the field above the panels
    paintLogo(p, QRectF(0, band * 0.16, client.width(), band * 0.64));

    const QString text = QStringLiteral("View Lessons");
    const qreal boxHeight = band * 0.46;
    const qreal boxWidth =
        QFontMetricsF(font(boxHeight * 0.46, QFont::Bold)).horizontalAdvance(text) +
        boxHeight * 1.1;
    const qreal boxTop = (band - boxHeight) / 2;
    paintHeading(p, QRectF(picture.left(), boxTop, boxWidth, boxHeight));
    // The right-hand box mirrors the left one about the middle of the window.
    paintHeading(p,
                 QRectF(client.width() - picture.left() - boxWidth, boxTop, boxWidth, boxHeight));
}

}  // namespace

QRectF viewerPanel(QSize client, QRect around, QRect picturePanel, QRect rightColumn) {
    return viewerPanel(client, around, panelBorder(picturePanel, rightColumn));
}

QPixmap viewerBackground(QSize size, QSize client, QRect picturePanel, QRect rightColumn) {
    const QString key = QStringLiteral("stepview/viewer/%1x%2/%3/%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(keyOf(picturePanel), keyOf(rightColumn)) +
                        u'/' + keyOf(QRect(QPoint(), client));
    return cached(key, size,
                  [&](QPainter& p) { paintViewer(p, size, client, picturePanel, rightColumn); });
}

}  // namespace stepview::assets
