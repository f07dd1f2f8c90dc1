/*
 * Paints the main menu's background: the blue ground with its step trail, a white card behind the
 * three menu lines with bullets, red initials and separators, the logo and product name above the
 * card, and the vendor's host name at the foot. menuBackground keys the picture on every input and
 * passes paintMenu to cached, so each layout is painted once.
 */
#include <QFontMetricsF>
#include <QLinearGradient>

#include "assets/assets.h"
#include "assets/paint_kit.h"
#include "program/vendor_site.h"

namespace stepview::assets {

namespace {

using namespace kit;

// A menu line: its initial in red, the rest in navy.
void paintLine(QPainter& p, QRect area, const QString& text, qreal inset) {
    // Measures with the painter's current font, so the caller must set the menu font first; the
    // rest of the text starts at the initial's advance.
    const QFontMetricsF metrics(p.font());
    const qreal centreY = area.top() + area.height() / 2.0;
    p.setPen(colour::kRed);
    drawCapCentred(p, area.left() + inset, centreY, text.left(1));
    p.setPen(colour::kNavy);
    drawCapCentred(p, area.left() + inset + metrics.horizontalAdvance(text.left(1)), centreY,
                   text.mid(1));
}

// A small coral pointer that marks each line.
void paintBullet(QPainter& p, QPointF centre, qreal height) {
    const qreal h = height / 2;
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-h * 0.55, -h));
    arrow.lineTo(centre + QPointF(h * 0.75, 0));
    arrow.lineTo(centre + QPointF(-h * 0.55, h));
    arrow.closeSubpath();
    p.save();
    p.setPen(QPen(colour::kCoral, height * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour::kCoral);
    p.drawPath(arrow);
    p.restore();
}

// A light pair of steps in the free right-hand part of the box.
void paintBoxOrnament(QPainter& p, const QRectF& area) {
    // The feet keep footprint's 1 : 2.5 shape; below 40 px the ornament is left out, so a narrow
    // free strip stays blank.
    const qreal h = std::min(area.height() * 0.5, area.width() * 0.95);
    if (h < 40) return;
    const qreal w = h / 2.5;
    p.save();
    p.setPen(Qt::NoPen);
    const QPointF c = area.center();
    const auto foot = [&](qreal dx, qreal dy, qreal angle, bool left, QColor colour) {
        p.save();
        p.translate(c + QPointF(dx * w, dy * h));
        p.rotate(angle);
        p.setBrush(colour);
        p.drawPath(footprint(QRectF(-w / 2, -h / 2, w, h), left));
        p.restore();
    };
    foot(-0.62, 0.10, -12, true, QColor(0xE3, 0xEA, 0xF6));
    foot(0.62, -0.10, 14, false, QColor(0xFF, 0xE4, 0xDE));
    p.restore();
}

void paintMenu(QPainter& p, QSize size, QSize client, QRect view, QRect get, QRect quit) {
    paintGround(p, size, client, 0.6, true);

    const QRect lines = view.united(get).united(quit);
    const QList<QPair<QRect, QString>> entries{
        {view, QStringLiteral("View Lessons")},
        {get, QStringLiteral("Get Lessons")},
        {quit, QStringLiteral("Quit")},
    };
    // One size for all three lines: as large as the lowest area allows, and narrow enough
    // that each line stays inside its own area.
    qreal pixels = std::min({view.height(), get.height(), quit.height()}) * 0.56;
    // Example: in the 1024 x 768 layout each line is 49 px high, so pixels starts at 27.44 and
    // inset is about 3.3; inset keeps that value after fitting.
    const qreal inset = pixels * 0.12;
    for (const auto& [area, text] : entries) {
        // pixels only shrinks: each line is fitted into its area less both insets, so the tightest
        // line sets the size for all three.
        pixels = std::min(
            pixels, fitWidth(text, font(pixels, QFont::Bold), area.width() - 2 * inset, pixels));
    }

    const qreal margin = pixels * 0.7;
    const qreal gutter = pixels * 1.35;  // left of the lines, for the bullets
    QRectF box(lines.left() - gutter, lines.top() - margin, 0, lines.height() + 2 * margin);
    // The right edge mirrors the left edge's gap from the client's left, centring the card unless
    // the lines reach further: a left of 258.96 in a 1018-wide client gives 759.04.
    box.setRight(std::max(lines.right() + margin, client.width() - box.left()));
    paintCard(p, box, pixels * 0.35, Qt::white);

    // A gold rule along the top of the box.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, pixels * 0.35, pixels * 0.35);
    p.setClipPath(clip);
    QLinearGradient rule(box.topLeft(), box.topRight());
    rule.setColorAt(0, colour::kGold);
    rule.setColorAt(1, colour::kCoral);
    p.fillRect(QRectF(box.left(), box.top(), box.width(), pixels * 0.16), rule);
    p.restore();

    p.setFont(font(pixels, QFont::Bold));
    for (int i = 0; i < entries.size(); ++i) {
        const auto& [area, text] = entries[i];
        paintBullet(p, QPointF(area.left() - gutter / 2, area.center().y() + 0.5), pixels * 0.42);
        paintLine(p, area, text, inset);
        if (i + 1 < entries.size()) {
            // Halfway between this line's bottom and the next one's top, shifted half a pixel so
            // the one-pixel pen fills a single row; no separator follows the last line.
            const qreal y = (area.bottom() + entries[i + 1].first.top()) / 2.0 + 0.5;
            p.setPen(QPen(QColor(0xDD, 0xE3, 0xEE), 1));
            p.drawLine(QPointF(area.left(), y), QPointF(lines.right(), y));
        }
    }
    paintBoxOrnament(p, QRectF(QPointF(lines.right() + margin * 0.5, box.top() + margin),
                               QPointF(box.right() - margin * 0.5, box.bottom() - margin)));

    // Above the box: the logo, then the product name.
    const qreal above = box.top();
    // above is the height over the card: the logo takes 0.12 to 0.44 of it, and the name, at most
    // 80% of the client wide, centres at 0.70.
    paintLogo(p, QRectF(0, above * 0.12, client.width(), above * 0.32));
    const QString product = QStringLiteral("Corvanta Dezod Glimmet");
    QFont name = font(above * 0.16, QFont::Bold);
    name.setPixelSize(qRound(fitWidth(product, name, client.width() * 0.8, above * 0.16)));
    p.setFont(name);
    const qreal nameWidth = QFontMetricsF(name).horizontalAdvance(product);
    const qreal nameLeft = (client.width() - nameWidth) / 2;
    const qreal nameCentre = above * 0.70;
    p.setPen(QColor(0, 0, 25, 110));
    drawCapCentred(p, nameLeft + 2, nameCentre + 2.5, product);
    p.setPen(colour::kGold);
    drawCapCentred(p, nameLeft, nameCentre, product);

    // The vendor's site at the foot of the window.
    const QFont small = font(std::max(11.0, pixels * 0.42));
    // At least 11 px; its capitals centre 0.9 of the menu size above the client's bottom.
    p.setFont(small);
    const qreal hostWidth = QFontMetricsF(small).horizontalAdvance(kVendorHost);
    p.setPen(colour::kSky);
    drawCapCentred(p, (client.width() - hostWidth) / 2, client.height() - pixels * 0.9,
                   kVendorHost);
}

}  // namespace

QPixmap menuBackground(QSize size, QSize client, QRect viewLine, QRect getLine, QRect quitLine) {
    // Every input that changes the drawing is in the key, so a new layout or client size paints
    // and caches a new picture.
    const QString key = QStringLiteral("stepview/menu/%1x%2/%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(keyOf(viewLine), keyOf(getLine), keyOf(quitLine)) +
                        u'/' + keyOf(QRect(QPoint(), client));
    return cached(key, size,
                  [&](QPainter& p) { paintMenu(p, size, client, viewLine, getLine, quitLine); });
}

}  // namespace stepview::assets
