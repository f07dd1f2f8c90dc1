#include "practice/count_in_runner.h"

namespace stepview::practice {

CountInRunner::CountInRunner(player::MediaEngine& engine, CountInSounds& sounds, QObject* parent)
    : QObject(parent), engine_(engine), sounds_(sounds) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const auto play = std::move(play_);
        play_ = nullptr;
        if (play) play();
    });
}

bool CountInRunner::start(const BeatGrid& grid, qint64 fromMs, qint64 endMs,
                          std::function<void()> play, QString* error) {
    cancel();
    const CountIn plan = planCountIn(grid, engine_.rate(), fromMs, endMs);
    if (plan.intervalMs <= 0) {
        if (error) *error = QStringLiteral("no tempo and one for a count-in");
        return false;
    }
    const QString sound = sounds_.fileFor(plan, error);
    if (sound.isEmpty()) return false;
    plan_ = plan;
    play_ = std::move(play);
    if (engine_.state() == player::MediaEngine::State::Playing) engine_.pause();
    engine_.seek(plan.startMs);
    // The engine starts the lesson on the sound's clock, one interval after "eight", where it
    // can: then the timer only tells the caller, and a late one makes no late start.
    if (!engine_.playCueThenPlay(sound, 4 * plan.intervalMs)) engine_.playCue(sound);
    timer_.start(int(plan.playMs));
    return true;
}

void CountInRunner::cancel() {
    if (!timer_.isActive()) return;
    timer_.stop();
    play_ = nullptr;
    engine_.playCue(QString());
}

}  // namespace stepview::practice
