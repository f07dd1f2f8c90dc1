#include "practice/camera_delay.h"

#include <algorithm>

namespace stepview::practice {

namespace {

constexpr qint64 kNsPerMs = 1000000;

}  // namespace

CameraDelay::CameraDelay(std::function<qint64()> now) : now_(std::move(now)) {}

void CameraDelay::setDelayMs(qint64 ms) {
    delayNs_ = std::clamp<qint64>(ms, 0, kMaxDelayMs) * kNsPerMs;
    prune();
}

void CameraDelay::add(const player::CameraFrame& frame) {
    if (!frames_.empty() && frame.clockNs < frames_.back().clockNs) return;
    frames_.push_back(frame);
    bytes_ += frame.jpeg.size();
    prune();
}

void CameraDelay::clear() {
    frames_.clear();
    bytes_ = 0;
    frozen_ = false;
    frozenNumber_ = frozenClockNs_ = -1;
}

qsizetype CameraDelay::indexAtOrBefore(qint64 clockNs) const {
    auto after = std::upper_bound(
        frames_.begin(), frames_.end(), clockNs,
        [](qint64 ns, const player::CameraFrame& frame) { return ns < frame.clockNs; });
    return qsizetype(after - frames_.begin()) - 1;
}

qsizetype CameraDelay::frozenIndex() const {
    // The frame frozen on, or the one nearest after it where it has gone.
    auto at = std::lower_bound(
        frames_.begin(), frames_.end(), frozenNumber_,
        [](const player::CameraFrame& frame, qint64 number) { return frame.number < number; });
    if (at == frames_.end()) return qsizetype(frames_.size()) - 1;
    return qsizetype(at - frames_.begin());
}

const player::CameraFrame* CameraDelay::shown() const {
    if (frames_.empty()) return nullptr;
    if (frozen_) return &frames_[size_t(frozenIndex())];
    const qsizetype index = indexAtOrBefore(now_() - delayNs_);
    return &frames_[size_t(std::max<qsizetype>(index, 0))];
}

bool CameraDelay::holding() const {
    return !frozen_ && !frames_.empty() && indexAtOrBefore(now_() - delayNs_) < 0;
}

void CameraDelay::freezeAt(qsizetype index) {
    const player::CameraFrame& frame = frames_[size_t(index)];
    frozenNumber_ = frame.number;
    frozenClockNs_ = frame.clockNs;
}

void CameraDelay::setFrozen(bool frozen) {
    if (frozen == frozen_) return;
    if (frozen) {
        if (frames_.empty()) return;
        const player::CameraFrame* onShow = shown();
        frozenNumber_ = onShow->number;
        frozenClockNs_ = onShow->clockNs;
        frozen_ = true;
    } else {
        frozen_ = false;
        frozenNumber_ = frozenClockNs_ = -1;
        prune();
    }
}

void CameraDelay::stepFrames(int frames) {
    if (!frozen_ || frames_.empty()) return;
    const qsizetype last = qsizetype(frames_.size()) - 1;
    freezeAt(std::clamp<qsizetype>(frozenIndex() + frames, 0, last));
}

void CameraDelay::moveMs(qint64 ms) {
    if (!frozen_ || frames_.empty()) return;
    const qint64 target = frames_[size_t(frozenIndex())].clockNs + ms * kNsPerMs;
    qsizetype index = std::max<qsizetype>(indexAtOrBefore(target), 0);
    // The nearer of the frames either side of the moment.
    if (index + 1 < qsizetype(frames_.size()) &&
        frames_[size_t(index + 1)].clockNs - target < target - frames_[size_t(index)].clockNs)
        ++index;
    freezeAt(index);
}

void CameraDelay::prune() {
    // Kept: the frames of the last minute (or of the delay, where longer), with the newest one
    // before that (it is on show until the next one is due); while frozen, those of the
    // minute before the frame frozen on too.
    qint64 cutoff = now_() - std::max(delayNs_, kKeptMs * kNsPerMs);
    if (frozen_) cutoff = std::min(cutoff, frozenClockNs_ - kKeptMs * kNsPerMs);
    while (frames_.size() >= 2 && (frames_[1].clockNs <= cutoff || bytes_ > kBudgetBytes)) {
        bytes_ -= frames_.front().jpeg.size();
        frames_.pop_front();
    }
}

}  // namespace stepview::practice
