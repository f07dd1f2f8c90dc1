#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "practice/practice_keys.h"
#include "practice/seek_bar.h"

class QLabel;
class QSpacerItem;
class QLineEdit;
class QToolButton;

// The bar below the practice view's picture, in two rows: play / pause, frame steps, the
// seek bar, the time, the minutes practised, full screen and the keys; then speed, mirror, the
// loop's marks, loop, gap and trainer, the tempo (tap and the BPM field), the one, counts
// and count-in. Each button's tooltip names its key. Its text scales with the window so that
// it reads from across the room, and every control keeps its place whatever its state says.
// Its buttons never take the keyboard focus: the keys belong to the view (only the BPM field
// takes it, while a tempo is typed).
namespace stepview::practice {

// "m:ss.s" ("1:05.3"), rounded to the tenth; a negative time reads "-:--.-".
QString clockText(qint64 ms);
// "0.75×"
QString speedText(double speed);
// "practised 42 min · 118 loops"
QString logText(qint64 playedMs, int loops);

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
        double bpm = 0;
        qint64 one = -1;
        bool counts = true;
        bool countIn = false;
        bool fullScreen = false;
    };
    void showState(const State& state);
    // The zoom beside a magnifier, hidden at 1x.
    void showZoom(double factor);
    ZoomIndicator* zoomIndicator() const { return zoom_; }
    // The "Add to library" button, shown for a file from outside the library only.
    void showAddToLibrary(bool shown);
    QToolButton* addToLibraryButton() const { return addToLibrary_; }

    // Scales the text for a window of that size: about a thirty-fourth of its height, less
    // where the bar would not fit its width. Returns the bar's height.
    int scaleTo(QSize window);
    // The text's pixel size now.
    int textPixelSize() const;
    // Floating over the picture (full screen): a see-through background.
    void setFloating(bool floating);

    SeekBar* seekBar() const { return seekBar_; }
    QToolButton* playButton() const { return playButton_; }
    QLineEdit* tempoField() const { return tempo_; }
    // The camera's menu (filled by the camera's side of the view when it opens).
    QToolButton* cameraButton() const { return camera_; }
    // Every button of the bar with the action it stands for (frame steps: FrameBack and
    // FrameForward; the tap: TapTempo).
    struct Button {
        QToolButton* button;
        Action action;
    };
    const QList<Button>& buttons() const { return buttons_; }
    QString timeText() const;
    QString speedLabelText() const;
    // What was practised ("practised 42 min · 118 loops"): the bar shows the minutes, its
    // tooltip the whole.
    QString logLabelText() const;

signals:
    // A button asks for what its key does.
    void actionRequested(Action action);
    void seekRequested(qint64 ms);
    // A loop mark dragged on the seek bar.
    void markMoved(bool b, qint64 ms);
    // The tap button went down at stampMs of the window system's clock.
    void tapped(qint64 stampMs);
    // A tempo typed in the BPM field.
    void tempoTyped(double bpm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* button(const QString& tip, Action action, QStringList texts);
    void setText(QToolButton* button, const QString& text);
    void fixWidths();
    void tempoEntered();

    SeekBar* seekBar_;
    QToolButton* playButton_;
    QToolButton* speed_;
    QToolButton* mirror_;
    QToolButton* loop_;
    QToolButton* gap_;
    QToolButton* trainer_;
    QToolButton* tap_;
    QLineEdit* tempo_;
    QToolButton* counts_;
    QToolButton* countIn_;
    QToolButton* fullScreen_;
    QToolButton* addToLibrary_;
    QToolButton* camera_;
    QLabel* time_;
    QLabel* log_;
    QString logTip_;
    QList<Button> buttons_;
    QList<QSpacerItem*> groupGaps_;  // between the bottom row's groups
    bool floating_ = false;
    QSize scaledFor_;
    ZoomIndicator* zoom_;
};

}  // namespace stepview::practice
