#include "practice/take_pair.h"

#include <cmath>

namespace stepview::practice {

using player::MediaEngine;

TakePair::TakePair(MediaEngine& lesson, MediaEngine& take) : lesson_(lesson), take_(take) {}

void TakePair::open(const QUrl& take, const SideTiming& lesson, const SideTiming& takeTiming) {
    open_ = true;
    clock_ = SideClock(lesson, takeTiming);
    rateSet_ = 0;
    take_.setSource(take);
    applySound();
    applyRate();
    take_.pause();
    align(lesson_.frameTime() >= 0 ? lesson_.frameTime() : lesson_.position());
    lessonChanged();
}

void TakePair::close() {
    if (!open_) return;
    open_ = false;
    take_.stop();
    lesson_.setMuted(false);
}

void TakePair::setTiming(const SideTiming& lesson, const SideTiming& take) {
    clock_ = SideClock(lesson, take);
    if (!open_) return;
    rateSet_ = 0;
    applyRate();
    align(lesson_.frameTime() >= 0 ? lesson_.frameTime() : lesson_.position());
}

qint64 TakePair::takeDuration() const {
    const qint64 duration = take_.duration();
    return duration > 0 ? duration : 0;
}

bool TakePair::lessonPlays() const {
    return lesson_.state() == MediaEngine::State::Playing;
}

qint64 TakePair::seekTarget(qint64 lessonMs) const {
    // The middle of the frame rather than its start, so that an engine that rounds a time
    // down to its frames still lands on this one.
    const double fps = clock_.take().fps;
    return clock_.takeFrameMs(lessonMs, takeDuration()) + (fps > 0 ? qint64(500 / fps) : 0);
}

void TakePair::align(qint64 lessonMs) {
    if (!open_) return;
    take_.seek(seekTarget(lessonFrameStart(lessonMs)));
}

void TakePair::applyRate() {
    const double rate = clock_.takeRate(lesson_.rate());
    if (rate == rateSet_) return;
    rateSet_ = rate;
    take_.setRate(rate);
}

void TakePair::lessonChanged() {
    if (!open_) return;
    applyRate();
    const bool takePlays = take_.state() == MediaEngine::State::Playing;
    if (lessonPlays()) {
        const qint64 at = lesson_.frameTime() >= 0 ? lesson_.frameTime() : lesson_.position();
        const double wanted = clock_.takePositionMs(at);
        const qint64 duration = takeDuration();
        if (!takePlays && wanted >= 0 && (duration == 0 || wanted < double(duration))) take_.play();
    } else if (takePlays) {
        take_.pause();
        align(lesson_.frameTime() >= 0 ? lesson_.frameTime() : lesson_.position());
    }
}

qint64 TakePair::lessonFrameStart(qint64 ms) const {
    // A time sought in the middle of a frame reads as that time while the frame shows: the
    // count moment is the frame's own. A frame's start rounded down to the millisecond is
    // still its own, while a step back is sought a millisecond short of the frame it leaves.
    const double frame = lesson_.frameDuration();
    if (frame <= 0 || ms < 0) return ms;
    return qint64(std::llround(std::floor((double(ms) + 0.999) / frame) * frame));
}

void TakePair::lessonFrameShown(qint64 ms) {
    if (!open_) return;
    ms = lessonFrameStart(ms);
    applyRate();
    if (!lessonPlays()) return align(ms);
    // The moment at the middle of the lesson's frame: the lesson's frames and the take's
    // come at their own times, and a frame's start would lag the take's by up to a frame.
    const qint64 middle = ms + qint64(lesson_.frameDuration() / 2);
    const double wanted = clock_.takePositionMs(middle);
    const qint64 duration = takeDuration();
    const bool running = take_.state() == MediaEngine::State::Playing;
    if (wanted < 0 || (duration > 0 && wanted >= double(duration))) {
        // Before the take's start or past its end: it waits on its first or last frame.
        if (running) take_.pause();
        return;
    }
    const double frame = take_.frameDuration() > 0 ? take_.frameDuration() : 40.0;
    const qint64 at = take_.frameTime() >= 0 ? take_.frameTime() : take_.position();
    // A take frame spans [at, at + frame): it is right while the count moment lies in it or
    // in the frame either side.
    if (std::abs(std::floor((wanted - double(at)) / frame)) > 1) take_.seek(seekTarget(ms));
    if (!running) take_.play();
}

QString TakePair::rateNote() const {
    if (!open_ || !clock_.takeRateDiffers()) return {};
    return QStringLiteral("take at %1× to stay on the count").arg(clock_.takeRate(1.0), 0, 'f', 2);
}

void TakePair::setTakeSounds(bool take) {
    takeSounds_ = take;
    applySound();
}

void TakePair::applySound() {
    if (!open_) return;
    lesson_.setMuted(takeSounds_);
    take_.setMuted(!takeSounds_);
}

void TakePair::switchStacked() {
    layout_ = layout_ == Layout::Stacked ? Layout::SideBySide : Layout::Stacked;
}

void TakePair::switchOver() {
    layout_ = layout_ == Layout::Over ? Layout::SideBySide : Layout::Over;
}

}  // namespace stepview::practice
