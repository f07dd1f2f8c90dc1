#pragma once

#include <QWidget>

// The practice view's seek bar: the length of the lesson, the position (a round handle on
// the track), the beats of the tempo as ticks above it (each "1" taller and brighter), and
// the loop's A and B as handles below it, A's flag to the left of its mark and B's to the
// right, so that neither hides the other nor hides under the play handle. The range between
// them is shaded, brighter with the loop on. A click or a drag on the track seeks; a drag of
// A or B moves that mark.
namespace stepview::practice {

class SeekBar final : public QWidget {
    Q_OBJECT
public:
    explicit SeekBar(QWidget* parent);
    void setDuration(qint64 ms);
    void setPosition(qint64 ms);
    void setMarks(qint64 a, qint64 b, bool loopOn);
    // The beats of a tempo (beats a minute of the lesson) counted from the one at oneMs;
    // bpm 0 or no one: none.
    void setBeats(double bpm, qint64 oneMs);
    // The time at x in the bar's coordinates.
    qint64 timeAt(int x) const;
    // Where time ms is drawn.
    int xOf(qint64 ms) const;
    // The handles of A and B, in the bar's coordinates; empty for a mark not set.
    QRect handleOf(bool b) const;
    // The play handle.
    QRect playHandle() const;
    // The x of each beat tick drawn, and whether it is a one.
    struct Tick {
        int x;
        bool one;
    };
    QList<Tick> ticks() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void seekRequested(qint64 ms);
    // A mark dragged to ms (b: B, else A).
    void markMoved(bool b, qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Seek, A, B };
    QRect track() const;
    void dragTo(int x);

    qint64 duration_ = -1;
    qint64 position_ = 0;
    qint64 a_ = -1;
    qint64 b_ = -1;
    bool loopOn_ = false;
    double bpm_ = 0;
    qint64 one_ = -1;
    Drag drag_ = Drag::None;
};

}  // namespace stepview::practice
