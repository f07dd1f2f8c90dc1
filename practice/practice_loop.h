#pragma once

#include <QtGlobal>

// The practice settings of the lesson on show and the rules of the loop and the speed
// trainer, apart from any window or media layer: the view feeds it the frames it is given
// and carries out what it answers.
namespace stepview::practice {

inline constexpr double kMinSpeed = 0.25;
inline constexpr double kMaxSpeed = 2.0;
inline constexpr double kSpeedStep = 0.05;
// The speed trainer raises the speed up to here.
inline constexpr double kTrainerTop = 1.0;

class PracticeLoop {
public:
    // --- Speed: 0.25 to 2.00 in steps of 0.05 ---
    double speed() const { return speed_; }
    void setSpeed(double speed);
    void slower() { setSpeed(speed_ - kSpeedStep); }
    void faster() { setSpeed(speed_ + kSpeedStep); }

    // --- The loop's marks, in milliseconds of the video; -1 while unset ---
    qint64 a() const { return a_; }
    qint64 b() const { return b_; }
    // A mark at or beyond the other one clears the other one.
    void setA(qint64 ms);
    void setB(qint64 ms);
    void clearMarks() { a_ = b_ = -1; }

    bool loopOn() const { return loopOn_; }
    void setLoopOn(bool on) { loopOn_ = on; }
    // The pause between two repeats: 0, 1, 2, 4 seconds; next() goes round them.
    int gapSeconds() const { return gapSeconds_; }
    void setGapSeconds(int seconds);
    void nextGap();
    bool trainerOn() const { return trainerOn_; }
    void setTrainerOn(bool on) { trainerOn_ = on; }

    // Where the loop starts: A, or the lesson's start.
    qint64 start() const { return a_ >= 0 ? a_ : 0; }

    // True when a frame at frameMs lies past the loop's end: the loop is on, B is set and
    // the frame is later than B. Such a frame is not shown; the view repeats the loop.
    bool pastEnd(qint64 frameMs) const { return loopOn_ && b_ >= 0 && frameMs > b_; }

    // A repeat of the loop is complete: counted, and with the trainer on the speed goes up
    // a step, up to 1.00 (a faster speed is left). True when the speed changed. A loop that
    // holds no more than one frame (a one-frame lesson, marks closer than a frame) shows no
    // movement and repeats as fast as the frame can be shown again: its repeats are not
    // counted, nor do they raise the speed. The length of the lesson (to which a loop
    // without B runs) and the time of one frame are given in milliseconds; either unknown
    // (-1, 0), the repeat counts.
    bool completeRepeat(qint64 durationMs = -1, double frameMs = 0);
    int repeatsCompleted() const { return repeats_; }
    void setRepeatsCompleted(int repeats) { repeats_ = repeats; }

private:
    double speed_ = 1.0;
    qint64 a_ = -1;
    qint64 b_ = -1;
    bool loopOn_ = false;
    int gapSeconds_ = 0;
    bool trainerOn_ = false;
    int repeats_ = 0;
};

}  // namespace stepview::practice
