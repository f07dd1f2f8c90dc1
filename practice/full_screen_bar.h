#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// The practice view in full screen: the bar floats over the picture, and it and the pointer
// hide after 2 s without a move of the mouse and come back on the next one. Out of full
// screen both stay.
namespace stepview::practice {

class PictureBarLayout;

class FullScreenBar final : public QObject {
    Q_OBJECT

public:
    static constexpr int kIdleMs = 2000;

    // Watches window, whose picture and bar layout lays out.
    FullScreenBar(QWidget& window, QWidget& picture, QWidget& bar, PictureBarLayout& layout);
    ~FullScreenBar() override;

    // Full screen on or off.
    void toggle();

signals:
    // Full screen went on or off.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerMoved();
    void hideWhenIdle();

    QWidget& window_;
    QWidget& picture_;
    QWidget& bar_;
    PictureBarLayout& layout_;
    QTimer idleTimer_;
};

}  // namespace stepview::practice
