/*
 * The engine records each request in log, then updates its scripted state and reports through the
 * callbacks, while showFrame, playFrames and reachEnd let the test move the video. Each state
 * change ends in changed(), which calls the changed callback, so a player sees it as it would a
 * real engine's. Frames come only from showFrame, which picks their time through clamp.
 */
#include "player/scripted_media_engine.h"

#include <QPainter>

#include <cmath>

namespace stepview::player::testing {

void ScriptedMediaEngine::setSource(const QUrl& source) {
    log << QStringLiteral("source ") + source.fileName();
    source_ = source;
    state_ = State::Stopped;
    position_ = 0;
    frameTime_ = -1;
    error_.clear();
    // failNextSource is consumed by the first non-empty source only; the failed callback runs
    // before changed(), so the player knows the error when it reads the new state.
    if (!source.isEmpty() && !failNextSource.isEmpty()) {
        error_ = failNextSource;
        failNextSource.clear();
        if (callbacks_.failed) callbacks_.failed();
    }
    changed();
}

void ScriptedMediaEngine::play() {
    log << QStringLiteral("play");
    // With no source or after an error, play leaves the state untouched and reports no change.
    if (source_.isEmpty() || !error_.isEmpty()) return;
    state_ = State::Playing;
    changed();
}

void ScriptedMediaEngine::pause() {
    log << QStringLiteral("pause");
    if (source_.isEmpty() || !error_.isEmpty()) return;
    state_ = State::Paused;
    changed();
}

void ScriptedMediaEngine::stop() {
    log << QStringLiteral("stop");
    state_ = State::Stopped;
    position_ = 0;
    changed();
}

// Example with 6000 ms and 40 ms frames: the last frame is at 5960; 1234 lands on 1200, 9999 on
// 5960 and -10 on 0; qMax keeps the bound at 0 for a file shorter than a frame.
qint64 ScriptedMediaEngine::clamp(qint64 ms) const {
    // The last frame starts one frame before the end.
    const qint64 last = fileDuration - qint64(std::ceil(fileFrameDuration));
    const qint64 onFrame = qint64(std::floor(double(ms) / fileFrameDuration) * fileFrameDuration);
    return qBound<qint64>(0, onFrame, qMax<qint64>(0, last));
}

void ScriptedMediaEngine::seek(qint64 ms) {
    log << QStringLiteral("seek %1").arg(ms);
    if (source_.isEmpty() || !error_.isEmpty()) return;
    // A seek while stopped turns the state to Paused on the frame sought.
    if (state_ == State::Stopped) {
        state_ = State::Paused;
        changed();
    }
    showFrame(clamp(ms));
}

void ScriptedMediaEngine::step(int frames) {
    log << QStringLiteral("step %1").arg(frames);
    if (source_.isEmpty() || !error_.isEmpty()) return;
    if (state_ != State::Paused) {
        state_ = State::Paused;
        changed();
    }
    // Steps count from the frame on show, or from the position before any frame (frameTime_ is -1
    // after setSource); from 1200, step(-3) lands on 1080.
    const qint64 from = frameTime_ >= 0 ? frameTime_ : position_;
    showFrame(clamp(from + qint64(std::llround(frames * fileFrameDuration))));
}

void ScriptedMediaEngine::setRate(double rate) {
    log << QStringLiteral("rate %1").arg(rate, 0, 'f', 2);
    rate_ = rate;
}

bool ScriptedMediaEngine::playCueThenPlay(const QString&, double leadMs) {
    if (source_.isEmpty() || !error_.isEmpty()) return false;
    log << QStringLiteral("cue, play in %1").arg(leadMs, 0, 'f', 0);
    return true;
}

QImage ScriptedMediaEngine::picture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    return image;
}

void ScriptedMediaEngine::showFrame(qint64 ms) {
    position_ = ms;
    frameTime_ = ms;
    if (callbacks_.frame)
        callbacks_.frame(picture(fileFrameSize.isEmpty() ? fileDisplaySize : fileFrameSize));
}

void ScriptedMediaEngine::playFrames(int frames) {
    for (int i = 0; i < frames && state_ == State::Playing; ++i) {
        // The first frame is 0 when none was shown; from 5960 with 40 ms frames the next is 6000,
        // which ends the play.
        const qint64 next = (frameTime_ < 0 ? 0 : frameTime_ + qint64(fileFrameDuration));
        if (next >= fileDuration) {
            reachEnd();
            return;
        }
        showFrame(next);
    }
}

void ScriptedMediaEngine::reachEnd() {
    // The end reads Paused, not Stopped; ended runs before changed.
    state_ = State::Paused;
    if (callbacks_.ended) callbacks_.ended();
    changed();
}

void ScriptedMediaEngine::changed() {
    if (callbacks_.changed) callbacks_.changed();
}

}  // namespace stepview::player::testing
