#include <gtest/gtest.h>

#include <QFile>

#include "practice/practice_loop.h"
#include "practice/practice_recorder.h"
#include "tests/practice/stand_in_engine.h"
#include "tests/support/test_library.h"

using namespace stepview::practice;
using stepview::store::PracticeLogData;

namespace {

const QDate kDay(2026, 12, 31);

// A session across midnight: each repeat is logged on the day it completed, with the time
// played since the one before and the speed it played at (the trainer raises it after);
// a loop of one frame repeats without counting and logs nothing; the time played after the
// last repeat is logged without one when the lesson is left.
TEST(PracticeRecorderTest, RepeatsAreLoggedWithTheirTimeAndSpeedOnTheirDay) {
    StandInEngine engine;
    engine.speed = 0.6;
    QDateTime now(kDay, QTime(23, 58));
    PracticeRecorder recorder(engine, [&] { return now; });
    PracticeLoop loop;
    loop.setA(1000);
    loop.setB(3000);
    loop.setLoopOn(true);
    loop.setTrainerOn(true);
    loop.setSpeed(0.6);

    recorder.lessonOpened("B-12", 60000);  // played before, in an earlier session
    const auto repeat = [&](qint64 playedMs) {
        if (recorder.completeRepeat(loop, playedMs)) engine.speed = loop.speed();
    };
    repeat(63300);  // at 0.6; the trainer makes it 0.65
    now = QDateTime(kDay, QTime(23, 59, 59));
    repeat(66400);  // at 0.65
    now = QDateTime(kDay.addDays(1), QTime(0, 0, 2));
    repeat(69400);  // at 0.7, the next day
    recorder.setSection("Turn");
    repeat(71000);
    loop.setA(2000);
    loop.setB(2020);  // less than a frame: no repeat counts
    repeat(71500);
    recorder.lessonLeft(72000);

    PracticeLogData expected;
    expected["B-12"][""][kDay] = {6400, 2, 0.65, 0.65};
    expected["B-12"][""][kDay.addDays(1)] = {3000, 1, 0.7, 0.7};
    expected["B-12"]["Turn"][kDay.addDays(1)] = {2600, 1, 0.75, 0.75};
    EXPECT_EQ(recorder.log().unsaved(), expected);
}

// Played to its end without a loop, the whole lesson counts as a repeat; another lesson
// starts from its own time played, its section back to the lesson's own. A repeat completed
// elsewhere (a routine's section) is logged as given.
TEST(PracticeRecorderTest, APlayThroughAndARepeatFromElsewhereAreLogged) {
    StandInEngine engine;
    const QDateTime now(kDay, QTime(18, 0));
    PracticeRecorder recorder(engine, [&] { return now; });
    recorder.lessonOpened("B-12", 0);
    recorder.setSection("Turn");
    recorder.playedThrough(6000);
    recorder.lessonLeft(6000);  // nothing played since
    recorder.lessonOpened("C-3", 5000);
    engine.speed = 0.8;
    recorder.playedThrough(8000);
    recorder.repeatCompleted("D-1", "Spin", 0.9, 1.5);

    PracticeLogData expected;
    expected["B-12"][""][kDay] = {6000, 1, 1.0, 1.0};
    expected["C-3"][""][kDay] = {3000, 1, 0.8, 0.8};
    expected["D-1"]["Spin"][kDay] = {90000, 1, 0.9, 0.9};
    EXPECT_EQ(recorder.log().unsaved(), expected);
}

// While the lesson plays, what is logged waits (a save rewrites the whole log); leaving the
// lesson saves it.
TEST(PracticeRecorderTest, WhatIsLoggedIsSavedOnceTheLessonIsLeft) {
    stepview::testing::TestLibrary drive;
    QFile video(drive.filePath("cvglim/av/B-12.mpg"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("video");
    video.close();
    StandInEngine engine;
    PracticeRecorder recorder(engine);
    PracticeLoop loop;
    recorder.lessonOpened("B-12", 0);
    recorder.completeRepeat(loop, 4000);
    EXPECT_EQ(recorder.save(), QString());
    EXPECT_TRUE(stepview::store::readPracticeLog().lessons.isEmpty());
    recorder.lessonLeft(5000);
    EXPECT_EQ(recorder.save(), QString());
    EXPECT_FALSE(recorder.log().hasUnsaved());
    const stepview::store::DayPractice today =
        stepview::store::readPracticeLog().lessons.value("B-12").value("").value(
            QDate::currentDate());
    EXPECT_EQ(today, (stepview::store::DayPractice{5000, 1, 1.0, 1.0}));
}

}  // namespace
