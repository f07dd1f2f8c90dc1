/*
 * Runs the camera side of the practice window from keys and a menu: it makes the camera and its
 * CameraFeed on first need through factories, shows them in TakeSide's take view, keeps the chosen
 * device, size and delay in the store, and records takes through a TakeRecording fed every camera
 * frame and the lesson's position. Notices go to the lesson view; an overlay on the take view
 * captions the state. On destruction the recording, recorder, feed and camera go in that order.
 */
#include "practice/camera_side.h"

#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QWidgetAction>

#include <array>

#include "player/video_player.h"
#include "practice/camera_feed.h"
#include "practice/count_in.h"
#include "practice/sides_view.h"
#include "practice/take_recording.h"
#include "practice/take_side.h"
#include "practice/video_view.h"

namespace stepview::practice {

namespace {

// The delays D and Shift+D go through, in milliseconds.
constexpr std::array<qint64, 5> kDelaySteps{0, 2000, 5000, 10000, 30000};
// How far the arrows move a frozen picture, in milliseconds.
constexpr qint64 kBrowseMs = 1000;
constexpr qint64 kBrowseLongMs = 5000;
// How long the view, closing, waits for a take being recorded to be finished: the frames
// still queued encoded and the file ended.
constexpr int kFinishWaitMs = 30000;

qint64 monotonicNs() {
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

QString secondsText(qint64 ms) {
    // Whole seconds without a decimal: 5000 gives "5", 2500 gives "2.5".
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(double(ms) / 1000, 'f', 1);
}

QString delayText(qint64 ms) {
    return ms > 0 ? QStringLiteral("Camera delay %1 s").arg(secondsText(ms))
                  : QStringLiteral("Camera live, no delay");
}

QString modeText(const player::CameraMode& mode) {
    // E.g. "1280×720, 30 fps (JPEG)", with the rate rounded.
    return QStringLiteral("%1\u00d7%2, %3 fps%4")
        .arg(mode.size.width())
        .arg(mode.size.height())
        .arg(qRound(mode.fps))
        .arg(mode.compressed ? QStringLiteral(" (JPEG)") : QString());
}

}  // namespace

CameraSide::CameraSide(TakeSide& takes, VideoView& lessonView, QToolButton& menu)
    : takes_(takes),
      lessonView_(lessonView),
      button_(menu),
      menu_(new QMenu(&menu)),
      choice_(store::readCameraChoice()) {
    button_.setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &CameraSide::fillMenu);
    // Drawn on each repaint of the take view, so the caption follows the state.
    view()->addOverlay(
        [this](QPainter& painter, const QRect& frameRect) { paintState(painter, frameRect); });
}

CameraSide::~CameraSide() {
    // The recording first (it lets go of the recorder), then the feed (of the camera). A
    // take being recorded or finished is ended whole and put among the lesson's takes, with
    // the view gone nothing to show it on.
    if (recording_) {
        // Callbacks cleared first, so finishing calls nothing back into this object as it goes.
        recording_->setCallbacks({});
        recording_->finishNow(kFinishWaitMs);
    }
    // Each goes before what it refers to: the recording uses *recorder_, the feed *camera_.
    recording_.reset();
    recorder_.reset();
    feed_.reset();
    camera_.reset();
}

void CameraSide::setFactories(player::CameraFactory camera, player::TakeRecorderFactory recorder) {
    makeCamera_ = std::move(camera);
    makeRecorder_ = std::move(recorder);
}

void CameraSide::attach(player::MediaEngine& lesson, std::function<void()> playLesson) {
    lesson_ = &lesson;
    playLesson_ = std::move(playLesson);
}

VideoView* CameraSide::view() const {
    return takes_.takeView();
}

bool CameraSide::isOpen() const {
    // What was asked for: true also while the camera failed to be made or opened.
    return shown_;
}

bool CameraSide::recording() const {
    return recording_ && recording_->isRecording();
}

bool CameraSide::frozen() const {
    return feed_ && shown_ && feed_->delay().isFrozen();
}

void CameraSide::pass(const QString& notice) {
    if (!notice.isEmpty()) lessonView_.notices()->pass(notice);
}

// --- The camera ---

bool CameraSide::makeCamera() {
    // Once made, the camera and feed stay for the side's lifetime and are reopened as needed.
    if (feed_) return true;
    if (!makeCamera_) makeCamera_ = player::cameraModule();
    try {
        camera_ = makeCamera_();
    } catch (const player::PlayerError& failure) {
        view()->setNotice(
            QStringLiteral("Cannot use a camera: %1").arg(QString::fromStdString(failure.what())));
        return false;
    }
    // A factory may also return null without throwing; either way the reason is left on the take
    // view.
    if (!camera_) {
        view()->setNotice(QStringLiteral("Cannot use a camera: the media layer did not start"));
        return false;
    }
    feed_ = std::make_unique<CameraFeed>(*camera_, *view());
    // The delay chosen before, restored on the new feed.
    feed_->delay().setDelayMs(choice_.delayMs);
    feed_->setFrameWatch([this](const player::CameraFrame& frame) { onFrame(frame); });
    feed_->setFailWatch([this](const QString&) {
        // A recording keeps what came until then.
        if (recording()) recording_->stop();
        view()->update();
    });
    return true;
}

void CameraSide::open() {
    // Shown before the camera is made, so a camera that cannot be made still leaves its notice on
    // a visible take view.
    shown_ = true;
    // The chosen size shapes the view until a frame gives the real one.
    shape_ = choice_.size;
    takes_.setCameraShown(true, shape_);
    // Clears a notice left by an earlier failure.
    view()->setNotice(QString());
    if (!makeCamera()) return;
    feed_->open(choice_.id, choice_.size);
    view()->update();
}

void CameraSide::close() {
    // A take being recorded stops before its camera closes.
    if (recording()) recording_->stop();
    if (feed_) feed_->close();
    shown_ = false;
    takes_.setCameraShown(false);
}

void CameraSide::onFrame(const player::CameraFrame& frame) {
    // Each frame goes to the recording once one exists.
    if (recording_) recording_->add(frame);
    // A camera giving another size than the one chosen reshapes the view to the frames'
    // proportions.
    if (frame.size.isValid() && frame.size != shape_) {
        shape_ = frame.size;
        if (shown_) takes_.setCameraShown(true, shape_);
    }
}

void CameraSide::choose(const QString& id, QSize size) {
    choice_.id = id;
    // An invalid size, as from a device listing no modes, keeps the size chosen before.
    if (size.isValid()) choice_.size = size;
    keep();
    // The choice is kept even while recording and is used at the next open.
    if (recording()) {
        pass(QStringLiteral("The camera changes once the recording stops (Ctrl+R)"));
        return;
    }
    // open reuses the feed, which forgets the old camera's frames before opening the new one.
    open();
}

// --- The delay and the freeze ---

void CameraSide::setDelayMs(qint64 ms) {
    // Bounded to 0 to 60 s before it is kept.
    choice_.delayMs = int(qBound<qint64>(0, ms, CameraDelay::kMaxDelayMs));
    if (feed_) {
        feed_->delay().setDelayMs(choice_.delayMs);
        // Refreshed so the new delay shows at once, not at the next tick.
        feed_->refresh();
    }
    keep();
    pass(delayText(choice_.delayMs));
    view()->update();
}

void CameraSide::cycleDelay(int direction) {
    const qint64 now = choice_.delayMs;
    qint64 next = 0;
    // Examples: from 3000, longer gives 5000 and shorter 2000; longer from 30000 wraps to 0,
    // shorter from 0 wraps to 30000.
    if (direction > 0) {
        // The next step longer; after the longest, none.
        next = kDelaySteps.front();
        for (const qint64 step : kDelaySteps) {
            if (step > now) {
                next = step;
                break;
            }
        }
    } else {
        // The next step shorter; before none, the longest.
        next = kDelaySteps.back();
        for (auto it = kDelaySteps.rbegin(); it != kDelaySteps.rend(); ++it) {
            if (*it < now) {
                next = *it;
                break;
            }
        }
    }
    setDelayMs(next);
}

void CameraSide::keep() {
    QString error;
    // A failed write is only reported; the choice still applies for now.
    if (!store::writeCameraChoice(choice_, &error))
        pass(QStringLiteral("The camera's settings are not kept: %1").arg(error));
}

// --- Recording ---

void CameraSide::toggleRecording() {
    if (recording()) {
        recording_->stop();
        view()->update();
        return;
    }
    // While the recorder is still writing the last take, no new one starts.
    if (recorder_ && recorder_->state() == player::TakeRecorder::State::Finishing) {
        pass(QStringLiteral("The last take is still being written"));
        return;
    }
    startRecording();
}

void CameraSide::startRecording() {
    const QString code = takes_.lessonCode();
    // A take needs an attached lesson with a code and a source.
    if (!lesson_ || code.isEmpty() || lesson_->source().isEmpty()) {
        pass(QStringLiteral("Cannot record a take: no lesson plays"));
        return;
    }
    if (!shown_) open();
    // Checked after open, which may fail: its notice on the take view becomes the reason given.
    if (!feed_ || !camera_->isOpen()) {
        pass(QStringLiteral("Cannot record a take: %1")
                 .arg(view()->notice().isEmpty() ? QStringLiteral("the camera is not open")
                                                 : view()->notice()));
        return;
    }
    // The recorder and its recording are made once and reused for later takes.
    if (!recorder_) {
        if (!makeRecorder_) makeRecorder_ = player::takeRecorderModule();
        try {
            recorder_ = makeRecorder_();
        } catch (const player::PlayerError& failure) {
            pass(QStringLiteral("Cannot record a take: %1")
                     .arg(QString::fromStdString(failure.what())));
            return;
        }
        if (!recorder_) return pass(QStringLiteral("Cannot record a take: no recorder"));
        recording_ = std::make_unique<TakeRecording>(*recorder_, monotonicNs);
        recording_->setCallbacks(
            {.finished =
                 [this](const store::Take& take, const QString& notice) {
                     // Compared with the lesson now on show: a take that finishes after the lesson
                     // changed is announced by its code but not added here.
                     const bool here = recordingCode_ == takes_.lessonCode();
                     if (here) {
                         if (shown_) close();
                         takes_.recorded(take);
                     }
                     pass(!notice.isEmpty() ? notice
                          : here ? QStringLiteral("Take recorded: it plays beside the lesson")
                                 : QStringLiteral("Take of %1 recorded").arg(recordingCode_));
                 },
             .failed =
                 [this](const QString& notice) {
                     pass(QStringLiteral("No take was kept: %1").arg(notice));
                     view()->update();
                 }});
    }
    QString error;
    // The take starts at the rate of the camera's current mode.
    if (!recording_->start(code, camera_->mode().fps, &error)) {
        pass(QStringLiteral("Cannot record a take: %1").arg(error));
        return;
    }
    // Kept for the finished callback, which tells by it whether the lesson changed.
    recordingCode_ = code;
    recording_->setLessonFrameMs(lesson_->frameDuration());
    // Where the lesson stands now: the frame on show when frameTime is not negative, else the
    // position, with its rate and whether it plays.
    lessonAt(lesson_->frameTime() >= 0 ? lesson_->frameTime() : lesson_->position(),
             lesson_->rate(), lesson_->state() == player::MediaEngine::State::Playing);
    // The lesson plays (counted in where the count-in is on); the camera records from now.
    if (playLesson_) playLesson_();
    pass(QStringLiteral("Recording a take: Ctrl+R stops"));
    view()->update();
}

void CameraSide::lessonAt(qint64 ms, double rate, bool playing) {
    // Nothing happens before the first recording is made.
    if (recording_) recording_->lessonAt(double(ms), rate, playing);
}

void CameraSide::countingIn(const CountIn& plan, double rate) {
    if (recording_)
        recording_->lessonStartsAt(monotonicNs() + plan.playMs * 1000000, double(plan.startMs),
                                   rate);
}

void CameraSide::lessonEnded() {
    // The lesson ending ends the take.
    if (recording()) recording_->stop();
}

// --- Keys ---

bool CameraSide::act(Action action) {
    switch (action) {
        case Action::Camera:
            shown_ ? close() : open();
            return true;
        case Action::DelayLonger:
        case Action::DelayShorter:
            cycleDelay(action == Action::DelayLonger ? 1 : -1);
            return true;
        case Action::FreezeCamera:
            // Needs an open camera; the key is still taken, with a hint.
            if (!shown_ || !feed_) {
                pass(QStringLiteral("Open the camera first (Ctrl+K)"));
                return true;
            }
            feed_->delay().toggleFrozen();
            feed_->refresh();
            view()->update();
            return true;
        case Action::RecordTake:
            toggleRecording();
            return true;
        default:
            break;
    }
    // Browsing keys act on the camera only while frozen; otherwise false leaves the key untaken.
    if (!frozen()) return false;
    CameraDelay& delay = feed_->delay();
    switch (action) {
        case Action::Back1s:
            delay.moveMs(-kBrowseMs);
            break;
        case Action::Forward1s:
            delay.moveMs(kBrowseMs);
            break;
        case Action::Back5s:
            delay.moveMs(-kBrowseLongMs);
            break;
        case Action::Forward5s:
            delay.moveMs(kBrowseLongMs);
            break;
        case Action::FrameBack:
            delay.stepFrames(-1);
            break;
        case Action::FrameForward:
            delay.stepFrames(1);
            break;
        default:
            return false;
    }
    // Refreshed so the frame browsed to shows at once.
    feed_->refresh();
    view()->update();
    return true;
}

// --- What shows ---

QString CameraSide::stateText() const {
    // No caption while the camera is closed.
    if (!shown_) return {};
    QString text = choice_.delayMs > 0
                       ? QStringLiteral("Delay %1 s").arg(secondsText(choice_.delayMs))
                       : QStringLiteral("Live");
    if (feed_ && feed_->delay().isFrozen()) {
        const player::CameraFrame* frame = feed_->delay().shown();
        // The frozen frame's age from its clock stamp, growing while it stays frozen.
        const qint64 agoMs = frame ? (monotonicNs() - frame->clockNs) / 1000000 : 0;
        text = QStringLiteral("Frozen, %1 s ago \u00b7 \u2190 \u2192 , . browse \u00b7 P: go on")
                   .arg(QString::number(double(agoMs) / 1000, 'f', 1));
    } else if (feed_ && choice_.delayMs > 0 && feed_->delay().holding() &&
               feed_->shownNumber() >= 0) {
        text += QStringLiteral(" (filling up)");
    }
    if (recording()) text = QStringLiteral("\u25cf Recording \u00b7 ") + text;
    return text;
}

void CameraSide::paintState(QPainter& painter, const QRect& frameRect) const {
    const QString text = stateText();
    if (text.isEmpty()) return;
    // Without a frame rect, the whole view is used; the background is red while recording, else
    // dark.
    paintSideCaption(painter, frameRect.isEmpty() ? view()->rect() : frameRect, text,
                     recording() ? QColor(150, 0, 0, 200) : QColor(0, 0, 0, 170));
}

void CameraSide::fillMenu() {
    // Rebuilt each time it opens, so items and checks follow the state now.
    menu_->clear();
    connect(menu_->addAction(shown_ ? QStringLiteral("Close the camera (Ctrl+K)")
                                    : QStringLiteral("Open the camera (Ctrl+K)")),
            &QAction::triggered, this, [this] { act(Action::Camera); });
    // Making the camera, not opening it, lists the devices; if that fails, only the other items
    // appear.
    if (makeCamera()) {
        const QList<player::CameraDevice> devices = camera_->devices();
        if (devices.isEmpty())
            menu_->addAction(QStringLiteral("No camera found"))->setEnabled(false);
        for (const player::CameraDevice& device : devices) {
            QMenu* modes = menu_->addMenu(device.name);
            bool checked = false;
            for (const player::CameraMode& mode : device.modes) {
                QAction* item = modes->addAction(modeText(mode));
                item->setCheckable(true);
                // The size chosen, once (a camera may offer it in JPEG and raw).
                const bool chosen = !checked && (device.id == choice_.id || choice_.id.isEmpty()) &&
                                    mode.size == choice_.size;
                item->setChecked(chosen);
                checked = checked || chosen;
                const QString id = device.id;
                connect(item, &QAction::triggered, this,
                        [this, id, mode] { choose(id, mode.size); });
            }
            // A device listing no modes gets one Open item, which keeps the size chosen.
            if (device.modes.isEmpty()) {
                const QString id = device.id;
                connect(modes->addAction(QStringLiteral("Open")), &QAction::triggered, this,
                        [this, id] { choose(id, {}); });
            }
        }
    }
    menu_->addSeparator();
    // The delay, typed: 0 to 60 s.
    auto* row = new QWidget(menu_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(new QLabel(QStringLiteral("Delay (D)"), row));
    auto* seconds = new QSpinBox(row);
    seconds->setObjectName(QStringLiteral("cameraDelay"));
    seconds->setRange(0, int(CameraDelay::kMaxDelayMs / 1000));
    seconds->setSuffix(QStringLiteral(" s"));
    // Whole seconds: a delay of 2500 ms shows as 2.
    seconds->setValue(int(choice_.delayMs / 1000));
    // The value applies when typing ends, not per digit, since each change is stored and
    // announced.
    seconds->setKeyboardTracking(false);
    layout->addWidget(seconds);
    connect(seconds, &QSpinBox::valueChanged, this,
            [this](int value) { setDelayMs(qint64(value) * 1000); });
    auto* delayItem = new QWidgetAction(menu_);
    delayItem->setDefaultWidget(row);
    menu_->addAction(delayItem);
    QAction* freeze = menu_->addAction(QStringLiteral("Freeze (P)"));
    freeze->setCheckable(true);
    freeze->setChecked(frozen());
    // Disabled while the camera is closed.
    freeze->setEnabled(shown_);
    connect(freeze, &QAction::triggered, this, [this] { act(Action::FreezeCamera); });
    connect(menu_->addAction(recording() ? QStringLiteral("Stop recording (Ctrl+R)")
                                         : QStringLiteral("Record a take (Ctrl+R)")),
            &QAction::triggered, this, [this] { act(Action::RecordTake); });
}

}  // namespace stepview::practice
