/*
 * Label paints itself: the back colour fill where valid, an optional one-pixel black border, then
 * the caption inset inside the border, wrapped at the label's width when word wrap is on. Each
 * setter stores its value and schedules a repaint. With auto-size on, the label is resized to the
 * caption's single-line size whenever the caption, the placement or the flag changes. A click is a
 * left press followed by a left release inside the label.
 */
#include "ui/label.h"

#include <QMouseEvent>
#include <QPainter>

namespace stepview::ui {

namespace {
constexpr int kBorderWidth = 1;
constexpr int kTextInset = 2;
}  // namespace

Label::Label(QWidget* parent, TwipsRect geometry) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Lets an invalid back colour leave what lies beneath showing, so the label can serve as a
    // click area over a picture.
    setAttribute(Qt::WA_TranslucentBackground);
    setPlacement(geometry);
}

void Label::setPlacement(TwipsRect geometry) {
    setGeometry(toPixels(geometry));
    // With auto-size on, the size given is replaced by the caption's and only the position is
    // kept.
    if (autoSize_) fitToCaption();
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    if (autoSize_) fitToCaption();
    update();
}

void Label::setBackColor(const QColor& color) {
    back_ = color;
    update();
}

void Label::setForeColor(const QColor& color) {
    fore_ = color;
    update();
}

void Label::setBorder(bool single) {
    border_ = single;
    update();
}

void Label::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    update();
}

void Label::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_) fitToCaption();
}

void Label::fitToCaption() {
    // Example: with a border, a 40×14 pixel caption gives a frame of 1 + 2 = 3 on each side, so
    // the label becomes 46×20.
    const int frame = (border_ ? kBorderWidth : 0) + kTextInset;
    const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
    resize(text.width() + 2 * frame, text.height() + 2 * frame);
}

int Label::captionX(qsizetype position) const {
    return (border_ ? kBorderWidth : 0) + kTextInset +
           fontMetrics().horizontalAdvance(caption_.left(position));
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    if (back_.isValid()) painter.fillRect(area, back_);
    if (border_) {
        painter.setPen(QPen(Qt::black, kBorderWidth));
        // A one-pixel pen on the full rect would draw its right and bottom edges outside the
        // widget; shrinking by one keeps them inside. The text area then shrinks to lie within the
        // border.
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    }
    if (caption_.isEmpty()) return;
    painter.setPen(fore_);
    painter.setFont(font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wordWrap_ ? Qt::TextWordWrap : 0);
    // The top inset is half the side inset (1 pixel) and there is none at the bottom.
    painter.drawText(area.adjusted(kTextInset, kTextInset / 2, -kTextInset, 0), flags, caption_);
}

void Label::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label, or a press with another button first, is no click; pressed_ is
    // cleared either way.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

}  // namespace stepview::ui
