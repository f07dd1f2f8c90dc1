#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "player/media_engine.h"
#include "practice/count_in.h"
#include "practice/count_in_sound.h"

// Counts a play in: the lesson waits, paused, on the next "one", the engine sounds "five,
// six, seven, eight" at the tempo times the speed, and one count after "eight" the lesson
// plays: started by the engine on the sound's clock where it can, else on a timer here.
namespace stepview::practice {

class CountInRunner final : public QObject {
    Q_OBJECT

public:
    CountInRunner(player::MediaEngine& engine, CountInSounds& sounds, QObject* parent = nullptr);

    // Counts in a play from fromMs to endMs (the loop's end, or -1 for the lesson's end) on
    // grid, at the engine's speed; play is called when the lesson is to start, and plays the
    // engine as ever (an engine that times the start itself starts the lesson on time however
    // late this comes, and its play keeps that time). False, with
    // nothing done, when there is no count-in to make: no tempo or one, or its sound cannot
    // be made (error says why); the caller then plays at once. A count-in under way is
    // cancelled first.
    bool start(const BeatGrid& grid, qint64 fromMs, qint64 endMs, std::function<void()> play,
               QString* error = nullptr);
    // Stops a count-in under way: the counts stop and the lesson stays paused.
    void cancel();
    bool running() const { return timer_.isActive(); }
    // The count-in under way, or the last one.
    const CountIn& plan() const { return plan_; }

private:
    player::MediaEngine& engine_;
    CountInSounds& sounds_;
    QTimer timer_;
    CountIn plan_;
    std::function<void()> play_;
};

}  // namespace stepview::practice
