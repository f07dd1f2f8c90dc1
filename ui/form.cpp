#include "ui/form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace stepview::ui {

namespace {
std::function<bool()>& endingProbe() {
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

void Form::setEndingProbe(std::function<bool()> probe) {
    endingProbe() = std::move(probe);
}

Form::Form(const QString& caption, TwipsSize windowSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setFixedSize(toPixels(windowSize));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Every paint covers the whole client area (white, then the background picture): nothing
    // needs filling before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// One axis of framePosition(): where the frame starts, given where it would start centred,
// the client area's offset in it and its length, and the area's start and length.
int placeOnAxis(int centred, int clientOffset, int clientLength, int areaStart, int areaLength) {
    int client = centred + clientOffset;
    if (client + clientLength > areaStart + areaLength)
        client = areaStart + areaLength - clientLength;
    if (client < areaStart) client = areaStart;
    return client - clientOffset;
}

}  // namespace

QPoint Form::framePosition(const QRect& area, const QRect& frame, const QRect& client) {
    const int left = area.left() + (area.width() - frame.width()) / 2;
    const int top = qMax(area.top() + (area.height() - frame.height()) / 2, area.top());
    return {
        placeOnAxis(left, client.left() - frame.left(), client.width(), area.left(), area.width()),
        placeOnAxis(top, client.top() - frame.top(), client.height(), area.top(), area.height())};
}

void Form::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A window's position is its frame's.
        move(framePosition(screen->availableGeometry(), frameGeometry(), geometry()));
    }
}

bool Form::event(QEvent* event) {
    // Only these events tell of the frame; others may end with the form deleted.
    const QEvent::Type type = event->type();
    const bool placement = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
                           type == QEvent::WindowActivate;
    const bool handled = QWidget::event(event);
    if (placement && centred_ && !frameCentred_ && isVisible() &&
        frameGeometry().size() != size()) {
        frameCentred_ = true;
        centreOnScreen();
    }
    return handled;
}

void Form::showForm() {
    if (!loaded_) {
        loaded_ = true;
        onLoad();
        // The load handling may have unloaded the form again (it opened another screen).
        if (!loaded_) return;
    }
    if (endingProbe() && endingProbe()()) return;
    if (!centred_) {
        centred_ = true;
        centreOnScreen();
    }
    show();
    raise();
    activateWindow();
    setFocus();
}

void Form::makeWindowAhead() {
    winId();
}

void Form::hideForm() {
    hide();
}

void Form::unloadForm() {
    if (!loaded_ || unloading_) return;
    unloading_ = true;
    onUnload();
    loaded_ = false;
    unloading_ = false;
    hide();
    emit unloaded();
}

void Form::setBackground(const QPixmap& picture) {
    background_ = picture;
    update();
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An opaque picture as large as the client area leaves no white to show.
    const bool covered =
        !background_.hasAlphaChannel() &&
        QRect(QPoint(), background_.deviceIndependentSize().toSize()).contains(rect());
    if (!covered) painter.fillRect(rect(), Qt::white);
    if (!background_.isNull()) painter.drawPixmap(0, 0, background_);
    if (!painted_) {
        painted_ = true;
        // The timer runs once the whole window has painted and its picture has been sent.
        QTimer::singleShot(0, this, &Form::firstPainted);
    }
}

void Form::focusInEvent(QFocusEvent*) {}
void Form::focusOutEvent(QFocusEvent*) {}

void Form::closeEvent(QCloseEvent* event) {
    event->accept();
    unloadForm();
}

void Form::keyPressEvent(QKeyEvent* event) {
    int charCode = 0;
    if (event->key() == Qt::Key_Escape) {
        charCode = 27;
    } else if (!event->text().isEmpty()) {
        charCode = event->text().at(0).unicode();
    }
    if (charCode == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    onKeyPress(charCode);
}

}  // namespace stepview::ui
