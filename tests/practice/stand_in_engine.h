#pragma once

#include <QStringList>

#include "player/media_engine.h"

namespace stepview::practice {

// A media engine that plays nothing and logs what it is told: "play", "pause", "seek=1000",
// "cue=/tmp/.../count-in-333333.wav", "cue=", and with timesStarts a start timed on the cue,
// "cue=/tmp/.../count-in-333333.wav, play in 1333.3".
class StandInEngine final : public player::MediaEngine {
public:
    QStringList log;
    double speed = 1.0;
    qint64 frame = -1;  // the frame on show
    double frameMs = 40;
    bool timesStarts = false;  // starts the lesson on the cue's clock itself

    void setCallbacks(Callbacks) override {}
    void setSource(const QUrl&) override {}
    QUrl source() const override { return {}; }
    void play() override {
        log << "play";
        state_ = State::Playing;
    }
    void pause() override {
        log << "pause";
        state_ = State::Paused;
    }
    void stop() override { state_ = State::Stopped; }
    State state() const override { return state_; }
    bool hasVideo() const override { return true; }
    qint64 position() const override { return position_; }
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    void setVolume(int) override {}
    void prepare(const QUrl&) override {}
    void seek(qint64 ms) override {
        log << QStringLiteral("seek=%1").arg(ms);
        position_ = ms;
        if (state_ == State::Stopped) state_ = State::Paused;
    }
    double rate() const override { return speed; }
    qint64 frameTime() const override { return frame; }
    double frameDuration() const override { return frameMs; }
    // The play is at ms, its frame on show.
    void playAt(qint64 ms) {
        state_ = State::Playing;
        position_ = frame = ms;
    }
    void playCue(const QString& file) override { log << QStringLiteral("cue=") + file; }
    bool playCueThenPlay(const QString& file, double leadMs) override {
        if (!timesStarts) return false;
        log << QStringLiteral("cue=%1, play in %2").arg(file).arg(leadMs, 0, 'f', 1);
        return true;
    }

private:
    State state_ = State::Stopped;
    qint64 position_ = 0;
};

}  // namespace stepview::practice
