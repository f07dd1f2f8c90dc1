// Figures for a take played beside its lesson, aligned on the count: a 25 fps lesson at
// 120 BPM and a 30 fps take of the same steps danced at 125 BPM, through the side clock and
// the take's follower (practice/take_pair.h), on scripted engines whose frames come when a
// simulated clock says (the lesson's at its speed, the take's at the rate it is given):
// - after 5 minutes of play at 0.5x and at 1.0x, how many take frames lie between the one on
//   show and the one holding the lesson's count moment, over every lesson frame;
// - after 50 random seeks and 30 steps each way, how far the take's frame lies from that
//   moment, in take frames.
// What the real decoders add (late frames, seeks that land late) is not in these figures.
#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "player/scripted_media_engine.h"
#include "practice/take_pair.h"

using namespace stepview;
using player::testing::ScriptedMediaEngine;
using practice::SideTiming;
using practice::TakePair;

namespace {

constexpr double kLessonFrame = 40.0;
constexpr double kTakeFrame = 1000.0 / 30;

struct Sides {
    ScriptedMediaEngine lesson;
    ScriptedMediaEngine take;
    TakePair pair{lesson, take};

    Sides() {
        lesson.fileDuration = 11 * 60000;
        lesson.fileFrameDuration = kLessonFrame;
        take.fileDuration = 11 * 60000;
        take.fileFrameDuration = kTakeFrame;
        lesson.setSource(QUrl::fromLocalFile("/lessons/B-1.mpg"));
        lesson.setCallbacks(
            {.changed = [this] { pair.lessonChanged(); },
             .failed = {},
             .frame = [this](const QImage&) { pair.lessonFrameShown(lesson.frameTime()); },
             .ended = {}});
        lesson.seek(1000);
        pair.open(QUrl::fromLocalFile("/takes/B-1/t.mp4"), {1000, 120, 25}, {2500, 125, 30});
    }
    double wanted() const { return pair.clock().takePositionMs(lesson.frameTime()); }
    // Between the take's frame on show and the one holding the middle of the lesson's frame.
    int framesApart() const {
        const double middle = pair.clock().takePositionMs(lesson.frameTime() + 20);
        return int(std::abs(std::floor((middle - double(take.frameTime())) / kTakeFrame)));
    }
    double framesOff() const { return std::abs(wanted() - double(take.frameTime())) / kTakeFrame; }
};

void play(double speed) {
    Sides s;
    s.lesson.setRate(speed);
    s.lesson.play();
    // Media time of each side at simulated wall time t: from where it was when play began.
    const double lessonStart = double(s.lesson.frameTime());
    double takeStart = double(s.take.frameTime());
    int worst = 0, within = 0, frames = 0, seeks = 0;
    qint64 takeShown = s.take.frameTime();
    for (double wall = 0; wall < 5 * 60000; wall += 1) {
        const double lessonMs = lessonStart + wall * speed;
        const qint64 lessonFrame = qint64(std::floor(lessonMs / kLessonFrame) * kLessonFrame);
        const double takeMs = takeStart + wall * s.take.rate();
        const qint64 takeFrame =
            qint64(std::ceil(std::floor(takeMs / kTakeFrame) * kTakeFrame - 1e-6));
        if (takeFrame != takeShown && takeFrame > s.take.frameTime()) s.take.showFrame(takeFrame);
        takeShown = takeFrame;
        if (lessonFrame != s.lesson.frameTime()) {
            const qint64 before = s.take.frameTime();
            s.lesson.showFrame(lessonFrame);
            if (s.take.frameTime() != before) {
                // The follower set the take right: its clock goes on from there.
                ++seeks;
                takeStart = double(s.take.frameTime()) - wall * s.take.rate();
            }
            const int apart = s.framesApart();
            worst = std::max(worst, apart);
            within += apart <= 1;
            ++frames;
        }
    }
    std::printf(
        "  %.1fx, 5 minutes: %d lesson frames, %.2f%% with the take within one frame, "
        "worst %d take frames apart, %d corrections\n",
        speed, frames, 100.0 * within / frames, worst, seeks);
}

void seeksAndSteps() {
    Sides s;
    std::mt19937 random(32);
    std::uniform_int_distribution<qint64> anywhere(0, 10 * 60000);
    double worstSeek = 0, worstStep = 0;
    for (int i = 0; i < 50; ++i) {
        s.lesson.seek(anywhere(random));
        worstSeek = std::max(worstSeek, s.framesOff());
    }
    for (const int direction : {1, -1}) {
        for (int i = 0; i < 30; ++i) {
            s.lesson.step(direction);
            worstStep = std::max(worstStep, s.framesOff());
        }
    }
    std::printf("  50 random seeks: worst %.2f take frames from the count moment\n", worstSeek);
    std::printf("  30 steps each way: worst %.2f take frames from the count moment\n", worstStep);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("side by side: 25 fps lesson at 120 BPM, 30 fps take at 125 BPM\n");
    play(0.5);
    play(1.0);
    seeksAndSteps();
    return 0;
}
