#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>

// Drawing pieces shared by all pictures: the palette, the fonts, the blue ground, cards
// with soft shadows, the footprint and the vendor's logo.
namespace stepview::assets::kit {

namespace colour {
inline const QColor kNavy{0x0A, 0x1F, 0x52};   // top of the ground, dark text
inline const QColor kRoyal{0x1A, 0x4A, 0x9E};  // lower ground, button squares
inline const QColor kSky{0x9C, 0xC2, 0xFF};    // light accents on the ground
inline const QColor kGold{0xFF, 0xD2, 0x3F};   // product name, logo foot
inline const QColor kCoral{0xFF, 0x5E, 0x45};  // logo foot
inline const QColor kRed{0xD8, 0x1E, 0x1E};    // menu initials
inline const QColor kInk{0x12, 0x1A, 0x2E};    // captions on wood
inline const QColor kGreen{0x00, 0x7A, 0x12};  // captions of active states
inline const QColor kPanelGrey{0xC4, 0xCA, 0xD4};
}  // namespace colour

// "Liberation Sans", falling back on Arial and Helvetica.
QFont font(qreal pixelSize, int weight = QFont::Normal);

// The largest pixel size, at most `maxPixels`, at which `text` fits `width`.
qreal fitWidth(const QString& text, QFont font, qreal width, qreal maxPixels);

// "x,y,w,h", for cache keys.
QString keyOf(QRect r);

// The picture drawn by `draw` on a transparent pixmap of `size`, drawn once per `key`.
QPixmap cached(const QString& key, QSize size, const std::function<void(QPainter&)>& draw);

// The blue ground: dark navy at the top, royal blue from `plainFrom` (a fraction of the
// height) down, a soft spotlight at the top centre of `client`. With `trail`, a faint
// line of dance steps crosses the lower half.
void paintGround(QPainter& p, QSize size, QSize client, qreal plainFrom, bool trail);

// A rounded card with a soft drop shadow reaching `spread` pixels beyond it (less above).
void paintCard(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill, int spread = 10);

// One shoe print, toe up, filling `box` (about 1 : 2.5); `left` mirrors it.
QPainterPath footprint(const QRectF& box, bool left);

// The mark: a pair of dancing feet on a navy medallion with a gold ring, in `square`.
void paintMark(QPainter& p, const QRectF& square);

// The mark followed by the "Corvanta" wordmark, as large as fits `area`, centred in it.
// Returns the rectangle used.
QRectF paintLogo(QPainter& p, const QRectF& area);

// Text with its capital letters vertically centred on `centreY`, starting at `left`.
void drawCapCentred(QPainter& p, qreal left, qreal centreY, const QString& text);

}  // namespace stepview::assets::kit
