#include "practice/practice_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/paths.h"
#include "player/video_player.h"
#include "practice/control_bar.h"
#include "practice/video_view.h"
#include "store/library_paths.h"

namespace stepview::practice {

namespace {

constexpr int kSaveEveryMs = 1000;
constexpr int kIdleMs = 2000;
constexpr int kPassingNoticeMs = 8000;

}  // namespace

PracticeWindow::PracticeWindow(QStringList codes, int index,
                               const player::MediaEngineFactory& makeEngine,
                               store::PracticeMemory& memory)
    : QWidget(nullptr, Qt::Window), codes_(std::move(codes)), memory_(memory) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The viewer waits beneath, untouched, until the view closes.
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);

    video_ = new VideoView(this);
    bar_ = new ControlBar(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(video_, 1);
    column->addWidget(bar_);

    connect(video_, &VideoView::clicked, this, [this] { act(Action::PlayPause); });
    connect(video_, &VideoView::doubleClicked, this, [this] { act(Action::FullScreen); });
    connect(video_, &VideoView::wheelSteps, this, [this](int steps) {
        if (!playing()) step(steps);
    });
    connect(video_, &VideoView::zoomChanged, this, [this] {
        scheduleSave();
        refresh();
    });
    connect(bar_, &ControlBar::playPauseClicked, this, [this] { act(Action::PlayPause); });
    connect(bar_, &ControlBar::stepClicked, this, [this](int frames) { step(frames); });
    connect(bar_, &ControlBar::mirrorClicked, this, [this] { act(Action::Mirror); });
    connect(bar_, &ControlBar::loopClicked, this, [this] { act(Action::Loop); });
    connect(bar_, &ControlBar::slowerClicked, this, [this] { act(Action::Slower); });
    connect(bar_, &ControlBar::fasterClicked, this, [this] { act(Action::Faster); });
    connect(bar_, &ControlBar::seekRequested, this, [this](qint64 ms) { seekTo(ms); });

    gapTimer_.setSingleShot(true);
    connect(&gapTimer_, &QTimer::timeout, this, [this] {
        if (engine_) startPlay(loop_.start());
        refresh();
    });
    saveTimer_.setSingleShot(true);
    connect(&saveTimer_, &QTimer::timeout, this, [this] {
        saveNow();
        // While the lesson plays, its position and time played go on changing.
        if (playing()) scheduleSave();
    });
    noticeTimer_.setSingleShot(true);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] { video_->setNotice(lessonNotice_); });
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(kIdleMs);
    connect(&idleTimer_, &QTimer::timeout, this, &PracticeWindow::hideBarWhenIdle);
    qApp->installEventFilter(this);

    try {
        engine_ = makeEngine();
    } catch (const player::PlayerError& failure) {
        engineFailure_ = QString::fromStdString(failure.what());
    }
    if (engine_) {
        engine_->setCallbacks({
            .changed = [this] { onChanged(); },
            .failed =
                [this] {
                    lessonNotice_ =
                        QStringLiteral("Cannot play %1: %2").arg(code(), engine_->errorString());
                    showNotice(lessonNotice_, false);
                },
            .frame = [this](const QImage& frame) { onFrame(frame); },
            .ended = [this] { onEnded(); },
        });
        counts_ = std::make_unique<PracticeCounts>(*engine_);
        connect(counts_.get(), &PracticeCounts::settingsChanged, this, [this] {
            scheduleSave();
            video_->update();
        });
        video_->addOverlay([this](QPainter& painter, const QRect& frameRect) {
            if (counts_) counts_->paint(painter, frameRect);
        });
    }

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) setGeometry(openingGeometry(screen->availableGeometry()));
    openLesson(qBound(0, index, int(codes_.size()) - 1));
    if (const QString notice = memory_.takeNotice(); !notice.isEmpty()) showNotice(notice, true);
}

PracticeWindow::~PracticeWindow() {
    qApp->removeEventFilter(this);
    counts_.reset();
    if (engine_) {
        engine_->setCallbacks({});
        engine_->stop();
    }
}

QRect PracticeWindow::openingGeometry(const QRect& available) {
    QRect place(QPoint(), available.size() * 0.8);
    place.moveCenter(available.center());
    return place;
}

// --- Lessons ---

void PracticeWindow::openLesson(int index) {
    if (index < 0 || index >= codes_.size()) return;
    leaveLesson();
    index_ = index;
    setWindowTitle(code() + QStringLiteral(" \u2013 Practice \u2013 StepView"));

    const store::LessonPractice remembered = memory_.lesson(code());
    loop_ = PracticeLoop();
    loop_.setSpeed(remembered.speed);
    if (remembered.a >= 0) loop_.setA(remembered.a);
    if (remembered.b >= 0) loop_.setB(remembered.b);
    loop_.setLoopOn(remembered.loop);
    loop_.setGapSeconds(remembered.gapSeconds);
    loop_.setTrainerOn(remembered.trainer);
    loop_.setRepeatsCompleted(remembered.loops);
    mirror_ = remembered.mirror;
    if (counts_)
        counts_->setSettings(
            {remembered.bpm, remembered.one, remembered.counts, remembered.countIn});
    playedMs_ = remembered.playedMs;
    ended_ = false;
    lastShown_ = remembered.position;
    lessonNotice_.clear();
    video_->setMirrored(mirror_);
    video_->setZoom(remembered.zoom, QPointF(remembered.zoomX, remembered.zoomY));
    video_->showFrame(QImage(), QSize());
    video_->setNotice(QString());

    if (!engine_) {
        lessonNotice_ = QStringLiteral("Cannot play %1: %2").arg(code(), engineFailure_);
    } else {
        const QString video = store::mediaPath(code(), QStringLiteral(".mpg"));
        const QString path = video.isEmpty() ? QString() : platform::findPath(video);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            engine_->setSource(QUrl());
            lessonNotice_ = QStringLiteral("Cannot play %1: file not found (%2)")
                                .arg(code(), QDir::toNativeSeparators(path));
        } else {
            engine_->setSource(QUrl::fromLocalFile(path));
            engine_->setRate(loop_.speed());
            qint64 start = remembered.position;
            // Left outside its loop, a lesson with the loop on starts at the loop.
            if (loop_.loopOn() && (start < loop_.start() || loop_.pastEnd(start)))
                start = loop_.start();
            if (start > 0) engine_->seek(start);
            startPlay(start);
        }
    }
    if (!lessonNotice_.isEmpty()) showNotice(lessonNotice_, false);
    refresh();
}

// The lesson on show is remembered and written, and its play ends.
void PracticeWindow::leaveLesson() {
    if (index_ < 0) return;
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    saveNow();
    if (engine_) engine_->stop();
    playClock_.invalidate();
}

store::LessonPractice PracticeWindow::practiceNow() const {
    store::LessonPractice p;
    p.speed = loop_.speed();
    p.mirror = mirror_;
    p.a = loop_.a();
    p.b = loop_.b();
    p.loop = loop_.loopOn();
    p.gapSeconds = loop_.gapSeconds();
    p.trainer = loop_.trainerOn();
    p.position = qMax<qint64>(0, lastShown_);
    p.playedMs = playedMsNow();
    p.loops = loop_.repeatsCompleted();
    p.zoom = video_->zoom().factor();
    p.zoomX = video_->zoom().centre().x();
    p.zoomY = video_->zoom().centre().y();
    if (counts_) {
        const BeatSettings beats = counts_->settings();
        p.bpm = beats.bpm;
        p.one = beats.one;
        p.counts = beats.counts;
        p.countIn = beats.countIn;
    }
    return p;
}

void PracticeWindow::scheduleSave() {
    if (!saveTimer_.isActive()) saveTimer_.start(kSaveEveryMs);
}

void PracticeWindow::saveNow() {
    if (index_ < 0 || !memory_.writable()) return;
    memory_.remember(code(), practiceNow());
    memory_.save();
    // Another program holds the library: tried again shortly, never waited for.
    if (memory_.waiting()) scheduleSave();
    if (const QString notice = memory_.takeNotice(); !notice.isEmpty()) showNotice(notice, true);
}

// --- What the media layer tells ---

void PracticeWindow::onFrame(const QImage& frame) {
    if (!engine_) return;
    if (frame.isNull()) {
        video_->showFrame(QImage(), QSize());
        return;
    }
    const qint64 time = shownTime();
    // Nothing past the loop's end shows: the loop starts again instead.
    if (playing() && loop_.pastEnd(time)) {
        repeatLoop();
        return;
    }
    lastShown_ = time;
    video_->showFrame(frame, engine_->displaySize());
    refresh();
}

void PracticeWindow::onChanged() {
    if (!engine_) return;
    // The time played is counted while the lesson plays.
    if (playing() && !playClock_.isValid()) {
        playClock_.start();
        scheduleSave();
    } else if (!playing() && playClock_.isValid()) {
        playedMs_ += playClock_.elapsed();
        playClock_.invalidate();
    }
    if (playing()) ended_ = false;
    refresh();
}

void PracticeWindow::onEnded() {
    if (loop_.loopOn()) {
        repeatLoop();
        return;
    }
    ended_ = true;
    refresh();
}

// One repeat of the loop done: counted (the trainer may raise the speed), then the loop's
// start shows and, after the gap, plays.
void PracticeWindow::repeatLoop() {
    if (loop_.completeRepeat(engine_->duration(), engine_->frameDuration()))
        engine_->setRate(loop_.speed());
    ended_ = false;
    if (loop_.gapSeconds() > 0) {
        engine_->pause();
        engine_->seek(loop_.start());
        gapTimer_.start(loop_.gapSeconds() * 1000);
    } else {
        engine_->seek(loop_.start());
        startPlay(loop_.start());
    }
    scheduleSave();
    refresh();
}

// --- Actions ---

bool PracticeWindow::playing() const {
    return engine_ && engine_->state() == player::MediaEngine::State::Playing;
}

qint64 PracticeWindow::shownTime() const {
    const qint64 frame = engine_ ? engine_->frameTime() : -1;
    return frame >= 0 ? frame : (engine_ ? engine_->position() : 0);
}

qint64 PracticeWindow::playedMsNow() const {
    return playedMs_ + (playClock_.isValid() ? playClock_.elapsed() : 0);
}

void PracticeWindow::playPause() {
    if (!engine_ || engine_->source().isEmpty()) return;
    // Waiting out the gap counts as playing: the repeat is held at the loop's start.
    if (gapTimer_.isActive()) {
        gapTimer_.stop();
    } else if (counts_ && counts_->countingIn()) {
        // A count-in is held like the gap: the lesson waits where it would have started.
        counts_->cancelCountIn();
    } else if (playing()) {
        engine_->pause();
    } else {
        qint64 from = shownTime();
        if (ended_) {
            from = loop_.loopOn() ? loop_.start() : 0;
            engine_->seek(from);
        }
        ended_ = false;
        startPlay(from);
    }
    refresh();
}

void PracticeWindow::startPlay(qint64 fromMs) {
    const qint64 end = loop_.loopOn() && loop_.b() >= 0 ? loop_.b() : engine_->duration();
    if (counts_ && counts_->countIn(fromMs, end, [this] {
            engine_->play();
            refresh();
        })) {
        return;
    }
    if (engine_->state() != player::MediaEngine::State::Playing) engine_->play();
}

void PracticeWindow::actOnCounts(PracticeCounts::Key key) {
    if (!counts_) return;
    showNotice(counts_->act(key), true);
    video_->update();
}

void PracticeWindow::seekTo(qint64 ms) {
    if (!engine_ || engine_->source().isEmpty()) return;
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    ended_ = false;
    const qint64 length = engine_->duration();
    engine_->seek(qBound<qint64>(0, ms, length > 0 ? length : ms));
    scheduleSave();
    refresh();
}

void PracticeWindow::step(int frames) {
    if (!engine_ || engine_->source().isEmpty() || frames == 0) return;
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    ended_ = false;
    const int one = frames > 0 ? 1 : -1;
    for (int i = 0; i != frames; i += one) engine_->step(one);
    scheduleSave();
    refresh();
}

void PracticeWindow::changeSpeed(void (PracticeLoop::*change)()) {
    (loop_.*change)();
    if (engine_) engine_->setRate(loop_.speed());
}

void PracticeWindow::act(Action action) {
    switch (action) {
        case Action::PlayPause:
            playPause();
            return;
        case Action::Back1s:
            return seekTo(shownTime() - 1000);
        case Action::Forward1s:
            return seekTo(shownTime() + 1000);
        case Action::Back5s:
            return seekTo(shownTime() - 5000);
        case Action::Forward5s:
            return seekTo(shownTime() + 5000);
        case Action::FrameBack:
            return step(-1);
        case Action::FrameForward:
            return step(1);
        case Action::Slower:
            changeSpeed(&PracticeLoop::slower);
            break;
        case Action::Faster:
            changeSpeed(&PracticeLoop::faster);
            break;
        case Action::NormalSpeed:
            loop_.setSpeed(1.0);
            if (engine_) engine_->setRate(1.0);
            break;
        case Action::Mirror:
            mirror_ = !mirror_;
            video_->setMirrored(mirror_);
            break;
        case Action::MarkA:
            loop_.setA(counts_ ? counts_->snapped(shownTime()) : shownTime());
            break;
        case Action::MarkB:
            loop_.setB(counts_ ? counts_->snapped(shownTime()) : shownTime());
            break;
        case Action::Loop:
            loop_.setLoopOn(!loop_.loopOn());
            if (!loop_.loopOn()) gapTimer_.stop();
            break;
        case Action::ClearMarks:
            loop_.clearMarks();
            break;
        case Action::Gap:
            loop_.nextGap();
            break;
        case Action::Trainer:
            loop_.setTrainerOn(!loop_.trainerOn());
            break;
        case Action::ToLoopStart:
            return seekTo(loop_.start());
        case Action::FullScreen:
            toggleFullScreen();
            return;
        case Action::Help:
            video_->setHelpVisible(true);
            return;
        case Action::PreviousLesson:
            openLesson(index_ - 1);
            return;
        case Action::NextLesson:
            openLesson(index_ + 1);
            return;
        case Action::Leave:
            if (isFullScreen()) {
                toggleFullScreen();
            } else {
                close();
            }
            return;
        case Action::TapTempo:
            actOnCounts(PracticeCounts::Key::Tap);
            return;
        case Action::MarkOne:
            actOnCounts(PracticeCounts::Key::MarkOne);
            return;
        case Action::OneBack:
            actOnCounts(PracticeCounts::Key::OneBack);
            return;
        case Action::OneForward:
            actOnCounts(PracticeCounts::Key::OneForward);
            return;
        case Action::Counts:
            actOnCounts(PracticeCounts::Key::Counts);
            return;
        case Action::CountIn:
            actOnCounts(PracticeCounts::Key::CountIn);
            return;
        case Action::ZoomIn:
        case Action::ZoomOut:
        case Action::WholePicture:
        case Action::Feet:
            video_->zoomByKey(action);
            return;
    }
    scheduleSave();
    refresh();
}

void PracticeWindow::keyPressEvent(QKeyEvent* event) {
    // The keys overlay: any key closes it, and does nothing else.
    if (video_->helpVisible()) {
        video_->setHelpVisible(false);
        return;
    }
    const std::optional<Action> action = actionFor(event->key(), event->modifiers());
    if (!action) {
        QWidget::keyPressEvent(event);
        return;
    }
    act(*action);
}

void PracticeWindow::toggleFullScreen() {
    if (isFullScreen()) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    } else {
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

void PracticeWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The bar and the pointer hide only in full screen.
        if (isFullScreen()) {
            idleTimer_.start();
        } else {
            idleTimer_.stop();
            pointerMoved();
        }
    }
    QWidget::changeEvent(event);
}

void PracticeWindow::hideBarWhenIdle() {
    if (!isFullScreen()) return;
    bar_->hide();
    setCursor(Qt::BlankCursor);
    video_->setCursor(Qt::BlankCursor);
}

void PracticeWindow::pointerMoved() {
    if (bar_->isHidden()) bar_->show();
    unsetCursor();
    video_->unsetCursor();
    if (isFullScreen()) idleTimer_.start();
}

bool PracticeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        pointerMoved();
    return false;
}

void PracticeWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        saveTimer_.stop();
        leaveLesson();
        emit closed();
    }
    event->accept();
}

// --- What shows ---

void PracticeWindow::showNotice(const QString& notice, bool passing) {
    video_->setNotice(notice);
    if (passing) {
        noticeTimer_.start(kPassingNoticeMs);
    } else {
        noticeTimer_.stop();
    }
}

void PracticeWindow::refresh() {
    ControlBar::State s;
    s.playing = playing() || gapTimer_.isActive() || (counts_ && counts_->countingIn());
    s.position = lastShown_;
    s.duration = engine_ ? engine_->duration() : -1;
    s.speed = loop_.speed();
    s.mirror = mirror_;
    s.a = loop_.a();
    s.b = loop_.b();
    s.loopOn = loop_.loopOn();
    s.gapSeconds = loop_.gapSeconds();
    s.trainer = loop_.trainerOn();
    s.playedMs = playedMsNow();
    s.loops = loop_.repeatsCompleted();
    bar_->showState(s);
    bar_->showZoom(video_->zoom().factor());
    QStringList badges;
    if (mirror_) badges << QStringLiteral("Mirrored");
    if (qAbs(loop_.speed() - 1.0) > 1e-9) badges << speedText(loop_.speed());
    video_->setBadges(badges);
}

}  // namespace stepview::practice
