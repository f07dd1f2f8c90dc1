#include "player/qt_video_player.h"

#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

#include "platform/paths.h"
#include "player/play_wait.h"
#include "player/video_surface.h"
#include "ui/startup_trace.h"
#include "ui/twips.h"

namespace stepview::player {

namespace {

constexpr int kStoredVolume = 50;

const QString kNotFound = QStringLiteral("file not found");
const QString kNotAFile = QStringLiteral("not a regular file");
const QString kCannotPlay = QStringLiteral("not a video that can be played");

}  // namespace

QtVideoPlayer::QtVideoPlayer(QWidget* parent, MediaEngineFactory makeEngine)
    : makeEngine_(std::move(makeEngine)) {
    // The frames are painted by a plain widget of our own: with the media layer's video
    // widget a file now and then never reaches its first frame, and its play never ends.
    video_ = new VideoSurface(parent);
    video_->hide();
    video_->setEnabled(false);
    video_->setContextMenuPolicy(Qt::PreventContextMenu);
    heightTwips_ = video_->height() * ui::kTwipsPerPixel;
    widthTwips_ = video_->width() * ui::kTwipsPerPixel;

    // The media objects follow the first paint of the window.
    if (QWidget* window = parent->window(); window->isVisible()) {
        makeMediaSoon();
    } else {
        window->installEventFilter(this);
    }
}

bool QtVideoPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        makeMediaSoon();
    }
    return false;
}

// Once the window's picture is out: the event loop runs the timer after the paint has been
// sent to the screen. A failure is kept for the next call that needs the media objects.
void QtVideoPlayer::makeMediaSoon() {
    QTimer::singleShot(0, this, [this] {
        try {
            media();
        } catch (const PlayerError&) {
        }
    });
}

MediaEngine& QtVideoPlayer::media() {
    if (media_) return *media_;
    if (!mediaFailure_.isEmpty()) throw PlayerError(mediaFailure_.toStdString());
    try {
        media_ = makeEngine_();
    } catch (const PlayerError& failure) {
        mediaFailure_ = QString::fromStdString(failure.what());
        throw;
    }
    media_->setVolume(kStoredVolume);
    media_->setMuted(muted_);
    media_->setCallbacks({
        .changed = [this] { noteMediaChange(); },
        .failed =
            [this] {
                const QString reason = media_->errorString();
                fail(reason.isEmpty() ? kCannotPlay : reason);
            },
        .frame =
            [this](const QImage& frame) {
                if (firstFrameOwed_ && !frame.isNull()) {
                    firstFrameOwed_ = false;
                    ui::noteStartupStep("frame");
                }
                if (video_) video_->showFrame(frame, media_->displaySize());
            },
        .ended = {},
    });
    return *media_;
}

QtVideoPlayer::~QtVideoPlayer() {
    if (media_) {
        media_->setCallbacks({});
        media_->stop();
        media_.reset();
    }
    delete video_.data();
}

void QtVideoPlayer::setURL(const QString& url) {
    url_ = url;
    if (url.isEmpty()) {
        failed_ = false;
        failure_.clear();
        if (media_) {
            media_->stop();
            if (!media_->source().isEmpty()) media_->setSource(QUrl());
        }
    } else {
        media().stop();
        if (load()) media_->play();  // autoStart
    }
    noteMediaChange();
}

// Loads the file the URL names afresh, so that its play starts from the beginning. One that
// failed stays failed until the URL changes; a missing file unloads the one before it and
// shows no frame of it.
bool QtVideoPlayer::load() {
    const QString path = platform::findPath(url_);
    const QFileInfo file(path);
    if (!file.isFile()) {
        if (!media().source().isEmpty()) media_->setSource(QUrl());
        if (video_) video_->showFrame(QImage());
        fail(file.exists() ? kNotAFile : kNotFound);
        return false;
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (source == media_->source() && failed_) return false;
    media_->setSource(source);
    firstFrameOwed_ = true;
    failed_ = false;
    failure_.clear();
    return true;
}

void QtVideoPlayer::fail(const QString& reason) {
    failed_ = true;
    failure_ = reason;
}

void QtVideoPlayer::play() {
    if (url_.isEmpty()) return;
    // Paused, it goes on from the paused point; stopped or ended, it starts afresh.
    const bool fresh = failed_ || media().state() == MediaEngine::State::Stopped;
    if (fresh && !load()) {
        noteMediaChange();
        return;
    }
    media_->play();
    noteMediaChange();
}

void QtVideoPlayer::stop() {
    if (media_) media_->stop();
    noteMediaChange();
}

void QtVideoPlayer::pause() {
    if (playState() != Playing) return;
    media_->pause();
    noteMediaChange();
}

int QtVideoPlayer::playState() const {
    if (failed_ || !media_) return Stopped;
    switch (media_->state()) {
        case MediaEngine::State::Playing:
            return Playing;
        case MediaEngine::State::Paused:
            return Paused;
        case MediaEngine::State::Stopped:
            break;
    }
    return Stopped;
}

// Every change in the media layer ends here: a change of what playState reads is
// announced and wakes a waiting play.
void QtVideoPlayer::noteMediaChange() {
    const int state = playState();
    if (state == reportedState_) return;
    reportedState_ = state;
    emit playStateChanged(state);
    wakeWaits();
}

void QtVideoPlayer::PlayerSettings::setMute(bool mute) {
    player_.muted_ = mute;
    if (player_.media_) player_.media_->setMuted(mute);
}
bool QtVideoPlayer::PlayerSettings::mute() const {
    return player_.media_ ? player_.media_->isMuted() : player_.muted_;
}

void QtVideoPlayer::setEnabled(bool enabled) {
    // Off, the control takes no input; playback goes on regardless.
    if (video_) video_->setEnabled(enabled);
}

void QtVideoPlayer::setEnableContextMenu(bool enable) {
    // The control has no menu of its own; off, a right click goes nowhere.
    if (video_)
        video_->setContextMenuPolicy(enable ? Qt::DefaultContextMenu : Qt::PreventContextMenu);
}

// The picture keeps the video's proportions whatever this says: a stretched teacher shows
// wrong body proportions.
void QtVideoPlayer::setStretchToFit(bool stretch) {
    stretchToFit_ = stretch;
}

void QtVideoPlayer::setVisible(bool visible) {
    if (!video_) return;
    video_->setVisible(visible);
    if (visible) video_->raise();  // shown, it covers the window's pictures and labels
}

bool QtVideoPlayer::isVisible() const {
    return video_ && !video_->isHidden();
}

void QtVideoPlayer::setHeight(int twips) {
    heightTwips_ = twips;
    if (video_) video_->resize(video_->width(), ui::toPixels(twips));
}

void QtVideoPlayer::setWidth(int twips) {
    widthTwips_ = twips;
    if (video_) video_->resize(ui::toPixels(twips), video_->height());
}

// The media layer's first play of a file also loads what plays it (decoders, sound output),
// which takes many times longer than a later play: a play of the same kind of file gets that
// done beforehand, out of sight.
void QtVideoPlayer::prepare(const QString& url) {
    const QString path = platform::findPath(url);
    if (url.isEmpty() || !QFileInfo(path).isFile()) return;
    try {
        media().prepare(QUrl::fromLocalFile(path));
    } catch (const PlayerError&) {
        // The next call that needs the media layer reports it.
    }
}

QWidget* QtVideoPlayer::widget() {
    return video_;
}

qint64 QtVideoPlayer::position() const {
    return media_ ? media_->position() : 0;
}

}  // namespace stepview::player
