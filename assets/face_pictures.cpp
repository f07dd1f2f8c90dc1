/*
 * Draws the viewer's wooden icon faces, the information screen's round icons and the program
 * mark's icon sets. Each picture goes through cached under a key naming it, so it is painted only
 * once. Faces take their two caption lines and active flag from captionOf. Both icon kinds share
 * paintCaption, which picks one font size for all captions.
 */
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

#include "assets/assets.h"
#include "assets/paint_kit.h"

namespace stepview::assets {

namespace {

using namespace kit;

// The words of a face's two lines; active selects the green ink used for a state that is switched
// on.
struct Caption {
    const char* top;
    const char* bottom;
    bool active;
};

Caption captionOf(Face face) {
    switch (face) {
        case Face::MainMenu:
            return {"Main", "Menu", false};
        case Face::LastLesson:
            return {"Last", "Lesson", false};
        case Face::NextLesson:
            return {"Next", "Lesson", false};
        case Face::PlayVideo:
            return {"Play", "Lesson", false};
        case Face::PauseLesson:
            return {"Pause", "Lesson", false};
        case Face::PauseOff:
            return {"Pause", "Off", true};
        case Face::StopLesson:
            return {"Stop", "Lesson", false};
        case Face::SoundOff:
            return {"Sound", "Off", false};
        case Face::SoundOn:
            return {"Sound", "On", true};
        case Face::RotateOne:
            return {"Rotate", "One", false};
        case Face::ExitRotate:
            return {"Exit", "Rotate", true};
        case Face::RotateAll:
            return {"Rotate", "All", false};
        case Face::SortLesson:
            return {"Sort", "Lesson", false};
        case Face::DeleteLesson:
            return {"Delete", "Lesson", false};
    }
    // Reached only for a value outside the enum, which gives an empty caption.
    return {"", "", false};
}

// Two lines centred on the disc. One size for every face: the widest word of all captions
// fits `width`.
void paintCaption(QPainter& p, QPointF centre, qreal width, const QString& top,
                  const QString& bottom, const QColor& ink, const QColor& halo) {
    // The size is the smallest fitWidth result over the listed words, capped at 13, so every
    // caption gets the same size however short its own words.
    const qreal largest = 13;
    qreal pixels = largest;
    for (const char* word : {"Lesson", "Delete", "Rotate", "Pause", "Sound"}) {
        pixels = std::min(pixels, fitWidth(QString::fromLatin1(word), font(largest, QFont::Bold),
                                           width, largest));
    }
    const QFont f = font(pixels, QFont::Bold);
    p.setFont(f);
    const QFontMetricsF metrics(f);
    // Line centres sit 0.85 cap heights above and below the disc centre.
    const qreal gap = metrics.capHeight() * 0.85;
    const auto line = [&](const QString& text, qreal centreY) {
        const qreal left = centre.x() - metrics.horizontalAdvance(text) / 2;
        // The halo is drawn first, one pixel lower, then the ink over it, which leaves a light
        // shadow under each word.
        p.setPen(halo);
        drawCapCentred(p, left, centreY + 1, text);
        p.setPen(ink);
        drawCapCentred(p, left, centreY, text);
    };
    line(top, centre.y() - gap);
    line(bottom, centre.y() + gap);
}

void paintWoodFace(QPainter& p, const Caption& caption) {
    const qreal s = kFaceSize;
    p.fillRect(QRectF(0, 0, s, s), colour::kRoyal);
    const QPointF c(s / 2, s / 2);
    // With a 59 px side, the centre is at 29.5 and r is 28.5; the maple face below is 25.9.
    const qreal r = s / 2 - 1;

    // Rim: dark turned edge with a soft shadow below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 10, 40, 90));
    p.drawEllipse(c + QPointF(0, 1.2), r, r);
    QLinearGradient rim(0, 0, 0, s);
    rim.setColorAt(0, QColor(0xB0, 0x78, 0x3C));
    rim.setColorAt(1, QColor(0x5A, 0x34, 0x12));
    p.setBrush(rim);
    p.drawEllipse(c, r, r);

    // Face: light maple with a warm centre.
    const qreal face = r - 2.6;
    QRadialGradient wood(c - QPointF(face * 0.35, face * 0.45), face * 1.5);
    wood.setColorAt(0, QColor(0xF7, 0xE0, 0xB4));
    wood.setColorAt(0.55, QColor(0xE4, 0xBB, 0x7C));
    wood.setColorAt(1, QColor(0xC0, 0x88, 0x48));
    p.setBrush(wood);
    p.drawEllipse(c, face, face);

    // Grain: arcs of growth rings around a point off the face.
    p.save();
    QPainterPath disc;
    disc.addEllipse(c, face, face);
    // Clipping to the face disc shows the large ring ellipses only as arcs within it.
    p.setClipPath(disc);
    p.setBrush(Qt::NoBrush);
    // The knot lies far below and to the left, outside the square, so the rings cross the face as
    // gentle curves.
    const QPointF knot(-s * 0.9, s * 1.6);
    for (int i = 0; i < 14; ++i) {
        // Radii grow by 4.2 per ring plus a 0 to 2.2 step from i % 3: ring 0 is 73.75, ring 1 is
        // 79.05. Alpha alternates between 22 and 34, and every fourth ring is 1.1 px wide.
        const qreal ring = s * 1.25 + i * 4.2 + (i % 3) * 1.1;
        p.setPen(QPen(QColor(0x8A, 0x55, 0x20, i % 2 ? 34 : 22), i % 4 == 0 ? 1.1 : 0.7));
        p.drawEllipse(knot, ring, ring * 0.96);
    }
    p.restore();

    // Bevel: light upper edge, shade on the lower edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 248, 230, 150), 1.2));
    // Angles are in sixteenths of a degree: the light arc runs from 40° to 150° over the upper
    // edge, and the shade arc from 220° to 330° under the lower edge.
    p.drawArc(QRectF(c.x() - face + 0.8, c.y() - face + 0.8, 2 * face - 1.6, 2 * face - 1.6),
              40 * 16, 110 * 16);
    p.setPen(QPen(QColor(0x5A, 0x34, 0x12, 110), 1.2));
    p.drawArc(QRectF(c.x() - face + 0.8, c.y() - face + 0.8, 2 * face - 1.6, 2 * face - 1.6),
              220 * 16, 110 * 16);

    // The caption width is the face diameter less 10: 2 × 25.9 − 10 = 41.8 px.
    paintCaption(p, c, face * 2 - 10, QString::fromLatin1(caption.top),
                 QString::fromLatin1(caption.bottom),
                 caption.active ? colour::kGreen : colour::kInk, QColor(255, 245, 220, 120));
}

// The information screen's icons: a glossy blue disc with a gold ring and white words.
void paintRoundIcon(QPainter& p, const QString& top, const QString& bottom) {
    const qreal s = kRoundIconSize;
    const QPointF c(s / 2, s / 2);
    // For a 62 px icon, r is 29.5; the gold ring is the 3 px band between r and inner.
    const qreal r = s / 2 - 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 10, 40, 70));
    p.drawEllipse(c + QPointF(0, 1.3), r, r);

    QLinearGradient gold(0, 0, s, s);
    gold.setColorAt(0, QColor(0xFF, 0xE8, 0x8A));
    gold.setColorAt(0.5, colour::kGold);
    gold.setColorAt(1, QColor(0xC9, 0x88, 0x10));
    p.setBrush(gold);
    p.drawEllipse(c, r, r);

    const qreal inner = r - 3;
    QRadialGradient blue(c - QPointF(0, inner * 0.5), inner * 1.6);
    blue.setColorAt(0, QColor(0x3A, 0x72, 0xD0));
    blue.setColorAt(0.6, colour::kRoyal);
    blue.setColorAt(1, colour::kNavy);
    p.setBrush(blue);
    p.drawEllipse(c, inner, inner);

    // Gloss on the upper half.
    QLinearGradient gloss(0, c.y() - inner, 0, c.y());
    // The gloss fades from about 35% white at the top of the blue disc to clear at its centre
    // line.
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(c.x() - inner * 0.78, c.y() - inner * 0.95, inner * 1.56, inner * 0.95));

    // The caption width is inner × 2 − 8, so 26.5 × 2 − 8 = 45 px.
    paintCaption(p, c, inner * 2 - 8, top, bottom, Qt::white, QColor(0, 10, 40, 140));
}

}  // namespace

QPixmap buttonFace(Face face) {
    // The key holds the enum's integer value, giving one cached picture per face.
    const Caption caption = captionOf(face);
    return cached(QStringLiteral("stepview/face/%1").arg(int(face)), QSize(kFaceSize, kFaceSize),
                  [&](QPainter& p) { paintWoodFace(p, caption); });
}

QPixmap mainMenuIcon() {
    return cached(
        QStringLiteral("stepview/icon/mainmenu"), QSize(kRoundIconSize, kRoundIconSize),
        [](QPainter& p) { paintRoundIcon(p, QStringLiteral("Main"), QStringLiteral("Menu")); });
}

QPixmap readDocsIcon() {
    return cached(
        QStringLiteral("stepview/icon/readdocs"), QSize(kRoundIconSize, kRoundIconSize),
        [](QPainter& p) { paintRoundIcon(p, QStringLiteral("Read"), QStringLiteral("Docs")); });
}

namespace {

// Each side length gets its own picture, cached under its own key and drawn by paintMark at that
// size. The keys are shared, so applicationIcon reuses windowIcon's five sizes.
QIcon markIcon(std::initializer_list<int> sides) {
    QIcon icon;
    for (const int side : sides) {
        icon.addPixmap(cached(QStringLiteral("stepview/windowicon/%1").arg(side), QSize(side, side),
                              [side](QPainter& p) { paintMark(p, QRectF(0, 0, side, side)); }));
    }
    return icon;
}

}  // namespace

QIcon applicationIcon() {
    return markIcon({16, 24, 32, 48, 64, 128, 256});
}

QIcon windowIcon() {
    return markIcon({16, 24, 32, 48, 64});
}

}  // namespace stepview::assets
