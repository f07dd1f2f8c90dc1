// What the practice view remembers per lesson, through the library's practice memory.
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {
namespace {

using PracticeMemoryViewTest = PracticeWindowFixture;

TEST_F(PracticeMemoryViewTest, WhatWasSetComesBackWhenTheLessonOpensAgainAfterARestart) {
    open(1);
    for (int i = 0; i < 5; ++i) press(Qt::Key_BracketLeft);
    press(Qt::Key_M);
    engine->showFrame(1200);
    press(Qt::Key_A);
    engine->showFrame(3400);
    press(Qt::Key_B);
    press(Qt::Key_L);
    press(Qt::Key_G);
    press(Qt::Key_R);
    engine->showFrame(2300);
    press(Qt::Key_Space);
    closeView();

    // A new memory read from the file, as after a restart.
    open(1);
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.75);
    EXPECT_TRUE(view->mirrored());
    EXPECT_EQ(view->loop().a(), 1200);
    EXPECT_EQ(view->loop().b(), 3400);
    EXPECT_TRUE(view->loop().loopOn());
    EXPECT_EQ(view->loop().gapSeconds(), 1);
    EXPECT_TRUE(view->loop().trainerOn());
    EXPECT_EQ(engine->log, (QStringList{"source B-12.mpg", "rate 0.75", "seek 2300", "play"}));
    // Only the lesson practised has an entry; the others open with the defaults.
    press(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
    EXPECT_FALSE(view->mirrored());
    EXPECT_TRUE(lessonOnDisk("C-3").isEmpty());
}

TEST_F(PracticeMemoryViewTest, ChangesAreWrittenWithinASecondAndTheLogCountsLoops) {
    open(1);
    press(Qt::Key_M);
    EXPECT_TRUE(lessonOnDisk("B-12").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(lessonOnDisk("B-12").value("mirror").toBool(), 10000);

    engine->showFrame(0);
    press(Qt::Key_A);
    engine->showFrame(200);
    press(Qt::Key_B);
    press(Qt::Key_L);
    engine->showFrame(0);
    playFrames(3 * 6);
    EXPECT_EQ(view->loop().repeatsCompleted(), 3);
    closeView();
    EXPECT_EQ(lessonOnDisk("B-12").value("loops").toInt(), 3);
    open(1);
    EXPECT_EQ(view->controlBar()->logLabelText(), QStringLiteral("practised 0 min \u00b7 3 loops"));
}

TEST_F(PracticeMemoryViewTest, AGarbledMemoryIsNoticedOnceAndTheViewStartsAfresh) {
    QFile file(drive.filePath("cvglim/wd/practice.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"lessons\": ");
    file.close();
    open(1);
    EXPECT_TRUE(view->videoView()->notice().contains("practice.json"))
        << view->videoView()->notice().toStdString();
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
    press(Qt::Key_M);
    closeView();
    EXPECT_TRUE(QFile::exists(drive.filePath("cvglim/wd/practice.json.bad")));
    EXPECT_TRUE(lessonOnDisk("B-12").value("mirror").toBool());
}

}  // namespace
}  // namespace stepview::testing
