#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The bar below the practice view's picture: play / pause, the seek bar with the loop's
// marks, elapsed and total time, speed, mirror, loop, step, and the practice log. Its
// controls never take the keyboard focus: the keys belong to the view.
namespace stepview::practice {

// "m:ss.s" ("1:05.3"); a negative time reads "-:--.-".
QString clockText(qint64 ms);
// "0.75×"
QString speedText(double speed);
// "practised 42 min · 118 loops"
QString logText(qint64 playedMs, int loops);

// The seek bar: the length of the lesson, the position, the loop's A and B marks. A click
// or a drag asks for a seek.
class SeekBar final : public QWidget {
    Q_OBJECT
public:
    explicit SeekBar(QWidget* parent);
    void setDuration(qint64 ms);
    void setPosition(qint64 ms);
    void setMarks(qint64 a, qint64 b, bool loopOn);
    // The time at x in the bar's coordinates.
    qint64 timeAt(int x) const;
    // Where time ms is drawn.
    int xOf(qint64 ms) const;
    QSize sizeHint() const override;

signals:
    void seekRequested(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect track() const;
    qint64 duration_ = -1;
    qint64 position_ = 0;
    qint64 a_ = -1;
    qint64 b_ = -1;
    bool loopOn_ = false;
    bool dragging_ = false;
};

class ZoomIndicator;

class ControlBar final : public QWidget {
    Q_OBJECT
public:
    explicit ControlBar(QWidget* parent);

    struct State {
        bool playing = false;
        qint64 position = 0;
        qint64 duration = -1;
        double speed = 1.0;
        bool mirror = false;
        qint64 a = -1;
        qint64 b = -1;
        bool loopOn = false;
        int gapSeconds = 0;
        bool trainer = false;
        qint64 playedMs = 0;
        int loops = 0;
    };
    void showState(const State& state);
    // The zoom beside a magnifier, hidden at 1x.
    void showZoom(double factor);
    ZoomIndicator* zoomIndicator() const { return zoom_; }

    SeekBar* seekBar() const { return seekBar_; }
    QToolButton* playButton() const { return playButton_; }
    QString timeText() const;
    QString speedLabelText() const;
    QString logLabelText() const;

signals:
    void playPauseClicked();
    void stepClicked(int frames);
    void mirrorClicked();
    void loopClicked();
    void slowerClicked();
    void fasterClicked();
    void seekRequested(qint64 ms);

private:
    QToolButton* button(const QString& text, const QString& tip);
    SeekBar* seekBar_;
    QToolButton* playButton_;
    QToolButton* mirrorButton_;
    QToolButton* loopButton_;
    QLabel* time_;
    QLabel* speed_;
    QLabel* log_;
    ZoomIndicator* zoom_;
};

}  // namespace stepview::practice
