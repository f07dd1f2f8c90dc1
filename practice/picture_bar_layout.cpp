/*
 * Lays out the picture and the bar it is given: the bar along the bottom at the height it asks
 * for, and the picture above it or, floating, under it at full size.
 */
#include "practice/picture_bar_layout.h"

#include "practice/control_bar.h"

namespace stepview::practice {

PictureBarLayout::PictureBarLayout(QWidget* parent, QWidget* picture, ControlBar* bar)
    : QLayout(parent), picture_(picture), bar_(bar) {
    setContentsMargins(0, 0, 0, 0);
    // Both become items of this layout, held in items_ and deleted with it.
    addWidget(picture);
    addWidget(bar);
}

PictureBarLayout::~PictureBarLayout() {
    qDeleteAll(items_);
}

void PictureBarLayout::setFloating(bool floating) {
    if (floating == floating_) return;
    floating_ = floating;
    if (bar_) bar_->setFloating(floating);
    invalidate();
    // Applies the new arrangement at once over the parent's whole rect.
    if (parentWidget()) setGeometry(parentWidget()->rect());
}

void PictureBarLayout::addItem(QLayoutItem* item) {
    items_ << item;
}

int PictureBarLayout::count() const {
    return int(items_.size());
}

QLayoutItem* PictureBarLayout::itemAt(int index) const {
    return items_.value(index);
}

QLayoutItem* PictureBarLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize PictureBarLayout::sizeHint() const {
    return {640, 480};
}

QSize PictureBarLayout::minimumSize() const {
    return {320, 240};
}

void PictureBarLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (!picture_ || !bar_) return;
    // The bar scales to the whole area and gives its height, which both placements need.
    const int barHeight = bar_->scaleTo(rect.size());
    // bottom() is the last row inside, so bottom() + 1 is the edge: top 0, height 600 and a 60 bar
    // start it at 540.
    const QRect barPlace(rect.left(), rect.bottom() + 1 - barHeight, rect.width(), barHeight);
    bar_->setGeometry(barPlace);
    if (floating_) {
        picture_->setGeometry(rect);
        // The picture covers the whole rect, so the bar must be raised to be drawn over it.
        bar_->raise();
    } else {
        picture_->setGeometry(rect.adjusted(0, 0, 0, -barHeight));
    }
}

}  // namespace stepview::practice
