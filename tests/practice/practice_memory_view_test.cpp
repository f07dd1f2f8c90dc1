// What the practice view remembers per lesson, through the library's practice memory.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include "library/lesson_deletion.h"
#include "store/deletion.h"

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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lessonOnDisk("B-12").value("mirror").toBool(); }, 10000));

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

// A lesson deleted from outside while the view has it open: what the view goes on to save
// does not bring its entry back, and the lesson added again under its code starts afresh.
TEST_F(PracticeMemoryViewTest, ALessonRemovedFromOutsideIsNotWrittenBack) {
    using store::Field;
    writeIndexRecords({{1, record({{Field::Code, "A-0"}, {Field::Description, "Home"}})},
                       {2, record({{Field::Code, "B-12"}, {Field::Description, "Twelve"}})},
                       {3, record({{Field::Code, "C-3"}, {Field::Description, "Three"}})}});
    open(1);
    press(Qt::Key_M);
    // Waited for and asserted: a QTRY_ macro that times out does not fail a GoogleTest test.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lessonOnDisk("B-12").value("mirror").toBool(); }, 10000));

    const store::DeletionResult removed = library::deleteLesson("B-12", 2);
    ASSERT_EQ(removed.outcome, store::DeletionResult::Outcome::Deleted)
        << removed.error.toStdString();
    ASSERT_TRUE(lessonOnDisk("B-12").isEmpty());
    press(Qt::Key_R);
    press(Qt::Key_BracketLeft);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->videoView()->notice().contains("B-12"); }, 10000));
    EXPECT_TRUE(view->videoView()->notice().contains("no longer kept"))
        << view->videoView()->notice().toStdString();
    closeView();
    EXPECT_TRUE(lessonOnDisk("B-12").isEmpty());

    QTest::qWait(20);  // the new video's time differs from the old one's
    writeVideo("B-12");
    open(1);
    EXPECT_FALSE(view->mirrored());
    EXPECT_FALSE(view->loop().trainerOn());
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
}

// Another program holding the library's lock delays a save, which the view never waits
// for: it says so, naming the file, and saves once the lock is free.
TEST_F(PracticeMemoryViewTest, ASaveWaitsForTheLockWithoutHoldingTheViewAndIsMadeLater) {
    QLockFile other(drive.filePath("cvglim/wd/wd.lock"));
    ASSERT_TRUE(other.tryLock(0));
    open(1);
    press(Qt::Key_M);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->videoView()->notice().contains("not saved yet"); }, 10000));
    EXPECT_TRUE(view->videoView()->notice().contains("practice.json"))
        << view->videoView()->notice().toStdString();
    EXPECT_TRUE(lessonOnDisk("B-12").isEmpty());
    press(Qt::Key_R);
    other.unlock();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lessonOnDisk("B-12").value("trainer").toBool(); }, 10000));
    EXPECT_TRUE(lessonOnDisk("B-12").value("mirror").toBool());
    EXPECT_TRUE(memory->writable());
}

// A one-frame lesson on a loop comes round at once, again and again: no loop is counted.
TEST_F(PracticeMemoryViewTest, AOneFrameLessonOnALoopCountsNoLoops) {
    setUpEngine = [](Engine& made) { made.fileDuration = 40; };
    open(1);
    press(Qt::Key_L);
    for (int i = 0; i < 100; ++i) engine->reachEnd();
    EXPECT_EQ(view->loop().repeatsCompleted(), 0);
    EXPECT_EQ(engine->state(), Engine::State::Playing);
    closeView();
    EXPECT_EQ(lessonOnDisk("B-12").value("loops").toInt(), 0);
}

}  // namespace
}  // namespace stepview::testing
