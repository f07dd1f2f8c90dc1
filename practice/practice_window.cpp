/*
 * The practice window plays one lesson at a time from codes_ on a media engine. It adds an A-B
 * loop, speed, gap, trainer, counts and count-in, with sections and takes beside it. The engine's
 * callbacks drive the play: onFrame restarts the section or the loop when a frame lies past its
 * end, and onEnded offers the file's end to the sections, then to the loop, and otherwise counts a
 * play-through. Keys, the bar and the picture all go through act(), which offers each action first
 * to the camera, the takes and the sections. openLesson reads each lesson's settings from the
 * practice memory, and saveNow writes them back after a one-second wait or when the lesson is
 * left, with the recorder logging the time played. Without an engine, the window still opens and
 * shows why nothing plays.
 */
#include "practice/practice_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

#include "platform/paths.h"
#include "player/video_player.h"
#include "practice/camera_side.h"
#include "practice/control_bar.h"
#include "practice/full_screen_bar.h"
#include "practice/outside_files.h"
#include "practice/picture_bar_layout.h"
#include "practice/practice_log_view.h"
#include "practice/practice_sections.h"
#include "practice/routine_panel.h"
#include "practice/sections_panel.h"
#include "practice/take_side.h"
#include "practice/video_drop.h"
#include "practice/video_view.h"
#include "store/library_paths.h"

namespace stepview::practice {

namespace {

// scheduleSave() starts the timer only when it is idle, so changes are written at most once a
// second.
constexpr int kSaveEveryMs = 1000;
// What the practice memory says is longer than what a key did: it stays long enough to read.
constexpr int kMemoryNoticeMs = 8000;

}  // namespace

PracticeWindow::PracticeWindow(QStringList codes, int index,
                               const player::MediaEngineFactory& makeEngine,
                               store::PracticeMemory& memory, OutsideFiles* outside)
    : QWidget(nullptr, Qt::Window), codes_(std::move(codes)), outside_(outside), memory_(memory) {
    // A file's key is read when the file is opened.
    if (outside_) codes_ = QStringList(outside_->count());
    // The window deletes itself once closed; closeEvent has saved and emitted closed by then.
    setAttribute(Qt::WA_DeleteOnClose);
    // The viewer waits beneath, untouched, until the view closes.
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);

    // Order matters: takes_ needs video_, camera_ needs takes_ and the bar's camera button, the
    // layout needs the takes' picture and the panels, and fullScreen_ needs the layout.
    video_ = new VideoView(this);
    sectionsPanel_ = new SectionsPanel(this);
    routinePanel_ = new RoutinePanel(this);
    bar_ = new ControlBar(this);
    takes_ = std::make_unique<TakeSide>(*this, *video_, makeEngine);
    connect(takes_.get(), &TakeSide::changed, this, &PracticeWindow::scheduleSave);
    connect(takes_.get(), &TakeSide::clicked, this, [this] { act(Action::PlayPause); });
    camera_ = std::make_unique<CameraSide>(*takes_, *video_, *bar_->cameraButton());
    makeDrops();
    layout_ = new PictureBarLayout(
        this,
        PracticeSections::besidePicture(takes_->picture(), sectionsPanel_, routinePanel_, this),
        bar_);
    fullScreen_ = new FullScreenBar(*this, *takes_->picture(), *bar_, *layout_);
    bar_->showAddToLibrary(outside_ != nullptr);
    connect(fullScreen_, &FullScreenBar::changed, this, &PracticeWindow::refresh);

    connect(video_, &VideoView::clicked, this, [this] { act(Action::PlayPause); });
    connect(video_, &VideoView::doubleClicked, this, [this] { act(Action::FullScreen); });
    connect(video_, &VideoView::wheelSteps, this, [this](int steps) {
        // The wheel steps frames only while the lesson is not playing.
        if (!playing()) step(steps);
    });
    connect(video_, &VideoView::zoomChanged, this, [this] {
        scheduleSave();
        refresh();
    });
    connect(bar_, &ControlBar::actionRequested, this, [this](Action action) { act(action); });
    connect(bar_, &ControlBar::seekRequested, this, [this](qint64 ms) { seekTo(ms); });
    connect(bar_, &ControlBar::markMoved, this, [this](bool b, qint64 ms) {
        // true moves B, false moves A.
        b ? loop_.setB(ms) : loop_.setA(ms);
        scheduleSave();
        refresh();
    });
    connect(bar_, &ControlBar::tapped, this, &PracticeWindow::tapAt);
    connect(bar_, &ControlBar::tempoTyped, this, [this](double bpm) {
        // counts_ exists only with an engine.
        if (counts_) video_->notices()->pass(counts_->setTempo(bpm));
    });

    gapTimer_.setSingleShot(true);
    // When the gap runs out, the loop's start, already sought to by repeatLoop, plays.
    connect(&gapTimer_, &QTimer::timeout, this, [this] {
        if (engine_) startPlay(loop_.start());
        refresh();
    });
    saveTimer_.setSingleShot(true);
    // After each save, another is scheduled while the lesson plays, so the position and the time
    // played are written about every second.
    connect(&saveTimer_, &QTimer::timeout, this, [this] {
        saveNow();
        // While the lesson plays, its position and time played go on changing.
        if (playing()) scheduleSave();
    });
    frameClock_.start();

    // A failed engine leaves engine_ empty, and engineFailure_ becomes each lesson's notice.
    // counts_, recorder_ and the sections are then never made.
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
                    lessonNotice_ = QStringLiteral("Cannot play %1: %2")
                                        .arg(shownName(), engine_->errorString());
                    video_->setNotice(lessonNotice_);
                },
            .frame = [this](const QImage& frame) { onFrame(frame); },
            .ended = [this] { onEnded(); },
        });
        counts_ = std::make_unique<PracticeCounts>(*engine_);
        recorder_ = std::make_unique<PracticeRecorder>(*engine_);
        connect(counts_.get(), &PracticeCounts::settingsChanged, this, [this] {
            scheduleSave();
            video_->update();
            refresh();
        });
        // The counts paint over each frame, inside its rectangle.
        video_->addOverlay([this](QPainter& painter, const QRect& frameRect) {
            if (counts_) counts_->paint(painter, frameRect);
        });
        takes_->attach(*engine_, *counts_);
        camera_->attach(*engine_, [this] {
            // The camera can start the lesson only when nothing plays, waits out a gap or counts
            // in.
            if (!playingOrAboutTo()) playPause();
        });
        makeSections();
    }

    const QScreen* screen = QGuiApplication::primaryScreen();
    // 80% of the primary screen, centred: 1920×1080 available gives 1536×864.
    if (screen) setGeometry(openingGeometry(screen->availableGeometry()));
    // An index past either end opens the nearest lesson; with no codes, openLesson returns at
    // once.
    openLesson(qBound(0, index, int(codes_.size()) - 1), true);
    if (const QString notice = memory_.takeNotice(); !notice.isEmpty())
        video_->notices()->pass(notice, kMemoryNoticeMs);
}

// The camera goes before the takes it holds. The engine's callbacks are cleared before stop(), so
// it cannot call back into a window half destroyed.
PracticeWindow::~PracticeWindow() {
    camera_.reset();
    drops_.reset();
    takes_.reset();
    delete fullScreen_;  // its watch on the application's events ends first
    sections_.reset();
    counts_.reset();
    recorder_.reset();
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

void PracticeWindow::openLesson(int index, bool play) {
    // leaveLesson() runs before index_ changes, so the lesson left is saved under its own code.
    if (index < 0 || index >= codes_.size()) return;
    leaveLesson();
    index_ = index;
    if (outside_) {
        // An outside file's key is read only when that file is opened.
        codes_[index] = outside_->key(index);
        // The add is FilePractice's: a view opened on lessons has files dropped on it only.
        bar_->showAddToLibrary(!ownFiles_ && outside_->lessonCode(index).isEmpty());
    }
    setWindowTitle(shownName() + QStringLiteral(" \u2013 Practice \u2013 StepView"));

    const store::LessonPractice remembered = memory_.lesson(code());
    // A fresh loop takes each remembered value; an A or B below 0 stays unset.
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
    // Played time goes on from the remembered total, and the recorder counts its entries from the
    // same total.
    played_ = PlayedTime(remembered.playedMs);
    if (recorder_) recorder_->lessonOpened(code(), remembered.playedMs);
    ended_ = false;
    lastShown_ = remembered.position;
    lessonNotice_.clear();
    video_->setMirrored(mirror_);
    video_->setZoom(remembered.zoom, QPointF(remembered.zoomX, remembered.zoomY));
    // The previous lesson's picture is cleared until the first frame comes.
    video_->showFrame(QImage(), QSize());
    video_->setNotice(QString());

    if (!engine_) {
        lessonNotice_ = QStringLiteral("Cannot play %1: %2").arg(shownName(), engineFailure_);
    } else {
        const QString video = store::mediaPath(code(), QStringLiteral(".mpg"));
        // An outside file gives its own path. A lesson gives its ".mpg" media path, resolved by
        // findPath; an empty media path leaves the path empty and is told as not found.
        const QString path = outside_          ? outside_->path(index_)
                             : video.isEmpty() ? QString()
                                               : platform::findPath(video);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            // An empty source makes playPause, seekTo and step return at once.
            engine_->setSource(QUrl());
            lessonNotice_ = QStringLiteral("Cannot play %1: file not found (%2)")
                                .arg(shownName(), QDir::toNativeSeparators(path));
        } else {
            engine_->setSource(QUrl::fromLocalFile(path));
            engine_->setRate(loop_.speed());
            qint64 start = remembered.position;
            // Left outside its loop, a lesson with the loop on starts at the loop.
            if (loop_.loopOn() && (start < loop_.start() || loop_.pastEnd(start)))
                start = loop_.start();
            if (play) {
                // Only a start past 0 is sought to before the play.
                if (start > 0) engine_->seek(start);
                startPlay(start);
            } else {
                engine_->seek(start);
            }
        }
    }
    video_->setNotice(lessonNotice_);
    takes_->openLesson(code(), remembered);
    if (sections_) sections_->lessonOpened(code());
    refresh();
}

// The lesson on show is remembered and written, and its play ends.
void PracticeWindow::leaveLesson() {
    // index_ is -1 before the first lesson, so there is nothing to leave.
    if (index_ < 0) return;
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    // The remainder is logged before saveNow(), and lessonLeft makes the log's save due, so this
    // save writes it at once.
    if (recorder_) recorder_->lessonLeft(playedMsNow());
    camera_->lessonEnded();
    saveNow();
    takes_->leaveLesson();
    if (engine_) engine_->stop();
    played_.stopped();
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
    // A negative last-shown time is stored as 0.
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
    // The takes add their own settings to the record.
    takes_->remember(p);
    return p;
}

void PracticeWindow::scheduleSave() {
    if (!saveTimer_.isActive()) saveTimer_.start(kSaveEveryMs);
}

void PracticeWindow::saveNow() {
    if (recorder_) {
        if (const QString notice = recorder_->save(); !notice.isEmpty())
            video_->notices()->pass(notice, kMemoryNoticeMs);
        // The log waits for the library's lock: another try comes in a second.
        if (recorder_->log().waiting()) scheduleSave();
    }
    // Memory needs a lesson with a code; an outside file without a key is not remembered.
    if (index_ < 0 || code().isEmpty() || !memory_.writable()) return;
    memory_.remember(code(), practiceNow());
    memory_.save();
    // Another program holds the library: tried again shortly, never waited for.
    if (memory_.waiting()) scheduleSave();
    if (const QString notice = memory_.takeNotice(); !notice.isEmpty())
        video_->notices()->pass(notice, kMemoryNoticeMs);
}

// --- What the media layer tells ---

void PracticeWindow::onFrame(const QImage& frame) {
    if (!engine_) return;
    if (frame.isNull()) {
        video_->showFrame(QImage(), QSize());
        return;
    }
    // shownTime() is the frame's own time when the engine gives one, otherwise the position.
    const qint64 time = shownTime();
    // Nothing past the section's or the loop's end shows: it starts again instead.
    if (playing() && sections_ && sections_->frameShown(time)) return;
    if (playing() && loop_.pastEnd(time)) {
        repeatLoop();
        return;
    }
    lastShown_ = time;
    // played_ gets the frame's time and the wall clock; it counts time only while playing.
    played_.frameShown(time, frameClock_.elapsed(), playing());
    video_->showFrame(frame, engine_->displaySize());
    takes_->lessonFrameShown(time);
    camera_->lessonAt(time, engine_->rate(), playing());
    refresh();
}

void PracticeWindow::onChanged() {
    if (!engine_) return;
    // The time played is counted while the lesson's frames move on in a play.
    if (playing()) {
        scheduleSave();
    } else {
        played_.stopped();
    }
    if (playing()) ended_ = false;
    takes_->lessonChanged();
    camera_->lessonAt(shownTime(), engine_->rate(), playing());
    refresh();
}

// The sections take the file's end first, then a loop that is on restarts. Otherwise the end is a
// play-through, and ended_ makes the next PlayPause start over.
void PracticeWindow::onEnded() {
    camera_->lessonEnded();
    if (sections_ && sections_->fileEnded()) return;
    if (loop_.loopOn()) {
        repeatLoop();
        return;
    }
    ended_ = true;
    recorder_->playedThrough(playedMsNow());
    scheduleSave();
    refresh();
}

// One repeat of the loop done: counted (the trainer may raise the speed), then the loop's
// start shows and, after the gap, plays.
void PracticeWindow::repeatLoop() {
    camera_->lessonEnded();
    // true means the trainer changed the loop's speed, so the engine follows it.
    if (recorder_->completeRepeat(loop_, playedMsNow())) engine_->setRate(loop_.speed());
    ended_ = false;
    if (loop_.gapSeconds() > 0) {
        engine_->pause();
        engine_->seek(loop_.start());
        // The gap is in whole seconds: 2 gives 2000 ms, paused at the loop's start.
        // playingOrAboutTo() counts this wait as playing.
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

bool PracticeWindow::playingOrAboutTo() const {
    return playing() || gapTimer_.isActive() || (counts_ && counts_->countingIn());
}

qint64 PracticeWindow::shownTime() const {
    const qint64 frame = engine_ ? engine_->frameTime() : -1;
    // frameTime() below 0 means no frame, so the position is used instead; without an engine the
    // time is 0.
    return frame >= 0 ? frame : (engine_ ? engine_->position() : 0);
}

qint64 PracticeWindow::playedMsNow() const {
    return played_.totalMs();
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
        // After the end, the play starts again from the loop's start when the loop is on,
        // otherwise from 0.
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
    // A count-in runs up to B when the loop is on and B is set, otherwise up to the file's length.
    // countIn() returning true means it took the start over and calls play itself once the count
    // is done.
    const qint64 end = loop_.loopOn() && loop_.b() >= 0 ? loop_.b() : engine_->duration();
    if (counts_ && counts_->countIn(fromMs, end, [this] {
            engine_->play();
            refresh();
        })) {
        camera_->countingIn(counts_->countInPlan(), engine_->rate());
        return;
    }
    // play() only when the engine is not already playing.
    if (engine_->state() != player::MediaEngine::State::Playing) engine_->play();
}

void PracticeWindow::actOnCounts(PracticeCounts::Key key) {
    if (!counts_) return;
    video_->notices()->pass(counts_->act(key));
    video_->update();
}

void PracticeWindow::tapAt(qint64 stampMs) {
    // The takes may take the tap first; only otherwise does it set the tempo.
    if (!counts_ || takes_->tapAt(stampMs)) return;
    video_->notices()->pass(counts_->tap(stampMs));
    refresh();
}

void PracticeWindow::seekTo(qint64 ms) {
    if (!engine_ || engine_->source().isEmpty()) return;
    if (sections_) sections_->stopPlaying();
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    ended_ = false;
    const qint64 length = engine_->duration();
    // Clamped to 0..length. An unknown length (0 or less) clamps only below, so -500 becomes 0.
    engine_->seek(qBound<qint64>(0, ms, length > 0 ? length : ms));
    scheduleSave();
    refresh();
}

void PracticeWindow::step(int frames) {
    if (!engine_ || engine_->source().isEmpty() || frames == 0) return;
    if (sections_) sections_->stopPlaying();
    gapTimer_.stop();
    if (counts_) counts_->cancelCountIn();
    ended_ = false;
    const int one = frames > 0 ? 1 : -1;
    // The engine steps one frame per call: 3 gives three steps, -2 gives two back.
    for (int i = 0; i != frames; i += one) engine_->step(one);
    scheduleSave();
    refresh();
}

// The member pointer lets Slower and Faster share the engine's rate update.
void PracticeWindow::changeSpeed(void (PracticeLoop::*change)()) {
    (loop_.*change)();
    if (engine_) engine_->setRate(loop_.speed());
}

void PracticeWindow::act(Action action) {
    // The camera's, the takes' own actions, and those of the side with the focus.
    if (camera_->act(action) || takes_->act(action)) return refresh();
    if (sections_ && sections_->act(action)) return refresh();
    // The dancer takes the loop over from the sections playing.
    if (sections_ && (action == Action::MarkA || action == Action::MarkB ||
                      action == Action::ClearMarks || action == Action::Loop)) {
        sections_->stopPlaying();
    }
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
            fullScreen_->toggle();
            return;
        case Action::Help:
            video_->setHelpVisible(true);
            return;
        case Action::PreviousLesson:
        case Action::NextLesson:
            // The next lesson plays or waits as this one did.
            openLesson(index_ + (action == Action::NextLesson ? 1 : -1), playingOrAboutTo());
            return;
        case Action::Leave:
            if (isFullScreen()) {
                fullScreen_->toggle();
            } else {
                // close() goes through closeEvent, which saves and emits closed.
                close();
            }
            return;
        case Action::TapTempo:
            actOnCounts(PracticeCounts::Key::Tap);
            return;
        case Action::TempoUp:
            actOnCounts(PracticeCounts::Key::TempoUp);
            return;
        case Action::TempoDown:
            actOnCounts(PracticeCounts::Key::TempoDown);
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
        case Action::AddToLibrary:
            // Offered only for an outside file that is not yet a lesson.
            if (outside_ && outside_->lessonCode(index_).isEmpty()) emit addToLibraryRequested();
            return;
        case Action::PracticeLog:
            PracticeLogView::showOver(
                this, recorder_ ? recorder_->log().unsaved() : store::PracticeLogData{}, code());
            return;
        case Action::OpenTake:
        case Action::TakeStacked:
        case Action::TakeOver:
        case Action::TakeSound:
        case Action::SwitchSide:
            return;  // the takes'
        // Cases that return here save and refresh as they need; those that break fall to the save
        // and refresh below.
        default:     // the sections' and routines' actions, taken above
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
    // A tap counts when the key went down, however late it is handled; a held key taps once.
    if (*action == Action::TapTempo) {
        // The key's own timestamp is used, so late handling does not shift the tap.
        if (!event->isAutoRepeat()) tapAt(qint64(event->timestamp()));
        return;
    }
    act(*action);
}

void PracticeWindow::closeEvent(QCloseEvent* event) {
    // closing_ makes this happen once. The save timer stops because leaveLesson() saves now, and
    // the window is deleted on close.
    if (!closing_) {
        closing_ = true;
        saveTimer_.stop();
        leaveLesson();
        emit closed();
    }
    event->accept();
}

}  // namespace stepview::practice
