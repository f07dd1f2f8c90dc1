/*
 * Draws the seek bar and turns mouse presses and drags into seek and mark signals. The setters
 * store duration, position, marks and beats, and repaint only when a value changes. paintEvent and
 * the mouse handlers share one geometry, built from track(), xOf() and handleOf(), so a handle is
 * hit where it is drawn. A press picks a drag mode, and each move passes through dragTo() until
 * release. The bar never moves its own marks or position: it emits signals and waits for
 * setPosition or setMarks.
 */
#include "practice/seek_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "practice/beat_grid.h"

namespace stepview::practice {

namespace {

// Beats closer than this many pixels are not drawn one by one: only the ones, or nothing.
constexpr int kMinTickGap = 4;

}  // namespace

SeekBar::SeekBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// The height is 2.2 font lines, enough for the ticks, the track and the handles; a 15 px font
// gives 150×33.
QSize SeekBar::sizeHint() const {
    const int h = fontMetrics().height();
    return {h * 10, h * 22 / 10};
}

QSize SeekBar::minimumSizeHint() const {
    const int h = fontMetrics().height();
    return {h * 4, h * 22 / 10};
}

void SeekBar::setDuration(qint64 ms) {
    // An equal value causes no repaint, so a position set again to the same time costs nothing.
    if (ms == duration_) return;
    duration_ = ms;
    update();
}

void SeekBar::setPosition(qint64 ms) {
    if (ms == position_) return;
    position_ = ms;
    update();
}

void SeekBar::setMarks(qint64 a, qint64 b, bool loopOn) {
    if (a == a_ && b == b_ && loopOn == loopOn_) return;
    a_ = a;
    b_ = b;
    loopOn_ = loopOn;
    update();
}

void SeekBar::setBeats(double bpm, qint64 oneMs) {
    if (bpm == bpm_ && oneMs == one_) return;
    bpm_ = bpm;
    one_ = oneMs;
    update();
}

// The track a little above the middle: the ticks above it, the loop's handles below.
QRect SeekBar::track() const {
    const int h = height();
    // For a 33 px bar, thickness is max(4, 4) = 4 and inset max(6, 8) = 8, so the track's top is
    // 13 - 2 = 11; its width is at least 1, so timeAt never divides by zero.
    const int thickness = std::max(4, h / 8);
    const int inset = std::max(6, h / 4);
    return {inset, h * 2 / 5 - thickness / 2, std::max(1, width() - inset * 2), thickness};
}

qint64 SeekBar::timeAt(int x) const {
    const QRect t = track();
    if (duration_ <= 0 || t.width() <= 0) return 0;
    // x is clamped to the track, so a drag past either end gives 0 or the duration; a track from 8
    // and 200 wide, with x 108 and a duration of 60000, gives 0.5, so 30000.
    const double share = std::clamp(double(x - t.left()) / t.width(), 0.0, 1.0);
    return qint64(std::llround(share * double(duration_)));
}

int SeekBar::xOf(qint64 ms) const {
    const QRect t = track();
    // Without a duration, every time maps to the track's left edge.
    if (duration_ <= 0) return t.left();
    return t.left() + int(std::lround(double(std::clamp<qint64>(ms, 0, duration_)) * t.width() /
                                      double(duration_)));
}

QRect SeekBar::playHandle() const {
    // The radius is at least 5 px, and the odd size 2r+1 centres the circle exactly on the
    // position's x.
    const int r = std::max(5, height() / 6);
    return {xOf(position_) - r, track().center().y() - r, r * 2 + 1, r * 2 + 1};
}

QRect SeekBar::handleOf(bool b) const {
    const qint64 ms = b ? b_ : a_;
    // A negative mark (not set) or an unknown duration gives an empty rect, which both painting
    // and presses skip.
    if (ms < 0 || duration_ <= 0) return {};
    const int top = playHandle().bottom() + 2;
    const int h = std::max(6, height() - top);
    const int w = std::max(h * 3 / 4, 8);
    const int x = xOf(ms);
    // A's flag ends on its mark and reaches left, while B's starts on it and reaches right, so
    // close marks don't overlap.
    return b ? QRect(x, top, w, h) : QRect(x - w + 1, top, w, h);
}

QList<SeekBar::Tick> SeekBar::ticks() const {
    QList<Tick> ticks;
    const BeatGrid grid(bpm_, one_);
    if (!grid.isSet() || duration_ <= 0) return ticks;
    // The pixels per beat; a grid.beatMs() of 500 on a 600 px track over 60000 ms gives 5, at
    // least kMinTickGap, so every beat is drawn.
    const double beatPx = grid.beatMs() * track().width() / double(duration_);
    const bool everyBeat = beatPx >= kMinTickGap;
    // Beats under 4 px apart are thinned to every eighth one, and dropped entirely when even eight
    // beats span under 4 px.
    if (!everyBeat && beatPx * 8 < kMinTickGap) return ticks;
    for (qint64 n = grid.beatIndex(0); grid.pointMs(n) <= duration_; ++n) {
        const qint64 at = grid.pointMs(n);
        // The double modulo makes a negative n give a remainder in 0..7, so ones before the grid's
        // origin are still recognised.
        const bool one = ((n % 8) + 8) % 8 == 0;
        // Beat points before time 0 are skipped, while the loop still counts from the grid's index
        // for 0.
        if (at < 0 || (!everyBeat && !one)) continue;
        ticks << Tick{xOf(at), one};
    }
    return ticks;
}

void SeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect t = track();
    const int h = height();

    // The beats above the track.
    for (const Tick& tick : ticks()) {
        painter.setPen(QPen(tick.one ? QColor(255, 255, 255) : QColor(150, 150, 150),
                            tick.one ? std::max(2, h / 20) : 1));
        // Ones reach from near the top; other ticks start halfway between that and the track.
        const int top = tick.one ? h / 12 : t.top() - (t.top() - h / 12) / 2;
        painter.drawLine(tick.x, top, tick.x, t.top() - 2);
    }

    painter.fillRect(t, QColor(90, 90, 90));
    // The loop's range, shaded whether the loop is on or not.
    if (a_ >= 0 || b_ >= 0) {
        // A missing A shades from the start and a missing B shades to the track's end, so a single
        // mark still shows its range.
        const int from = xOf(a_ >= 0 ? a_ : 0);
        const int to = b_ >= 0 ? xOf(b_) : t.right();
        const int rim = std::max(2, t.height() / 2);  // shows around the part played
        painter.fillRect(QRect(QPoint(from, t.top() - rim), QPoint(to, t.bottom() + rim)),
                         loopOn_ ? QColor(240, 170, 0) : QColor(150, 125, 70));
    }
    // The played part is drawn after the shading, so it covers the track inside the range while
    // the rim still shows above and below it.
    painter.fillRect(QRect(t.topLeft(), QPoint(xOf(position_), t.bottom())),
                     QColor(60, 140, 230, 200));

    painter.setRenderHint(QPainter::Antialiasing);
    // The marks' lines, then the play handle over them, then the marks' handles below.
    for (bool b : {false, true}) {
        const QRect handle = handleOf(b);
        if (handle.isEmpty()) continue;
        const int x = xOf(b ? b_ : a_);
        painter.setPen(QPen(Qt::white, std::max(2, h / 24)));
        painter.drawLine(x, t.top() - 4, x, handle.bottom());
    }
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(playHandle());

    QFont letters = font();
    letters.setBold(true);
    for (bool b : {false, true}) {
        const QRect handle = handleOf(b);
        if (handle.isEmpty()) continue;
        letters.setPixelSize(std::max(8, handle.height() * 4 / 5));
        painter.setFont(letters);
        painter.setPen(Qt::NoPen);
        painter.setBrush(loopOn_ ? QColor(240, 170, 0) : QColor(205, 205, 205));
        painter.drawRoundedRect(handle, 3, 3);
        painter.setPen(Qt::black);
        painter.drawText(handle, Qt::AlignCenter, b ? QStringLiteral("B") : QStringLiteral("A"));
    }
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || duration_ <= 0) return;
    const QPoint at = event->position().toPoint();
    const int slack = std::max(3, height() / 10);
    // B is tested before A, so where the two widened areas overlap, B wins; the slack widens each
    // handle sideways and downward only.
    if (handleOf(true).adjusted(-slack, 0, slack, slack).contains(at)) {
        drag_ = Drag::B;
    } else if (handleOf(false).adjusted(-slack, 0, slack, slack).contains(at)) {
        drag_ = Drag::A;
    } else {
        drag_ = Drag::Seek;
    }
    // A press on a handle moves no mark until the mouse moves; a press elsewhere seeks at once.
    if (drag_ == Drag::Seek) dragTo(at.x());
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ != Drag::None) dragTo(event->position().toPoint().x());
}

void SeekBar::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::None;
}

void SeekBar::dragTo(int x) {
    qint64 ms = timeAt(x);
    switch (drag_) {
        case Drag::None:
            return;
        case Drag::Seek:
            emit seekRequested(ms);
            return;
        case Drag::A:
            // A stays before B, B after A: a drag never clears the other mark.
            if (b_ >= 0) ms = std::min(ms, b_ - 1);
            emit markMoved(false, std::max<qint64>(0, ms));
            return;
        case Drag::B:
            // B is not held at the duration here, because timeAt already clamps it.
            if (a_ >= 0) ms = std::max(ms, a_ + 1);
            emit markMoved(true, ms);
            return;
    }
}

}  // namespace stepview::practice
