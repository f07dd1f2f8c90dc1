#include "practice/take_recording.h"

namespace stepview::practice {

TakeRecording::TakeRecording(player::TakeRecorder& recorder, std::function<qint64()> now)
    : recorder_(recorder), now_(std::move(now)) {
    recorder_.setCallbacks({.finished = [this](const QString& n) { recorderFinished(n); },
                            .failed = [this](const QString& n) { recorderFailed(n); }});
}

TakeRecording::~TakeRecording() {
    recorder_.setCallbacks({});
}

void TakeRecording::lessonAt(double lessonMs, double rate, bool playing) {
    anchorNs_ = now_();
    anchorMs_ = lessonMs;
    rate_ = playing ? rate : 0;
    // Once the lesson reports a moment of its own after a count-in's start, that start is
    // past.
    if (startNs_ != 0 && anchorNs_ >= startNs_) startNs_ = 0;
}

void TakeRecording::lessonStartsAt(qint64 startNs, double startMs, double rate) {
    startNs_ = startNs;
    startMs_ = startMs;
    startRate_ = rate;
}

double TakeRecording::lessonMsAt(qint64 clockNs) const {
    if (startNs_ != 0) {
        // Counting in: the moment's distance from the start, on the lesson's time.
        return startMs_ + double(clockNs - startNs_) / 1e6 * startRate_;
    }
    return anchorMs_ + double(clockNs - anchorNs_) / 1e6 * rate_;
}

bool TakeRecording::start(const QString& code, double fps, QString* error) {
    if (recording_) return true;
    take_ = std::make_unique<store::RecordedTake>(code);
    if (!take_->create(error) ||
        !recorder_.start(take_->videoPath(), take_->stampsPath(), fps, error)) {
        take_.reset();
        return false;
    }
    recording_ = true;
    return true;
}

void TakeRecording::add(const player::CameraFrame& frame) {
    if (recording_) recorder_.add(frame, lessonMsAt(frame.clockNs));
}

void TakeRecording::stop() {
    if (!recording_) return;
    recording_ = false;
    recorder_.stop();
}

void TakeRecording::recorderFinished(const QString& notice) {
    recording_ = false;
    store::Take take;
    QString error;
    const bool placed = take_ && take_->place(&take, &error);
    take_.reset();
    if (!placed) {
        if (callbacks_.failed) callbacks_.failed(notice.isEmpty() ? error : notice);
        return;
    }
    if (callbacks_.finished) callbacks_.finished(take, notice);
}

void TakeRecording::recorderFailed(const QString& notice) {
    recording_ = false;
    take_.reset();
    if (callbacks_.failed) callbacks_.failed(notice);
}

}  // namespace stepview::practice
