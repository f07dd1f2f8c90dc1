#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <random>

#include "media/gst_media_engine.h"
#include "practice/beat_grid.h"

namespace stepview::practice {
class CountInRunner;
class CountInSounds;
}  // namespace stepview::practice

// A random walk through what a dancer does to the real engine in the practice view: play,
// pause, back to the start, seeks, frame steps, speed changes, the loop on and off, plays
// counted in, and lessons changed as Page Up and Page Down change them, on lessons whose
// frames carry their number, a seed fixing the walk. Whenever the engine reads playing
// (and no count-in is under way), the frame on show must move on: the time it stands still
// is watched throughout, from each action and each frame on.
namespace stepview::media::testing {

struct WalkFigures {
    int actions = 0;
    std::map<QString, int> byKind;  // the actions made, by kind
    // Times the engine read playing while the frame on show stood still longer than the
    // limit (500 ms), and of those, longer than the bound for a play that never goes on.
    int stalls = 0;
    int stuck = 0;
    qint64 longestStillMs = 0;  // the longest such time, whether or not a stall
    // For each stall: the actions that led to it, and how long it stood still.
    QStringList stallReports;
};

class EngineWalk {
public:
    static constexpr int kStallMs = 500;

    // lessons: files the walk goes through as Page Up and Page Down do. stuckMs: how long a
    // stall lasts before it counts as a play that never goes on again (the walk then goes on
    // with its next action, as a dancer would press a key).
    EngineWalk(GstMediaEngine& engine, QStringList lessons, quint32 seed, int stuckMs = 5000);
    ~EngineWalk();

    // Makes actions actions, and returns what was seen.
    WalkFigures run(int actions);

private:
    enum class Kind { Play, Pause, Home, Seek, Step, Speed, Loop, CountIn, Lesson, Tap };
    void act(Kind kind);
    void startPlay(qint64 fromMs);
    void openLesson(int index);
    void onFrame(int number);
    void onEnded();
    // Runs the event loop for ms, watching the frame on show.
    void watch(int ms);
    bool playing() const;
    void note(const QString& line);

    GstMediaEngine& engine_;
    QStringList lessons_;
    std::mt19937 random_;
    int stuckMs_;
    std::unique_ptr<practice::CountInSounds> sounds_;
    std::unique_ptr<practice::CountInRunner> runner_;
    practice::BeatGrid grid_{240, 0};
    int lesson_ = 0;
    double rate_ = 1.0;
    bool loopOn_ = false;
    qint64 loopA_ = 0, loopB_ = 0;
    bool countInOn_ = false;
    int shownNumber_ = -1;
    QElapsedTimer clock_;
    qint64 stillSinceMs_ = 0;  // the last action, move of the frame or start of a play
    bool stallCounted_ = false;
    bool stuckCounted_ = false;
    bool ended_ = false;          // the play ran to the lesson's end
    int moves_ = 0;               // moves of the frame on show so far
    std::deque<QString> recent_;  // the latest actions, for a stall's report
    WalkFigures figures_;
};

}  // namespace stepview::media::testing
