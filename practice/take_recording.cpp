#include "practice/take_recording.h"

#include <algorithm>

namespace stepview::practice {

namespace {

// The reports kept: some seconds of a lesson's frames, for camera frames that come late.
constexpr size_t kAnchorsKept = 256;
// How far past the last report a moment may be placed, in the lesson's frames.
constexpr double kAheadFrames = 2;

}  // namespace

TakeRecording::TakeRecording(player::TakeRecorder& recorder, std::function<qint64()> now)
    : recorder_(recorder), now_(std::move(now)) {
    recorder_.setCallbacks({.finished = [this](const QString& n) { recorderFinished(n); },
                            .failed = [this](const QString& n) { recorderFailed(n); }});
}

TakeRecording::~TakeRecording() {
    recorder_.setCallbacks({});
}

void TakeRecording::lessonAt(double lessonMs, double rate, bool playing) {
    const Anchor anchor{now_(), lessonMs, playing ? rate : 0};
    anchors_.push_back(anchor);
    if (anchors_.size() > kAnchorsKept) anchors_.pop_front();
    // Once the lesson reports a moment of its own after a count-in's start, that start is
    // past.
    if (startNs_ != 0 && anchor.ns >= startNs_) startNs_ = 0;
}

void TakeRecording::lessonStartsAt(qint64 startNs, double startMs, double rate) {
    startNs_ = startNs;
    startMs_ = startMs;
    startRate_ = rate;
}

double TakeRecording::lessonMsAt(qint64 clockNs) const {
    // The lesson moves on from a moment at rate; where it was silent after it for longer
    // than a few of its frames take (till its next report, or till now), its frames stalled
    // (a busy machine, a slow start) and the last one showed: the moment is placed no
    // further than that past it.
    const double aheadMs = kAheadFrames * frameMs_;
    const auto movedOn = [&](qint64 fromNs, double rate, qint64 untilNs) {
        const double moved = double(clockNs - fromNs) / 1e6 * rate;
        const bool stalled = rate > 0 && double(untilNs - fromNs) / 1e6 * rate > aheadMs;
        return stalled ? std::min(moved, aheadMs) : moved;
    };
    if (startNs_ != 0) {
        // Counting in: the moment's distance from the start, on the lesson's time.
        return startMs_ + movedOn(startNs_, startRate_, now_());
    }
    if (anchors_.empty()) return 0;
    // The last report at or before the moment; before them all, the first.
    auto after = std::upper_bound(anchors_.begin(), anchors_.end(), clockNs,
                                  [](qint64 ns, const Anchor& a) { return ns < a.ns; });
    const auto anchor = after == anchors_.begin() ? anchors_.begin() : std::prev(after);
    const auto next = std::next(anchor);
    return anchor->ms +
           movedOn(anchor->ns, anchor->rate, next == anchors_.end() ? now_() : next->ns);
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

void TakeRecording::finishNow(int waitMs) {
    recording_ = false;
    if (!take_) return;
    recorder_.finishNow(waitMs);
    // A recorder that told neither: its files are not a take.
    take_.reset();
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
