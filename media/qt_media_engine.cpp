#include "media/qt_media_engine.h"

#include <QAudio>
#include <QCoreApplication>
#include <QTimer>
#include <QVideoFrame>

#include <cstring>
#include <utility>

namespace stepview::media {

// The media layer is chosen once per process, when the first media object is made. The
// GStreamer one is the one this player is built and tested on.
QtMediaEngine::BackendChoice::BackendChoice() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

namespace {

// Frames are converted for showing on the processor, which takes a fraction of a millisecond
// for a lesson's frame. The graphics path instead sets up a graphics context on the main
// thread at the first frame, which on a busy machine holds up the media layer's hand-over of
// frames for good (the picture stops while the sound plays on), and then converts each frame
// several times slower where the graphics are drawn in software. The program draws no widget
// with the graphics card, so the switch costs nothing elsewhere. The converter's first use
// still takes a few milliseconds: a small blank frame gets that done before any play.
void setUpFrameConverter() {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QVideoFrame blank(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_YUV420P));
    if (blank.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < blank.planeCount(); ++plane)
            std::memset(blank.bits(plane), 128, blank.mappedBytes(plane));
        blank.unmap();
    }
    blank.toImage();
}

}  // namespace

QtMediaEngine::QtMediaEngine() {
    setUpFrameConverter();
    player_.setAudioOutput(&audio_);
    // The sink belongs to the engine, so that frames never go to a widget that is gone;
    // they arrive on this thread, whichever thread the media layer decodes them on.
    player_.setVideoOutput(&sink_);
    player_.setLoops(1);

    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                     [this](const QVideoFrame& frame) {
                         if (!trial_ && callbacks_.frame) callbacks_.frame(frame.toImage());
                     });
    auto changed = [this] {
        if (!trial_ && callbacks_.changed) callbacks_.changed();
    };
    // Only a failure of the file the player set counts, not one of a trial's, however late
    // the media layer reports it.
    auto failed = [this, changed] {
        if (!trial_ && !playerSource_.isEmpty() && player_.source() == playerSource_ &&
            callbacks_.failed) {
            callbacks_.failed();
        }
        changed();
    };
    QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, changed);
    QObject::connect(
        &player_, &QMediaPlayer::mediaStatusChanged, &player_,
        [this, changed, failed](QMediaPlayer::MediaStatus status) {
            // A trial ends once the file is loaded or found unplayable, just
            // after this signal.
            if (trial_ && status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia) {
                QTimer::singleShot(0, &player_, [this] { endTrial(); });
            }
            if (status == QMediaPlayer::InvalidMedia)
                failed();
            else
                changed();
        });
    // The media layer keeps its error until the next play; only a new one counts.
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                     [this, changed, failed](QMediaPlayer::Error error) {
                         if (error != QMediaPlayer::NoError && !player_.source().isEmpty())
                             failed();
                         else
                             changed();
                     });
}

QtMediaEngine::~QtMediaEngine() {
    QObject::disconnect(&player_, nullptr, nullptr, nullptr);
    QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
    player_.stop();
}

void QtMediaEngine::setCallbacks(Callbacks callbacks) {
    callbacks_ = std::move(callbacks);
}

void QtMediaEngine::setSource(const QUrl& source) {
    endTrial();
    playerSource_ = source;
    player_.setSource(source);
}

void QtMediaEngine::play() {
    endTrial();
    player_.play();
}

void QtMediaEngine::pause() {
    endTrial();
    player_.pause();
}

void QtMediaEngine::stop() {
    endTrial();
    player_.stop();
}

player::MediaEngine::State QtMediaEngine::state() const {
    switch (player_.playbackState()) {
        case QMediaPlayer::PlayingState:
            return State::Playing;
        case QMediaPlayer::PausedState:
            return State::Paused;
        case QMediaPlayer::StoppedState:
            break;
    }
    return State::Stopped;
}

// Volume on the control's scale, which follows loudness as a slider does.
void QtMediaEngine::setVolume(int volume) {
    audio_.setVolume(QAudio::convertVolume(volume / 100.0f, QAudio::LogarithmicVolumeScale,
                                           QAudio::LinearVolumeScale));
}

// The player loads the file out of sight and lets it go once it is ready to play (or found
// unplayable): what the media layer made and loaded for it stays for the real plays. The
// first call of the video player ends the trial at once.
void QtMediaEngine::prepare(const QUrl& file) {
    if (prepared_ || !player_.source().isEmpty()) return;
    prepared_ = true;
    trial_ = true;
    player_.setSource(file);
}

void QtMediaEngine::endTrial() {
    if (!trial_) return;
    trial_ = false;
    player_.setSource(QUrl());
}

player::MediaEngineFactory linkedMediaEngine() {
    return [] { return std::make_unique<QtMediaEngine>(); };
}

player::MediaEngineFactory linkedMediaEngine(QtMediaEngine*& made) {
    return [&made] {
        auto engine = std::make_unique<QtMediaEngine>();
        made = engine.get();
        return engine;
    };
}

}  // namespace stepview::media
