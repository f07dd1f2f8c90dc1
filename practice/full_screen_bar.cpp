/*
 * Watches every event in the application through one filter. Mouse moves in the window show the
 * bar and pointer and restart the idle timer. State changes of the window make the layout's bar
 * float in full screen and emit changed. When the timer fires in full screen, the bar and pointer
 * hide until the next move.
 */
#include "practice/full_screen_bar.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "practice/picture_bar_layout.h"

namespace stepview::practice {

FullScreenBar::FullScreenBar(QWidget& window, QWidget& picture, QWidget& bar,
                             PictureBarLayout& layout)
    : QObject(&window), window_(window), picture_(picture), bar_(bar), layout_(layout) {
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(kIdleMs);
    connect(&idleTimer_, &QTimer::timeout, this, &FullScreenBar::hideWhenIdle);
    // The filter sits on qApp because mouse moves go to whichever child widget is under the
    // pointer; the destructor removes it.
    qApp->installEventFilter(this);
}

FullScreenBar::~FullScreenBar() {
    qApp->removeEventFilter(this);
}

void FullScreenBar::toggle() {
    // XOR flips only full screen, keeping other state bits such as maximized.
    window_.setWindowState(window_.windowState() ^ Qt::WindowFullScreen);
}

bool FullScreenBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
        pointerMoved();
    } else if (watched == &window_ && event->type() == QEvent::WindowStateChange) {
        const bool full = window_.isFullScreen();
        layout_.setFloating(full);
        if (full) {
            idleTimer_.start();
        } else {
            // Leaving full screen stops the timer and calls pointerMoved, bringing back a hidden
            // bar and a blank pointer.
            idleTimer_.stop();
            pointerMoved();
        }
        emit changed();
    }
    // Returns false so every event still reaches its target.
    return false;
}

void FullScreenBar::hideWhenIdle() {
    if (!window_.isFullScreen()) return;
    // The picture lies under the whole window: hiding the bar leaves its size alone.
    bar_.hide();
    window_.setCursor(Qt::BlankCursor);
    picture_.setCursor(Qt::BlankCursor);
}

void FullScreenBar::pointerMoved() {
    if (bar_.isHidden()) bar_.show();
    window_.unsetCursor();
    picture_.unsetCursor();
    if (window_.isFullScreen()) idleTimer_.start();
}

}  // namespace stepview::practice
