#pragma once

#include <QColor>
#include <QStringList>

#include "player/media_engine.h"

// A media engine for screen tests, driven by the test: it decodes nothing, shows a frame
// only when the test says so, and logs what it was asked ("play", "seek 1200", "rate 0.75").
namespace stepview::player::testing {

class ScriptedMediaEngine final : public MediaEngine {
public:
    // What a newly set file reads as: its length, the time of one frame and its picture's
    // shape. Seeks and steps land exactly on frames.
    qint64 fileDuration = 6000;
    double fileFrameDuration = 40;
    QSize fileDisplaySize{320, 240};
    // The size of the decoded frames; empty: the display size (square pixels).
    QSize fileFrameSize;
    // Set: the next file set fails with this reason.
    QString failNextSource;

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void setSource(const QUrl& source) override;
    QUrl source() const override { return source_; }
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override { return state_; }
    bool hasVideo() const override { return !source_.isEmpty() && error_.isEmpty(); }
    qint64 position() const override { return position_; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool isMuted() const override { return muted_; }
    void setVolume(int) override {}
    void prepare(const QUrl&) override {}

    QString errorString() const override { return error_; }
    qint64 duration() const override { return source_.isEmpty() ? -1 : fileDuration; }
    qint64 frameTime() const override { return frameTime_; }
    double frameDuration() const override { return fileFrameDuration; }
    QSize displaySize() const override { return source_.isEmpty() ? QSize() : fileDisplaySize; }
    void seek(qint64 ms) override;
    void step(int frames) override;
    void setRate(double rate) override;
    double rate() const override { return rate_; }
    // Logs "cue, play in 1333" (the lead in milliseconds) and times the start: it stays
    // paused until play() (which the test calls, or a count-in's timer) or a move.
    bool playCueThenPlay(const QString& file, double leadMs) override;

    // --- The test's side ---
    // The frame at ms comes on show (also the play position): a picture whose left half is
    // red and right half blue, so that a mirrored view shows.
    void showFrame(qint64 ms);
    // The play goes on by frames frames from the one on show, each shown in turn.
    void playFrames(int frames);
    // The play reaches the end of the file: the last frame shows, the state is Paused.
    void reachEnd();
    // The calls made so far, oldest first; clearLog() empties it.
    QStringList log;
    void clearLog() { log.clear(); }
    // The picture the frames carry.
    static QImage picture(QSize size);

private:
    qint64 clamp(qint64 ms) const;
    void changed();

    Callbacks callbacks_;
    QUrl source_;
    State state_ = State::Stopped;
    qint64 position_ = 0;
    qint64 frameTime_ = -1;
    double rate_ = 1.0;
    bool muted_ = false;
    QString error_;
};

}  // namespace stepview::player::testing
