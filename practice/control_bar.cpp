#include "practice/control_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

#include "practice/zoom_indicator.h"

namespace stepview::practice {

QString clockText(qint64 ms) {
    if (ms < 0) return QStringLiteral("-:--.-");
    const qint64 tenths = ms / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

QString speedText(double speed) {
    return QString::number(speed, 'f', 2) + QStringLiteral("\u00d7");
}

QString logText(qint64 playedMs, int loops) {
    return QStringLiteral("practised %1 min \u00b7 %2 loops").arg(playedMs / 60000).arg(loops);
}

// --- SeekBar ---

SeekBar::SeekBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize SeekBar::sizeHint() const {
    return {200, 24};
}

void SeekBar::setDuration(qint64 ms) {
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

QRect SeekBar::track() const {
    return rect().adjusted(6, height() / 2 - 3, -6, -(height() - height() / 2 - 3));
}

qint64 SeekBar::timeAt(int x) const {
    const QRect t = track();
    if (duration_ <= 0 || t.width() <= 0) return 0;
    const double share = qBound(0.0, double(x - t.left()) / t.width(), 1.0);
    return qint64(std::llround(share * double(duration_)));
}

int SeekBar::xOf(qint64 ms) const {
    const QRect t = track();
    if (duration_ <= 0) return t.left();
    return t.left() + int(std::lround(double(qBound<qint64>(0, ms, duration_)) * t.width() /
                                      double(duration_)));
}

void SeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect t = track();
    painter.fillRect(t, QColor(90, 90, 90));
    if (a_ >= 0 || b_ >= 0) {
        const int from = xOf(a_ >= 0 ? a_ : 0);
        const int to = b_ >= 0 ? xOf(b_) : t.right();
        painter.fillRect(QRect(QPoint(from, t.top()), QPoint(to, t.bottom())),
                         loopOn_ ? QColor(230, 160, 0) : QColor(150, 120, 60));
    }
    painter.fillRect(QRect(t.topLeft(), QPoint(xOf(position_), t.bottom())),
                     QColor(60, 140, 230, 200));
    painter.setPen(Qt::white);
    const auto mark = [&](qint64 ms, const QString& letter) {
        if (ms < 0) return;
        const int x = xOf(ms);
        painter.drawLine(x, 0, x, height());
        painter.drawText(QRect(x + 2, 0, 12, height() / 2), Qt::AlignLeft | Qt::AlignTop, letter);
    };
    mark(a_, QStringLiteral("A"));
    mark(b_, QStringLiteral("B"));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(xOf(position_), height() / 2), 5, 5);
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || duration_ <= 0) return;
    dragging_ = true;
    emit seekRequested(timeAt(event->position().toPoint().x()));
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) emit seekRequested(timeAt(event->position().toPoint().x()));
}

void SeekBar::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

// --- ControlBar ---

ControlBar::ControlBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(30, 30, 30));
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::ButtonText, Qt::white);
    colours.setColor(QPalette::Button, QColor(55, 55, 55));
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    playButton_ = button(QStringLiteral("Play"), QStringLiteral("Play / pause (Space)"));
    auto* back = button(QStringLiteral("\u25c0|"), QStringLiteral("One frame back (,)"));
    auto* forward = button(QStringLiteral("|\u25b6"), QStringLiteral("One frame forward (.)"));
    seekBar_ = new SeekBar(this);
    time_ = new QLabel(this);
    auto* slower = button(QStringLiteral("\u2212"), QStringLiteral("Slower ([)"));
    speed_ = new QLabel(this);
    auto* faster = button(QStringLiteral("+"), QStringLiteral("Faster (])"));
    mirrorButton_ = button(QStringLiteral("Mirror"), QStringLiteral("Mirror left\u2013right (M)"));
    loopButton_ = button(QStringLiteral("Loop"), QStringLiteral("Loop A\u2013B (L)"));
    log_ = new QLabel(this);
    for (QWidget* w : {static_cast<QWidget*>(playButton_), static_cast<QWidget*>(back),
                       static_cast<QWidget*>(forward)})
        row->addWidget(w);
    row->addWidget(seekBar_, 1);
    row->addWidget(time_);
    row->addSpacing(8);
    row->addWidget(slower);
    row->addWidget(speed_);
    row->addWidget(faster);
    row->addWidget(mirrorButton_);
    row->addWidget(loopButton_);
    row->addSpacing(8);
    row->addWidget(log_);
    zoom_ = new ZoomIndicator(this);
    row->addWidget(zoom_);

    connect(playButton_, &QToolButton::clicked, this, &ControlBar::playPauseClicked);
    connect(back, &QToolButton::clicked, this, [this] { emit stepClicked(-1); });
    connect(forward, &QToolButton::clicked, this, [this] { emit stepClicked(1); });
    connect(slower, &QToolButton::clicked, this, &ControlBar::slowerClicked);
    connect(faster, &QToolButton::clicked, this, &ControlBar::fasterClicked);
    connect(mirrorButton_, &QToolButton::clicked, this, &ControlBar::mirrorClicked);
    connect(loopButton_, &QToolButton::clicked, this, &ControlBar::loopClicked);
    connect(seekBar_, &SeekBar::seekRequested, this, &ControlBar::seekRequested);
}

QToolButton* ControlBar::button(const QString& text, const QString& tip) {
    auto* made = new QToolButton(this);
    made->setText(text);
    made->setToolTip(tip);
    made->setFocusPolicy(Qt::NoFocus);
    made->setAutoRaise(true);
    return made;
}

void ControlBar::showState(const State& s) {
    playButton_->setText(s.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The time on show never reads past the length, whatever a frame's timestamp says.
    const qint64 position = s.duration >= 0 ? qMin(s.position, s.duration) : s.position;
    seekBar_->setDuration(s.duration);
    seekBar_->setPosition(position);
    seekBar_->setMarks(s.a, s.b, s.loopOn);
    time_->setText(clockText(position) + QStringLiteral(" / ") + clockText(s.duration));
    speed_->setText(speedText(s.speed));
    mirrorButton_->setCheckable(true);
    mirrorButton_->setChecked(s.mirror);
    loopButton_->setCheckable(true);
    loopButton_->setChecked(s.loopOn);
    QString loop = QStringLiteral("Loop");
    if (s.gapSeconds > 0) loop += QStringLiteral(" +%1 s").arg(s.gapSeconds);
    if (s.trainer) loop += QStringLiteral(" \u2197");
    loopButton_->setText(loop);
    log_->setText(logText(s.playedMs, s.loops));
}

void ControlBar::showZoom(double factor) {
    zoom_->showZoom(factor);
}

QString ControlBar::timeText() const {
    return time_->text();
}
QString ControlBar::speedLabelText() const {
    return speed_->text();
}
QString ControlBar::logLabelText() const {
    return log_->text();
}

}  // namespace stepview::practice
