#include "practice/take_pair.h"

#include <gtest/gtest.h>

#include <cmath>

#include "player/scripted_media_engine.h"

namespace {

using stepview::player::MediaEngine;
using stepview::player::testing::ScriptedMediaEngine;
using stepview::practice::SideTiming;
using stepview::practice::TakePair;

// A 25 fps lesson with its one at 1 s, 120 BPM; a 30 fps phone take whose dancer counted a
// little faster (125 BPM) and started 3 s before their one.
class TakePairTest : public ::testing::Test {
protected:
    void SetUp() override {
        lesson.fileDuration = 60000;
        take.fileDuration = 60000;
        take.fileFrameDuration = 1000.0 / 30;
        lesson.setSource(QUrl::fromLocalFile("/lessons/B-1.mpg"));
        // As the practice view passes on what the lesson's engine reports.
        lesson.setCallbacks({
            .changed = [this] { pair.lessonChanged(); },
            .failed = {},
            .frame = [this](const QImage&) { pair.lessonFrameShown(lesson.frameTime()); },
            .ended = {},
        });
        lesson.seek(2000);
    }
    void open(SideTiming takeTiming = {3000, 125, 30}) {
        pair.open(QUrl::fromLocalFile("/takes/B-1/take.mp4"), lessonTiming, takeTiming);
    }
    // How far the start of the take's frame lies from the count moment the lesson shows, in
    // take frames: at most a half where the take shows its frame nearest that moment.
    double framesOff() const {
        const double wanted = pair.clock().takePositionMs(lesson.frameTime());
        return std::abs(wanted - double(take.frameTime())) / take.fileFrameDuration;
    }
    // How many take frames lie between the one on show and the one that holds that moment.
    // The moment is the middle of the lesson's frame.
    int framesApart() const {
        const double wanted = pair.clock().takePositionMs(lesson.frameTime() + 20);
        return int(
            std::abs(std::floor((wanted - double(take.frameTime())) / take.fileFrameDuration)));
    }

    const SideTiming lessonTiming{1000, 120, 25};
    ScriptedMediaEngine lesson;
    ScriptedMediaEngine take;
    TakePair pair{lesson, take};
};

TEST_F(TakePairTest, OpensPausedOnTheLessonsCountWithTheLessonsSound) {
    open();
    EXPECT_EQ(take.source().fileName(), "take.mp4");
    EXPECT_EQ(take.state(), MediaEngine::State::Paused);
    EXPECT_LE(framesOff(), 0.5);  // two beats after the one: 3960 in the take
    EXPECT_EQ(take.frameTime(), 3966);
    EXPECT_FALSE(lesson.isMuted());
    EXPECT_TRUE(take.isMuted());
    EXPECT_EQ(pair.rateNote(), QStringLiteral("take at 0.96× to stay on the count"));
    open({3000, 115, 30});  // danced slower
    EXPECT_EQ(pair.rateNote(), QStringLiteral("take at 1.04× to stay on the count"));
    open({3000, 0, 30});  // no tempo tapped: the lesson's, and nothing to say
    EXPECT_EQ(pair.rateNote(), QString());
}

// Play, pause, seeks and the speed of the lesson act on the take too, at the rate that keeps
// the counts together; a pause leaves the two on the same count.
TEST_F(TakePairTest, PlayPauseSeekAndSpeedActOnBoth) {
    open();
    lesson.setRate(0.5);
    lesson.play();
    EXPECT_NEAR(take.rate(), 0.5 * 120 / 125, 1e-9);
    EXPECT_EQ(lesson.state(), MediaEngine::State::Playing);
    EXPECT_EQ(take.state(), MediaEngine::State::Playing);
    lesson.playFrames(10);
    take.playFrames(9);  // a little behind
    lesson.pause();
    EXPECT_EQ(take.state(), MediaEngine::State::Paused);
    EXPECT_LE(framesOff(), 0.5);
    for (const qint64 to : {qint64(0), qint64(17017), qint64(4000), qint64(59000)}) {
        lesson.seek(to);
        EXPECT_LE(framesOff(), 0.5) << to;
    }
    // A seek while both play.
    lesson.play();
    lesson.seek(30000);
    EXPECT_LE(framesOff(), 0.5);
    EXPECT_EQ(take.state(), MediaEngine::State::Playing);
}

// While both play, a take that fell behind or ran ahead (its decoder stalled, its frames
// came late) is set back on the count: on every lesson frame, the take shows the frame that
// holds the same count moment or one next to it.
TEST_F(TakePairTest, ATakeThatDriftsIsSetBackOnTheCount) {
    open();
    lesson.play();
    for (int n = 0; n < 200; ++n) {
        if (n % 10 != 0 && n < 100) take.playFrames(1);  // slower than the lesson's count
        if (n >= 100) take.playFrames(2);                // faster
        lesson.playFrames(1);
        EXPECT_LE(framesApart(), 1) << n;
    }
}

// Thirty steps each way: the lesson one frame at a time, the take to its frame nearest the
// same count.
TEST_F(TakePairTest, StepsMoveTheLessonAFrameAndTheTakeToTheSameCount) {
    open();
    for (const int direction : {1, -1}) {
        for (int i = 0; i < 30; ++i) {
            const qint64 before = lesson.frameTime();
            lesson.step(direction);
            EXPECT_EQ(lesson.frameTime(), before + 40 * direction);
            EXPECT_LE(framesOff(), 0.5) << i;
        }
    }
    EXPECT_EQ(lesson.frameTime(), 2000);
}

// A take that starts after the lesson's moment waits on its first frame until the lesson
// reaches it, then plays along.
TEST_F(TakePairTest, ATakeWaitsAtItsStartUntilTheLessonReachesIt) {
    open({200, 120, 30});  // its one 200 ms in: the lesson's 0.8 s is the take's start
    lesson.seek(0);
    lesson.play();
    EXPECT_EQ(take.state(), MediaEngine::State::Paused);
    EXPECT_EQ(take.frameTime(), 0);
    lesson.playFrames(25);
    EXPECT_EQ(take.state(), MediaEngine::State::Playing);
    EXPECT_LE(framesApart(), 1);
}

// U switches the sound between the sides; never both, and the lesson's again once the take
// is closed.
TEST_F(TakePairTest, OneSideSoundsNeverBoth) {
    open();
    for (const bool takeSounds : {true, false, true}) {
        pair.switchSound();
        EXPECT_EQ(pair.takeSounds(), takeSounds);
        EXPECT_EQ(lesson.isMuted(), takeSounds);
        EXPECT_EQ(take.isMuted(), !takeSounds);
    }
    open();  // another take keeps the choice
    EXPECT_TRUE(lesson.isMuted());
    EXPECT_FALSE(take.isMuted());
    pair.close();
    EXPECT_FALSE(lesson.isMuted());
}

TEST_F(TakePairTest, VAndHSwitchTheLayoutAndTabTheSideWithFocus) {
    using Layout = TakePair::Layout;
    const struct {
        void (TakePair::*key)();
        Layout after;
    } presses[] = {
        {&TakePair::switchStacked, Layout::Stacked},    {&TakePair::switchOver, Layout::Over},
        {&TakePair::switchOver, Layout::SideBySide},    {&TakePair::switchStacked, Layout::Stacked},
        {&TakePair::switchStacked, Layout::SideBySide},
    };
    for (const auto& press : presses) {
        (pair.*press.key)();
        EXPECT_EQ(pair.layout(), press.after);
    }
    pair.switchFocus();
    pair.look(pair.focus()).mirror = true;
    EXPECT_TRUE(pair.look(TakePair::Side::Take).mirror);
    EXPECT_FALSE(pair.look(TakePair::Side::Lesson).mirror);
}

}  // namespace
