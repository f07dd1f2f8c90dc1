/*
 * Paints the startup picture on black: a faint blue glow, the mark in the upper part, the wordmark
 * in white and the vendor's host name in gold beneath it. splash caches it under one fixed key at
 * kSplashSize.
 */
#include <QFontMetricsF>
#include <QRadialGradient>

#include "assets/assets.h"
#include "assets/paint_kit.h"
#include "program/vendor_site.h"

namespace stepview::assets {

namespace {

using namespace kit;

void paintSplash(QPainter& p, QSize size) {
    const QRectF all(QPointF(0, 0), size);
    p.fillRect(all, Qt::black);
    const qreal w = size.width();
    const qreal h = size.height();

    // A faint stage light behind the mark.
    QRadialGradient glow(QPointF(w / 2, h * 0.40), h * 0.48);
    glow.setColorAt(0, QColor(0x1A, 0x3A, 0x80, 110));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(all, glow);

    const qreal mark = h * 0.42;
    // The mark is a square 0.42 of the height, spanning 0.12 to 0.54 of it, centred across.
    paintMark(p, QRectF(w / 2 - mark / 2, h * 0.12, mark, mark));

    QFont word = font(h * 0.13, QFont::Bold);
    word.setLetterSpacing(QFont::PercentageSpacing, 103);
    p.setFont(word);
    const QString name = QStringLiteral("Corvanta");
    p.setPen(Qt::white);
    // Texts are centred by measured width; their capitals centre at 0.70 and 0.84 of the height.
    drawCapCentred(p, (w - QFontMetricsF(word).horizontalAdvance(name)) / 2, h * 0.70, name);

    const QFont address = font(h * 0.055);
    p.setFont(address);
    p.setPen(colour::kGold);
    drawCapCentred(p, (w - QFontMetricsF(address).horizontalAdvance(kVendorHost)) / 2, h * 0.84,
                   kVendorHost);
}

}  // namespace

QPixmap splash() {
    return cached(QStringLiteral("stepview/splash"), kSplashSize,
                  [](QPainter& p) { paintSplash(p, kSplashSize); });
}

}  // namespace stepview::assets
