// The counts on the beat in the practice view, with the scripted media engine: the keys, the
// counts over the picture, the count-in before a play and before each repeat of the loop,
// loop marks on the counts, and the counts remembered per lesson.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>

#include "practice_window_fixture.h"

namespace stepview::testing {
namespace {

using practice::BeatSettings;

class PracticeCountsViewTest : public PracticeWindowFixture {
protected:
    practice::PracticeCounts& counts() { return *view->counts(); }

    // Bright (white) pixels of the count in the left and the right half of the picture's top.
    std::pair<int, int> whiteInTopHalves() {
        practice::VideoView* video = view->videoView();
        const QImage shot = video->grab().toImage();
        const QRect frame = video->frameRect();
        int left = 0, right = 0;
        for (int y = frame.top(); y < frame.top() + frame.height() / 3; ++y)
            for (int x = frame.left(); x <= frame.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 220 && c.green() > 220 && c.blue() > 220)
                    ++(x < frame.center().x() ? left : right);
            }
        return {left, right};
    }
};

TEST_F(PracticeCountsViewTest, TheKeysTapTheTempoAndMarkAndMoveTheOne) {
    open(1);
    for (int i = 0; i < 8; ++i) {
        engine->showFrame(1000 + i * 333);
        press(Qt::Key_T);
    }
    EXPECT_NEAR(counts().settings().bpm, 180.2, 0.1);
    EXPECT_EQ(view->videoView()->notice(), "180 BPM");

    engine->showFrame(2000);
    press(Qt::Key_1);
    EXPECT_EQ(counts().settings().one, 2000);
    press(Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(counts().settings().one, 2040);
    EXPECT_EQ(engine->frameTime(), 2000);  // the picture stays where it was
    press(Qt::Key_Comma, Qt::AltModifier);
    EXPECT_EQ(counts().settings().one, 2000);

    // The counts follow the frame on show, also after a step.
    engine->showFrame(2000 + 4 * 333);
    EXPECT_EQ(counts().countOnShow(), 5);
    press(Qt::Key_Comma);
    EXPECT_EQ(counts().countOnShow(), 4);
}

TEST_F(PracticeCountsViewTest, TheCountShowsUnmirroredInTheTopRightCornerUntilC) {
    open(1);
    press(Qt::Key_Space);  // paused
    counts().setSettings({180, 0, true, false});
    engine->showFrame(1000);
    press(Qt::Key_M);  // mirrored: the count is not
    ASSERT_TRUE(view->mirrored());
    const auto [left, right] = whiteInTopHalves();
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 50);

    press(Qt::Key_C);
    EXPECT_FALSE(counts().settings().counts);
    // Once the notice ("Counts off") has faded, nothing white is left at the top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->videoView()->notice().isEmpty(); }, 5000));
    EXPECT_EQ(whiteInTopHalves(), std::make_pair(0, 0));
}

// Taps at 180 BPM whose key events the busy main thread hands on late: the lesson has moved
// on by then, irregularly, but each event carries the time its key went down.
TEST_F(PracticeCountsViewTest, ATapCountsWhenItsKeyWentDownHoweverLateItIsHandled) {
    open(1);
    const int lateMs[] = {0, 300, 40, 250, 10, 380, 0, 120};
    for (int i = 0; i < 8; ++i) {
        engine->showFrame(1000 + i * 333 + lateMs[i]);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, "t");
        key.setTimestamp(500000 + i * 333);
        QCoreApplication::sendEvent(view, &key);
    }
    EXPECT_NEAR(counts().settings().bpm, 180, 1);
    // A key held down taps once.
    const double bpm = counts().settings().bpm;
    for (int i = 1; i <= 3; ++i) {
        engine->showFrame(1000 + (8 + i) * 333);
        QKeyEvent held(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, "t", true);
        held.setTimestamp(500000 + 8 * 333 + i * 30);
        QCoreApplication::sendEvent(view, &held);
    }
    EXPECT_EQ(counts().settings().bpm, bpm);
}

TEST_F(PracticeCountsViewTest, TheTempoIsTypedInTheBarAndNudgedByShiftTAndCtrlT) {
    open(1);
    QLineEdit* field = view->controlBar()->tempoField();
    EXPECT_TRUE(field->text().isEmpty());
    field->setFocus();
    QTest::keyClicks(field, "172");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(counts().settings().bpm, 172);
    EXPECT_FALSE(field->hasFocus());
    press(Qt::Key_T, Qt::ShiftModifier);
    EXPECT_EQ(counts().settings().bpm, 173);
    press(Qt::Key_T, Qt::ControlModifier);
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(counts().settings().bpm, 171);
    EXPECT_EQ(field->text(), "171");
    EXPECT_EQ(view->videoView()->notice(), "171 BPM");
    // Escape gives typing up: the tempo stays.
    field->setFocus();
    QTest::keyClicks(field, "9");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(counts().settings().bpm, 171);
    view->act(practice::Action::Mirror);  // the bar shows the state afresh
    EXPECT_EQ(field->text(), "171");
}

TEST_F(PracticeCountsViewTest, APlayIsCountedInAndStartsOnTheNextOne) {
    open(1);
    press(Qt::Key_Space);  // paused
    counts().setSettings({180, 1000, true, false});
    press(Qt::Key_K);
    EXPECT_TRUE(counts().settings().countIn);
    engine->showFrame(1500);
    engine->clearLog();
    press(Qt::Key_Space);
    // Waits on the next one, to start one interval after "eight" (four of 333 ms).
    EXPECT_EQ(engine->log, (QStringList{"seek 3667", "cue, play in 1333"}));
    EXPECT_TRUE(counts().countingIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->log.contains("play"); }, 20000));
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Playing);

    // Space during a count-in holds it: the lesson waits and never starts.
    press(Qt::Key_Space);
    engine->clearLog();
    press(Qt::Key_Space);
    ASSERT_TRUE(counts().countingIn());
    press(Qt::Key_Space);
    EXPECT_FALSE(counts().countingIn());
    QTest::qWait(1500);  // longer than the count-in (1333 ms)
    EXPECT_FALSE(engine->log.contains("play"));
}

TEST_F(PracticeCountsViewTest, EachRepeatOfTheLoopIsCountedInFromTheOne) {
    open(1);
    counts().setSettings({180, 1000, true, true});
    // A and B land on the nearest counts.
    engine->showFrame(3680);
    press(Qt::Key_A);
    engine->showFrame(5320);
    press(Qt::Key_B);
    EXPECT_EQ(view->loop().a(), 3667);
    EXPECT_EQ(view->loop().b(), 5333);
    press(Qt::Key_L);

    engine->clearLog();
    engine->playFrames(60);  // on past B
    EXPECT_TRUE(counts().countingIn());
    EXPECT_TRUE(engine->log.contains("seek 3667"));
    EXPECT_FALSE(engine->log.contains("play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->log.contains("play"); }, 20000));
    EXPECT_EQ(view->loop().repeatsCompleted(), 1);
    // With the count-in on but no 1, a repeat starts again on A at once.
    counts().setSettings({180, -1, true, true});
    engine->clearLog();
    engine->playFrames(60);
    EXPECT_FALSE(counts().countingIn());
    EXPECT_EQ(engine->log.mid(0, 1), QStringList{"seek 3667"});
    EXPECT_EQ(view->loop().repeatsCompleted(), 2);
}

TEST_F(PracticeCountsViewTest, TheCountsAreRememberedPerLesson) {
    open(1);
    counts().setSettings({182.4, 1240, true, false});
    press(Qt::Key_C);
    press(Qt::Key_K);
    closeView();
    EXPECT_EQ(lessonOnDisk("B-12").value("bpm").toDouble(), 182.4);

    open(1);
    EXPECT_EQ(counts().settings(), (BeatSettings{182.4, 1240, false, true}));
    press(Qt::Key_PageDown);
    EXPECT_EQ(counts().settings(), BeatSettings{});
}

}  // namespace
}  // namespace stepview::testing
