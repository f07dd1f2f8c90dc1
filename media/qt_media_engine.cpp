#include "media/qt_media_engine.h"

#include <QAudio>
#include <QVideoFrame>

#include <utility>

namespace stepview::media {

// The media layer is chosen once per process, when the first media object is made. The
// GStreamer one is the one this player is built and tested on.
QtMediaEngine::BackendChoice::BackendChoice() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

QtMediaEngine::QtMediaEngine() {
    player_.setAudioOutput(&audio_);
    // The sink belongs to the engine, so that frames never go to a widget that is gone;
    // they arrive on this thread, whichever thread the media layer decodes them on.
    player_.setVideoOutput(&sink_);
    player_.setLoops(1);

    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                     [this](const QVideoFrame& frame) {
                         if (callbacks_.frame) callbacks_.frame(frame.toImage());
                     });
    auto changed = [this] {
        if (callbacks_.changed) callbacks_.changed();
    };
    auto failed = [this, changed] {
        if (callbacks_.failed) callbacks_.failed();
        changed();
    };
    QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, changed);
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                     [changed, failed](QMediaPlayer::MediaStatus status) {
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
    player_.setSource(source);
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
