#include "player/qt_video_player.h"

#include <QAudio>
#include <QAudioOutput>
#include <QEvent>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

#include "platform/paths.h"
#include "player/play_wait.h"
#include "player/video_surface.h"
#include "ui/twips.h"

namespace stepview::player {

namespace {

// The media layer is chosen once per process, when the first media object is made. The
// GStreamer one is the one this player is built and tested on.
void chooseMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

// Volume 50 on the control's 0 to 100 scale, which follows loudness as a slider does.
float storedVolume() {
    return QAudio::convertVolume(0.5f, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
}

const QString kNotFound = QStringLiteral("file not found");
const QString kCannotPlay = QStringLiteral("not a video that can be played");

}  // namespace

QtVideoPlayer::QtVideoPlayer(QWidget* parent) {
    chooseMediaBackend();
    // The frames are painted by a plain widget of our own: with the media layer's video
    // widget a file now and then never reaches its first frame, and its play never ends.
    video_ = new VideoSurface(parent);
    video_->hide();
    video_->setAspectRatioMode(Qt::IgnoreAspectRatio);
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
// sent to the screen.
void QtVideoPlayer::makeMediaSoon() {
    QTimer::singleShot(0, this, [this] { media(); });
}

QMediaPlayer* QtVideoPlayer::media() {
    if (media_) return media_;
    audio_ = new QAudioOutput(this);
    audio_->setVolume(storedVolume());
    audio_->setMuted(muted_);

    media_ = new QMediaPlayer(this);
    media_->setAudioOutput(audio_);
    // The sink belongs to the player, so that frames never go to a widget that is gone.
    auto* sink = new QVideoSink(this);
    connect(sink, &QVideoSink::videoFrameChanged, video_, &VideoSurface::showFrame);
    media_->setVideoOutput(sink);
    media_->setLoops(1);

    connect(media_, &QMediaPlayer::playbackStateChanged, this, &QtVideoPlayer::noteMediaChange);
    connect(media_, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::InvalidMedia) fail(kCannotPlay);
                noteMediaChange();
            });
    // The media layer keeps its error until the next play; only a new one counts.
    connect(media_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError && !media_->source().isEmpty()) fail(kCannotPlay);
        noteMediaChange();
    });
    return media_;
}

QtVideoPlayer::~QtVideoPlayer() {
    if (media_) {
        disconnect(media_, nullptr, this, nullptr);
        media_->stop();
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
        media()->stop();
        if (load()) media_->play();  // autoStart
    }
    noteMediaChange();
}

// Loads the file the URL names afresh, so that its play starts from the beginning and runs
// to the last frame: the media layer, asked to play a file again that it has played to the
// end or stopped, ends that play more than half a second early. One that failed stays
// failed until the URL changes; a missing file unloads the one before it and shows no
// frame of it.
bool QtVideoPlayer::load() {
    const QString path = platform::findPath(url_);
    if (!QFileInfo(path).isFile()) {
        if (!media()->source().isEmpty()) media_->setSource(QUrl());
        if (video_) video_->showFrame(QVideoFrame());
        fail(kNotFound);
        return false;
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (source == media_->source()) {
        if (failed_) return false;
        media_->setSource(QUrl());
    }
    media_->setSource(source);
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
    const bool fresh = failed_ || media_->playbackState() == QMediaPlayer::StoppedState;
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
    switch (media_->playbackState()) {
        case QMediaPlayer::PlayingState:
            return Playing;
        case QMediaPlayer::PausedState:
            return Paused;
        case QMediaPlayer::StoppedState:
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
    if (player_.audio_) player_.audio_->setMuted(mute);
}
bool QtVideoPlayer::PlayerSettings::mute() const {
    return player_.audio_ ? player_.audio_->isMuted() : player_.muted_;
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

void QtVideoPlayer::setStretchToFit(bool stretch) {
    if (video_) video_->setAspectRatioMode(stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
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

QWidget* QtVideoPlayer::widget() {
    return video_;
}

qint64 QtVideoPlayer::position() const {
    return media_ ? media_->position() : 0;
}

}  // namespace stepview::player
