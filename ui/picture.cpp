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
    picture_ = picture;
    update();
}

bool Picture::loadPicture(const QString& windowsPath) {
    QPixmap loaded;
    const bool ok = !windowsPath.isEmpty() && loaded.load(platform::findPath(windowsPath));
    setPicture(loaded);
    return ok;
}

void Picture::clear() {
    setPicture({});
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
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(area, picture_);
    }
}

}  // namespace stepview::ui
