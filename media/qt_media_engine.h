#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoSink>

#include "player/media_engine.h"

// The media layer on Qt Multimedia: built into the media module, and linked directly by
// the tests and benchmarks of the real player.
namespace stepview::media {

class QtMediaEngine final : public player::MediaEngine {
public:
    QtMediaEngine();
    ~QtMediaEngine() override;

    void setCallbacks(Callbacks callbacks) override;
    void setSource(const QUrl& source) override;
    QUrl source() const override { return trial_ ? QUrl() : player_.source(); }
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override;
    bool hasVideo() const override { return !trial_ && player_.hasVideo(); }
    qint64 position() const override { return player_.position(); }
    void setMuted(bool muted) override { audio_.setMuted(muted); }
    bool isMuted() const override { return audio_.isMuted(); }
    void setVolume(int volume) override;
    void prepare(const QUrl& file) override;

    // What the engine plays through, for tests that look at it.
    QAudioOutput& audioOutput() { return audio_; }
    QVideoSink& videoSink() { return sink_; }

private:
    // First: the media layer's backend is chosen before its first object is made.
    struct BackendChoice {
        BackendChoice();
    } backend_;
    Callbacks callbacks_;
    QAudioOutput audio_;
    QVideoSink sink_;
    QMediaPlayer player_;  // last: it goes first, before what it plays through
    bool prepared_ = false;
    // While prepare() loads its file: nothing of it reaches the callbacks.
    bool trial_ = false;
    QUrl playerSource_;  // the file the player set last
    void endTrial();
};

// Makes the engine in this process, without the module.
player::MediaEngineFactory linkedMediaEngine();

// The same, and keeps the latest engine made in made (for tests that look at it).
player::MediaEngineFactory linkedMediaEngine(QtMediaEngine*& made);

}  // namespace stepview::media
