#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Fonts and colours as the screens were designed: point sizes at 96 dots per inch.
namespace stepview::ui {

// "Arial", "Arial Narrow" and "MS Sans Serif" at a point size; the size is kept in pixels
// (points * 96 / 72) so that captions wrap the same way whatever the display's DPI.
QFont classicFont(const QString& family, double points, bool bold = false);

// The platform's default label colours (black text on the light grey face colour).
inline const QColor kDefaultFace{0xF0, 0xF0, 0xF0};
inline const QColor kDefaultText{Qt::black};

}  // namespace stepview::ui
