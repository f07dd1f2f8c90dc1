/*
 * Builds and drives the practice view's two-row control bar. The constructor makes every button
 * through button(), which stores each one with its action and every text it may show. It then
 * calls scaleTo, which sets the font from the window size and has fixWidths size each control to
 * its widest stored text, so a later text change never moves anything. showState copies a State
 * into the widgets, touching a text only when it changes. The event filter reports tap presses and
 * handles Escape in the BPM field.
 */
#include "practice/control_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "practice/practice_log_model.h"
#include "practice/tap_tempo.h"
#include "practice/zoom_indicator.h"

namespace stepview::practice {

namespace {

// The states of a switch: a lit lamp or an empty one before its name.
QString lamp(bool on, const QString& name) {
    // A filled circle for on and an empty one for off, then a space and the name: lamp(true,
    // "Loop") gives "● Loop".
    return (on ? QStringLiteral("\u25cf ") : QStringLiteral("\u25cb ")) + name;
}
// Both texts a switch can show, so that fixWidths sizes it to the wider one.
QStringList lamps(const QString& name) {
    return {lamp(true, name), lamp(false, name)};
}

// Zero or less reads "No gap"; gapText(2) gives "Gap 2 s".
QString gapText(int seconds) {
    return seconds > 0 ? QStringLiteral("Gap %1 s").arg(seconds) : QStringLiteral("No gap");
}

// The name of the property in which each button keeps the texts it may show; fixWidths reads it
// back.
const char kTextsProperty[] = "stepviewTexts";

}  // namespace

// Adds 50 ms before dividing, to round to the nearest tenth. For example, 65 349 ms becomes 653
// tenths, giving minutes 653/600 = 1, seconds 65 % 60 = 5 padded to "05", and tenth 3, so
// "1:05.3". Minutes do not wrap, so 61 minutes reads "61:00.0".
QString clockText(qint64 ms) {
    if (ms < 0) return QStringLiteral("-:--.-");
    const qint64 tenths = (ms + 50) / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

// Two decimals, then the multiplication sign: 0.75 gives "0.75×".
QString speedText(double speed) {
    return QString::number(speed, 'f', 2) + QStringLiteral("\u00d7");
}

QString logText(qint64 playedMs, int loops) {
    return QStringLiteral("practised %1 \u00b7 %2 loops").arg(minutesText(playedMs)).arg(loops);
}

ControlBar::ControlBar(QWidget* parent) : QWidget(parent) {
    // Lets the palette's Window colour, set by setFloating, fill the bar.
    setAutoFillBackground(true);
    setFloating(false);
    // A checked button is drawn yellow with black text; this is how showState lights switches that
    // are on and a speed other than 1.00.
    setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: rgb(58, 58, 58); border: 1px solid rgb(95, 95, "
        "95); border-radius: 4px; padding: 0.1em 0.3em; }"
        "QToolButton:hover { border-color: white; }"
        "QToolButton:checked { color: black; background: rgb(250, 205, 40); }"
        "QLabel { color: white; }"
        "QLineEdit { color: white; background: rgb(15, 15, 15); border: 1px solid rgb(95, 95, "
        "95); border-radius: 4px; padding: 0 0.2em; }"
        "QLineEdit:focus { border-color: rgb(240, 170, 0); }"));

    const QString minus = QStringLiteral("\u2212");
    // Both texts are listed so the button is as wide as the wider of "Play" and "Pause".
    playButton_ = button(QStringLiteral("Play / pause (Space)"), Action::PlayPause,
                         {QStringLiteral("Play"), QStringLiteral("Pause")});
    auto* back = button(QStringLiteral("One frame back (,)"), Action::FrameBack,
                        {QStringLiteral("\u25c0|")});
    auto* forward = button(QStringLiteral("One frame forward (.)"), Action::FrameForward,
                           {QStringLiteral("|\u25b6")});
    seekBar_ = new SeekBar(this);
    seekBar_->setToolTip(
        QStringLiteral("Click or drag to seek (\u2190 / \u2192: 1 s, with Shift 5 s); drag A "
                       "or B to move the loop's marks (Home: to A)"));
    time_ = new QLabel(this);
    log_ = new QLabel(this);
    time_->setAlignment(Qt::AlignCenter);
    log_->setAlignment(Qt::AlignCenter);
    zoom_ = new ZoomIndicator(this);
    // Hidden at 1x, it keeps its room: nothing moves when it shows.
    QSizePolicy keep = zoom_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    zoom_->setSizePolicy(keep);

    auto* slower = button(QStringLiteral("Slower ([)"), Action::Slower, {minus});
    // fixWidths measures these two texts to set the width; showState then puts in the actual
    // speed.
    speed_ = button(QStringLiteral("Speed: a click sets 1.00 (Backspace)"), Action::NormalSpeed,
                    {speedText(2.0), speedText(0.25)});
    auto* faster = button(QStringLiteral("Faster (])"), Action::Faster, {QStringLiteral("+")});
    mirror_ = button(QStringLiteral("Mirror left\u2013right on / off (M)"), Action::Mirror,
                     lamps(QStringLiteral("Mirror")));
    auto* markA = button(QStringLiteral("Loop start A at the frame on show (A)"), Action::MarkA,
                         {QStringLiteral("A")});
    auto* markB = button(QStringLiteral("Loop end B at the frame on show (B)"), Action::MarkB,
                         {QStringLiteral("B")});
    loop_ = button(QStringLiteral("Loop A\u2013B on / off (L); Shift+L clears A and B"),
                   Action::Loop, lamps(QStringLiteral("Loop")));
    // All four texts the gap can show, for its fixed width.
    gap_ = button(QStringLiteral("Gap between repeats: none, 1 s, 2 s, 4 s (G)"), Action::Gap,
                  {gapText(0), gapText(1), gapText(2), gapText(4)});
    trainer_ = button(QStringLiteral("Speed trainer: each repeat +0.05, up to 1.00 (R)"),
                      Action::Trainer, lamps(QStringLiteral("Trainer")));
    tap_ = button(QStringLiteral("Tap the tempo (T); Shift+T / Ctrl+T: +1 / \u22121 BPM"),
                  Action::TapTempo, {QStringLiteral("Tap")});
    tempo_ = new QLineEdit(this);
    // Only a click gives the field the keys. The validator admits only whole numbers between
    // TapTempo's lowest and highest BPM.
    tempo_->setFocusPolicy(Qt::ClickFocus);
    tempo_->setValidator(new QIntValidator(int(TapTempo::kMinBpm), int(TapTempo::kMaxBpm), tempo_));
    tempo_->setAlignment(Qt::AlignCenter);
    tempo_->setPlaceholderText(QStringLiteral("\u2013"));
    tempo_->setToolTip(
        QStringLiteral("The tempo in beats a minute: type it and press Enter (Shift+T / Ctrl+T: "
                       "+1 / \u22121)"));
    auto* bpmLabel = new QLabel(QStringLiteral("BPM"), this);
    auto* one = button(QStringLiteral("The count 1 at the frame on show (1); Alt+, / Alt+. move "
                                      "it a frame"),
                       Action::MarkOne, {QStringLiteral("1")});
    counts_ = button(QStringLiteral("Counts on / off (C)"), Action::Counts,
                     lamps(QStringLiteral("Counts")));
    countIn_ = button(QStringLiteral("Count-in \u201cfive, six, seven, eight\u201d on / off (K)"),
                      Action::CountIn, lamps(QStringLiteral("Count-in")));
    fullScreen_ = button(QStringLiteral("Full screen on / off (F, F11)"), Action::FullScreen,
                         {QStringLiteral("Full screen"), QStringLiteral("Window")});
    auto* help = button(QStringLiteral("The keys (?, F1)"), Action::Help, {QStringLiteral("?")});
    addToLibrary_ = button(QStringLiteral("Add this file to the library as a lesson (Ctrl+I)"),
                           Action::AddToLibrary, {QStringLiteral("Add to library")});
    addToLibrary_->setVisible(false);
    // Made directly, not through button(), so it has no action, no clicked connection and no entry
    // in buttons(), and fixWidths leaves its width alone. A click opens its menu at once.
    camera_ = new QToolButton(this);
    camera_->setText(QStringLiteral("Camera \u25be"));
    camera_->setToolTip(
        QStringLiteral("The camera: which, its size and its delay (Ctrl+K: on / off; D: delay; "
                       "P: freeze; Ctrl+R: record a take)"));
    camera_->setFocusPolicy(Qt::NoFocus);
    camera_->setPopupMode(QToolButton::InstantPopup);

    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    column->addLayout(top);
    column->addLayout(bottom);
    for (QWidget* w : std::initializer_list<QWidget*>{playButton_, back, forward})
        top->addWidget(w);
    top->addWidget(seekBar_, 1);
    top->addWidget(time_);
    top->addWidget(log_);
    top->addWidget(zoom_);
    top->addWidget(addToLibrary_);
    top->addWidget(fullScreen_);
    top->addWidget(help);
    // Before every group except the first, this adds a fixed spacer and records it in groupGaps_,
    // so scaleTo can set each gap to the text size.
    const auto group = [this, bottom](std::initializer_list<QWidget*> widgets) {
        if (bottom->count() > 0) {
            groupGaps_ << new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            bottom->addSpacerItem(groupGaps_.last());
        }
        for (QWidget* w : widgets) bottom->addWidget(w);
    };
    group({slower, speed_, faster});
    group({mirror_, markA, markB, loop_, gap_, trainer_});
    group({tap_, tempo_, bpmLabel, one, counts_, countIn_});
    group({camera_});
    // The stretch keeps the groups packed to the left.
    bottom->addStretch(1);

    // The tap counts when the button goes down, at the time the press was made.
    tap_->installEventFilter(this);
    // The seek bar's requests pass on unchanged.
    connect(seekBar_, &SeekBar::seekRequested, this, &ControlBar::seekRequested);
    connect(seekBar_, &SeekBar::markMoved, this, &ControlBar::markMoved);
    connect(tempo_, &QLineEdit::returnPressed, this, &ControlBar::tempoEntered);
    // Watched to catch Escape while a tempo is typed.
    tempo_->installEventFilter(this);
    // A first scale for 1024×768: min(768/34 = 22, 1024/60 = 17) gives 17-pixel text until the
    // view passes its real size.
    scaleTo(QSize(1024, 768));
}

// Shows the first text at once and keeps the whole list for fixWidths. NoFocus leaves the keys
// with the view.
QToolButton* ControlBar::button(const QString& tip, Action action, QStringList texts) {
    auto* made = new QToolButton(this);
    made->setText(texts.value(0));
    made->setToolTip(tip);
    made->setFocusPolicy(Qt::NoFocus);
    made->setProperty(kTextsProperty, texts);
    buttons_ << Button{made, action};
    // The tap gets no clicked connection; it is reported from the press in eventFilter, not on
    // release.
    if (action == Action::TapTempo) return made;
    if (action == Action::FrameBack || action == Action::FrameForward) {
        // Held down, the steps repeat.
        made->setAutoRepeat(true);
    }
    // Every other button asks for its action when clicked.
    connect(made, &QToolButton::clicked, this, [this, action] { emit actionRequested(action); });
    return made;
}

// showState runs for each state shown; this changes a text only when it differs.
void ControlBar::setText(QToolButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

void ControlBar::showAddToLibrary(bool shown) {
    addToLibrary_->setVisible(shown);
}

bool ControlBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tap_ && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // Only a left press counts, stamped with the event's timestamp. The event is not consumed,
        // so the button still goes down.
        if (press->button() == Qt::LeftButton) emit tapped(qint64(press->timestamp()));
    } else if (watched == tempo_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Typing given up: the tempo as it was (at the next state shown), the keys back to
        // the view.
        tempo_->clearFocus();
        if (window()) window()->setFocus();
        // Consumed, so the field never sees the Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ControlBar::tempoEntered() {
    // toInt gives 0 for text that is not a number, so nothing is emitted for it. Focus goes back
    // to the window either way.
    const int bpm = tempo_->text().toInt();
    tempo_->clearFocus();
    if (window()) window()->setFocus();
    if (bpm > 0) emit tempoTyped(bpm);
}

void ControlBar::setFloating(bool floating) {
    floating_ = floating;
    QPalette colours = palette();
    // Floating uses alpha 200, so the picture shows through; docked uses opaque dark grey.
    colours.setColor(QPalette::Window, floating ? QColor(20, 20, 20, 200) : QColor(30, 30, 30));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}

int ControlBar::textPixelSize() const {
    // A pixel size is set from the constructor on, by scaleTo.
    return font().pixelSize();
}

int ControlBar::scaleTo(QSize window) {
    // For the same window size, the cached layout stands and only the height is returned.
    if (window == scaledFor_) return sizeHint().height();
    scaledFor_ = window;
    // A thirty-fourth of the height reads from two or three metres on a screen of that size;
    // the width may ask for less, so that both rows fit.
    int pixels = std::max(11, std::min(window.height() / 34, window.width() / 60));
    const auto apply = [this](int size) {
        QFont scaled = font();
        scaled.setPixelSize(size);
        setFont(scaled);
        // Widgets the style sheet styles do not take their parent's font: each is given it.
        for (QWidget* child : findChildren<QWidget*>()) child->setFont(scaled);
        // Padding is a quarter of the text size, at least 2: at 31 pixels it is 7, with side
        // margins of 14.
        const int pad = std::max(2, size / 4);
        layout()->setContentsMargins(pad * 2, pad, pad * 2, pad);
        layout()->setSpacing(pad);
        // The layout's items 0 and 1 are the top and bottom rows, in the order the constructor
        // added them.
        for (QLayout* row : {layout()->itemAt(0)->layout(), layout()->itemAt(1)->layout()})
            row->setSpacing(pad);
        // Each gap between groups is one text size wide.
        for (QSpacerItem* gap : std::as_const(groupGaps_))
            gap->changeSize(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        // The layout is invalidated before fixWidths and activated after it, so minimumSizeHint in
        // the loop below reflects the new font and widths.
        layout()->invalidate();
        fixWidths();
        layout()->activate();
    };
    // For 1920×1080, min(31, 32) gives 31 pixels; for 800×600, min(17, 13) gives 13.
    apply(pixels);
    while (pixels > 11 && minimumSizeHint().width() > window.width()) apply(--pixels);
    return sizeHint().height();
}

// Each control as wide as its widest text, so that nothing moves when a text changes.
void ControlBar::fixWidths() {
    // Puts in each stored text, measures the size hint, then restores the current text. A button
    // with a single text is fixed to that text's width.
    for (const Button& b : std::as_const(buttons_)) {
        const QStringList texts = b.button->property(kTextsProperty).toStringList();
        const QString now = b.button->text();
        int widest = 0;
        for (const QString& text : texts) {
            b.button->setText(text);
            widest = std::max(widest, b.button->sizeHint().width());
        }
        b.button->setText(now);
        b.button->setFixedWidth(widest);
    }
    const QFontMetrics metrics(font());
    const int pad = metrics.height() / 2;
    // Labels are sized by sample texts: two clocks with two-digit minutes, 99 h 59 min of
    // practice, and four tempo digits. Each gets half a line height of padding.
    time_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("00:00.0 / 00:00.0")) + pad);
    log_->setFixedWidth(metrics.horizontalAdvance(minutesText(99 * 3'600'000 + 59 * 60'000)) + pad);
    tempo_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("0000")) + pad);
    // The magnifier left of "8.0×", as high as the text.
    zoom_->setContentsMargins(metrics.height() * 5 / 4, 0, 0, 0);
    zoom_->setFixedWidth(metrics.height() * 5 / 4 + metrics.horizontalAdvance(zoomText(8.0)) + pad);
    seekBar_->setFixedHeight(seekBar_->sizeHint().height());
}

void ControlBar::showState(const State& s) {
    setText(playButton_, s.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The time on show never reads past the length, whatever a frame's timestamp says.
    const qint64 position = s.duration >= 0 ? qMin(s.position, s.duration) : s.position;
    seekBar_->setDuration(s.duration);
    seekBar_->setPosition(position);
    seekBar_->setMarks(s.a, s.b, s.loopOn);
    seekBar_->setBeats(s.bpm, s.one);
    const QString time = clockText(position) + QStringLiteral(" / ") + clockText(s.duration);
    if (time_->text() != time) time_->setText(time);
    setText(speed_, speedText(s.speed));
    // A speed other than 1.00 is lit, as a switch that is on.
    speed_->setCheckable(true);
    speed_->setChecked(std::abs(s.speed - 1.0) > 1e-9);
    // The checked state and the lamp text always change together.
    const auto toggle = [this](QToolButton* button, bool on, const QString& name) {
        button->setCheckable(true);
        button->setChecked(on);
        setText(button, lamp(on, name));
    };
    toggle(mirror_, s.mirror, QStringLiteral("Mirror"));
    toggle(loop_, s.loopOn, QStringLiteral("Loop"));
    toggle(trainer_, s.trainer, QStringLiteral("Trainer"));
    toggle(counts_, s.counts, QStringLiteral("Counts"));
    toggle(countIn_, s.countIn, QStringLiteral("Count-in"));
    setText(gap_, gapText(s.gapSeconds));
    setText(fullScreen_, s.fullScreen ? QStringLiteral("Window") : QStringLiteral("Full screen"));
    // The field is not overwritten while it is being typed in; after Enter or Escape it loses
    // focus and the next state fills it. 119.6 reads "120"; zero or less leaves it empty, and the
    // placeholder dash shows.
    if (!tempo_->hasFocus()) {
        const QString bpm = s.bpm > 0 ? QString::number(std::lround(s.bpm)) : QString();
        if (tempo_->text() != bpm) tempo_->setText(bpm);
    }
    // The minutes in the bar, the loops too in the tooltip: the seek bar keeps the room.
    const QString minutes = minutesText(s.playedMs);
    if (log_->text() != minutes) log_->setText(minutes);
    const QString log = logText(s.playedMs, s.loops);
    // The tooltip is replaced only when the text changes.
    if (logTip_ != log) {
        logTip_ = log;
        log_->setToolTip(log + QStringLiteral(" (Ctrl+L: the practice log)"));
    }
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
// Returns the whole log text, not the minutes the label shows.
QString ControlBar::logLabelText() const {
    return logTip_;
}

}  // namespace stepview::practice
