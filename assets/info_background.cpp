#include <QFontMetricsF>
#include <QLinearGradient>

#include "assets/assets.h"
#include "assets/paint_kit.h"

namespace stepview::assets {

namespace {

using namespace kit;

// A light column of salsa steps with their counts, in the free right-hand part of the panel.
void paintStepColumn(QPainter& p, const QRectF& area) {
    const int steps = 6;
    const qreal pitch = area.height() / steps;
    const qreal h = std::min(pitch * 0.78, area.width() * 0.9);
    if (h < 24) return;
    const qreal w = h / 2.5;
    static const char* counts[steps] = {"1", "2", "3", "5", "6", "7"};
    p.save();
    p.setFont(font(h * 0.3, QFont::Bold));
    for (int i = 0; i < steps; ++i) {
        const bool left = i % 2 == 0;
        const QPointF centre(area.center().x() + (left ? -w * 0.7 : w * 0.7),
                             area.top() + pitch * (i + 0.5));
        p.save();
        p.translate(centre);
        p.rotate(left ? -8 : 8);
        p.setPen(Qt::NoPen);
        p.setBrush(left ? QColor(0xE6, 0xEC, 0xF7) : QColor(0xFF, 0xEA, 0xE4));
        p.drawPath(footprint(QRectF(-w / 2, -h / 2, w, h), left));
        p.restore();
        p.setPen(QColor(0xB4, 0xC2, 0xDC));
        const qreal numberX = left ? centre.x() - w * 1.45 : centre.x() + w * 0.95;
        drawCapCentred(p, numberX, centre.y(), QString::fromLatin1(counts[i]));
    }
    p.restore();
}

// A faint turn diagram for the open part of the panel: a dotted circle with the four steps
// of a turn around it and an arrow showing the direction.
void paintTurn(QPainter& p, const QRectF& area) {
    const qreal radius = std::min(area.width(), area.height()) * 0.36;
    if (radius < 30) return;
    const QPointF c = area.center();
    p.save();
    QPen dots(QColor(0xD2, 0xDC, 0xEE), std::max(2.0, radius / 40), Qt::DotLine, Qt::RoundCap);
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 100 * 16, 320 * 16);
    // Arrow head at the end of the arc, pointing along the turn.
    const qreal a = 100 * M_PI / 180;
    const QPointF tip(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
    const qreal head = radius * 0.12;
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-head * 0.2, -head * 0.7));
    arrow.lineTo(tip + QPointF(head * 0.9, 0));
    arrow.lineTo(tip + QPointF(-head * 0.2, head * 0.7));
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD2, 0xDC, 0xEE));
    p.drawPath(arrow);

    // The feet walk clockwise along the circle, the left foot on the outer side.
    const qreal h = radius * 0.46;
    const qreal w = h / 2.5;
    for (int i = 0; i < 4; ++i) {
        const bool left = i % 2 == 0;
        p.save();
        p.translate(c);
        p.rotate(90.0 * i + 30);
        p.translate(0, -radius * (left ? 1.16 : 0.84));
        p.rotate(90);
        p.setBrush(left ? QColor(0xE2, 0xE9, 0xF6) : QColor(0xFF, 0xE6, 0xDE));
        p.drawPath(footprint(QRectF(-w / 2, -h / 2, w, h), left));
        p.restore();
    }
    p.restore();
}

void paintInfo(QPainter& p, QSize size, QSize client, QRect panel, QRect box, bool note) {
    paintGround(p, size, client, 0.6, false);

    const qreal unit = panel.height() / 40.0;  // about 17 px at 1280 x 1024
    paintLogo(p, QRectF(0, panel.top() * 0.16, client.width(), panel.top() * 0.64));

    const qreal radius = unit * 0.9;
    paintCard(p, panel, radius, Qt::white);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(panel, radius, radius);
    p.setClipPath(clip);
    QLinearGradient rule(panel.topLeft(), panel.topRight());
    rule.setColorAt(0, colour::kGold);
    rule.setColorAt(1, colour::kCoral);
    p.fillRect(QRectF(panel.left(), panel.top(), panel.width(), unit * 0.3), rule);
    p.restore();

    // The framed box behind the note and the link buttons.
    const QFont printed = font(std::max(11.0, unit * 0.95), QFont::Bold);
    const qreal noteBand = note ? QFontMetricsF(printed).height() * 1.5 : 0;
    const QRectF frame =
        QRectF(box).adjusted(-unit * 0.8, -unit * 0.7 - noteBand, unit * 0.8, unit * 0.7);
    p.setPen(QPen(colour::kNavy, 1.5));
    QLinearGradient tint(frame.topLeft(), frame.bottomLeft());
    tint.setColorAt(0, QColor(0xEE, 0xF3, 0xFB));
    tint.setColorAt(1, QColor(0xDD, 0xE7, 0xF6));
    p.setBrush(tint);
    p.drawRoundedRect(frame, unit * 0.5, unit * 0.5);
    if (note) {
        const QString words = QStringLiteral("Options below require an internet connection");
        p.setFont(printed);
        p.setPen(colour::kNavy);
        const qreal width = QFontMetricsF(printed).horizontalAdvance(words);
        drawCapCentred(p, frame.center().x() - width / 2,
                       frame.top() + (box.top() - frame.top()) / 2, words);
    }

    // Ornaments: a turn in the open middle of the panel, between the heading and the frame,
    // and a column of steps right of everything else.
    const qreal columnWidth = panel.width() * 0.11;
    paintTurn(p, QRectF(QPointF(box.left(), panel.top() + panel.height() * 0.13),
                        QPointF(box.right(), frame.top() - unit)));
    paintStepColumn(p,
                    QRectF(panel.right() - columnWidth * 1.35, panel.top() + panel.height() * 0.16,
                           columnWidth, panel.height() * 0.74));
}

}  // namespace

QPixmap infoBackground(QSize size, QSize client, QRect panel, QRect box, bool printInternetNote) {
    const QString key = QStringLiteral("stepview/info/%1x%2/%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(keyOf(panel), keyOf(box))
                            .arg(printInternetNote) +
                        u'/' + keyOf(QRect(QPoint(), client));
    return cached(key, size,
                  [&](QPainter& p) { paintInfo(p, size, client, panel, box, printInternetNote); });
}

}  // namespace stepview::assets
