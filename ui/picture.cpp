/*
 * Shows one pixmap stretched over the box, framed by a one-pixel black line when the border is on.
 * The pixmap is set outright or as a shared DecodingPicture. Each setter drops the other source,
 * and picture() resolves a pending one on first use, so painting is what waits for it.
 */
#include "ui/picture.h"

#include <QPainter>

#include "platform/paths.h"

namespace stepview::ui {

Picture::Picture(QWidget* parent, TwipsRect geometry) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPlacement(geometry);
}

void Picture::setPicture(const QPixmap& picture) {
    coming_.reset();
    picture_ = picture;
    update();
}

void Picture::setPicture(std::shared_ptr<DecodingPicture> coming) {
    picture_ = {};
    coming_ = std::move(coming);
    update();
}

// Though const, it swaps the pending picture for its pixmap through the mutable members, then lets
// the shared decoding go.
const QPixmap& Picture::picture() const {
    if (coming_) {
        picture_ = coming_->pixmap();
        coming_.reset();
    }
    return picture_;
}

bool Picture::loadPicture(const QString& windowsPath) {
    QPixmap loaded;
    const bool ok = !windowsPath.isEmpty() && loaded.load(platform::findPath(windowsPath));
    setPicture(loaded);
    return ok;
}

void Picture::clear() {
    setPicture(QPixmap());
}

void Picture::setBorder(bool single) {
    border_ = single;
    update();
}

void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    if (border_) {
        painter.setPen(Qt::black);
        // A 100 x 50 box gets its frame from 0,0 to 99,49, and the picture is drawn at 1,1 at 98 x
        // 48.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    if (const QPixmap& shown = picture(); !shown.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(area, shown);
    }
}

}  // namespace stepview::ui
