#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

namespace stepview::assets {

// The panel viewerBackground() draws behind `around` (picturePanel or rightColumn): a border
// wider on every side, but never past the client area.
QRectF viewerPanel(QSize client, QRect around, QRect picturePanel, QRect rightColumn);

}  // namespace stepview::assets
