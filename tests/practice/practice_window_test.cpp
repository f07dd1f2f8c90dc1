// The practice view's window, picture, keys and mouse, with the scripted media engine.
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QToolButton>

#include "player/video_player.h"
#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {
namespace {

// Each test gets a fresh temporary library holding A-0, B-12 and C-3, and TearDown closes any view
// that is still open, so no view or engine state carries over from one test to the next.
class PracticeWindowTest : public PracticeWindowFixture {};

TEST_F(PracticeWindowTest, OpensOnTheLessonTitledByItsCodeCentredAtFourFifthsOfTheScreen) {
    open(1);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("B-12 \u2013 Practice \u2013 StepView"));
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(view->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QSize times 0.8 rounds each side on its own, so a 1920 x 1040 available area gives 1536 x
    // 832. The centre check allows 2 pixels of Manhattan distance to absorb that rounding.
    EXPECT_EQ(view->geometry().size(), available.size() * 0.8);
    EXPECT_LE((view->geometry().center() - available.center()).manhattanLength(), 2);
    // The lesson's video plays at once, from its start.
    EXPECT_EQ(engine->log, (QStringList{"source B-12.mpg", "rate 1.00", "play"}));
    // engine is the first engine the factory made, which is the lesson's engine. Take engines go
    // to takeEngine.
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Playing);
}

TEST_F(PracticeWindowTest, ThePictureKeepsItsTrueProportionsAndIsMirroredByTheKey) {
    // setUpEngine runs inside the factory on every engine it makes, before the view first uses
    // that engine.
    setUpEngine = [](Engine& e) {
        // Wide pixels: 352 x 240 decoded, 4:3 to be seen.
        e.fileFrameSize = QSize(352, 240);
        e.fileDisplaySize = QSize(320, 240);
    };
    open();
    // A 1000 x 500 window is wider than 4:3, so the picture is limited by height. It fills the
    // view's height, and black bars sit left and right of it.
    view->resize(1000, 500);
    engine->showFrame(0);
    practice::VideoView* video = view->videoView();
    const QRect frame = video->frameRect();
    EXPECT_NEAR(double(frame.width()) / frame.height(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(frame.height(), video->height());
    EXPECT_LE(qAbs(frame.center().x() - video->rect().center().x()), 1);
    // Black bars beside it.
    EXPECT_EQ(video->grab().toImage().pixelColor(2, video->height() / 2), QColor(Qt::black));

    // The test expects the scripted frame to read red at the left probe point and blue there once
    // mirrored, so mirroring flips the picture left to right.
    EXPECT_EQ(leftOfPicture(), QColor(Qt::red));
    press(Qt::Key_M);
    EXPECT_TRUE(view->mirrored());
    EXPECT_EQ(leftOfPicture(), QColor(Qt::blue));
    press(Qt::Key_M);
    EXPECT_EQ(leftOfPicture(), QColor(Qt::red));
}

TEST_F(PracticeWindowTest, TheKeysDoWhatTheirTableSays) {
    open();
    engine->showFrame(2000);
    // Every case clears the log first, so each row compares only what its own key asked of the
    // engine. The rows share one view and one position, so their order matters.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList log;  // what the engine was asked
    } cases[] = {
        {"Space pauses", Qt::Key_Space, Qt::NoModifier, {"pause"}},
        {"Space plays", Qt::Key_Space, Qt::NoModifier, {"play"}},
        {"right: 1 s on", Qt::Key_Right, Qt::NoModifier, {"seek 3000"}},
        {"left: 1 s back", Qt::Key_Left, Qt::NoModifier, {"seek 2000"}},
        {"Shift+right: 5 s on", Qt::Key_Right, Qt::ShiftModifier, {"seek 6000"}},
        {"Shift+left: 5 s back from the last frame", Qt::Key_Left, Qt::ShiftModifier, {"seek 960"}},
        {"Shift+left: not before 0", Qt::Key_Left, Qt::ShiftModifier, {"seek 0"}},
        {"period: a frame on", Qt::Key_Period, Qt::NoModifier, {"step 1"}},
        {"comma: a frame back", Qt::Key_Comma, Qt::NoModifier, {"step -1"}},
        {"] faster", Qt::Key_BracketRight, Qt::NoModifier, {"rate 1.05"}},
        {"[ slower", Qt::Key_BracketLeft, Qt::NoModifier, {"rate 1.00"}},
        {"[ slower again", Qt::Key_BracketLeft, Qt::NoModifier, {"rate 0.95"}},
        {"Backspace: 1.00", Qt::Key_Backspace, Qt::NoModifier, {"rate 1.00"}},
        {"Home without A: the start", Qt::Key_Home, Qt::NoModifier, {"seek 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->clearLog();
        press(c.key, c.modifiers);
        EXPECT_EQ(engine->log, c.log);
    }
    // A step pauses.
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Paused);
}

TEST_F(PracticeWindowTest, SpeedMirrorAndLoopShowInTheBarAndOnThePicture) {
    open();
    // Five steps of 0.05 down from 1.00 give 0.75. The bar shows it with a multiplication sign.
    for (int i = 0; i < 5; ++i) press(Qt::Key_BracketLeft);
    EXPECT_EQ(view->controlBar()->speedLabelText(), QStringLiteral("0.75\u00d7"));
    press(Qt::Key_M);
    // The mirror key puts up no notice on the picture.
    EXPECT_TRUE(view->videoView()->notice().isEmpty());

    engine->showFrame(1200);
    press(Qt::Key_A);
    engine->showFrame(3400);
    press(Qt::Key_B);
    press(Qt::Key_L);
    EXPECT_EQ(view->loop().a(), 1200);
    EXPECT_EQ(view->loop().b(), 3400);
    EXPECT_TRUE(view->loop().loopOn());
    press(Qt::Key_G);
    press(Qt::Key_G);
    EXPECT_EQ(view->loop().gapSeconds(), 2);
    // R turns the trainer on, so keys alone set A, B, loop, gap and trainer here.
    press(Qt::Key_R);
    EXPECT_TRUE(view->loop().trainerOn());
    engine->clearLog();
    // Once A is set, Home seeks to A instead of the lesson's start. The time text shows tenths of
    // a second against the 6000 ms length.
    press(Qt::Key_Home);
    EXPECT_EQ(engine->log, QStringList{"seek 1200"});
    EXPECT_EQ(view->controlBar()->timeText(), QStringLiteral("0:01.2 / 0:06.0"));
    // Shift+L clears both marks to -1. It leaves the loop switched on, which is why the plain L
    // that follows turns it off.
    press(Qt::Key_L, Qt::ShiftModifier);
    EXPECT_EQ(view->loop().a(), -1);
    EXPECT_EQ(view->loop().b(), -1);
    press(Qt::Key_L);
    EXPECT_FALSE(view->loop().loopOn());
}

// A frame stamped past the length the media layer gives (its estimate for a file it has not
// read to the end) reads as the end of the lesson, never past it.
TEST_F(PracticeWindowTest, TheTimeOnShowNeverReadsPastTheLength) {
    setUpEngine = [](Engine& made) { made.fileDuration = 3400; };
    open();
    // Times round to the nearest tenth, so 3320 reads 3.3 and 3360 reads 3.4. A frame at 4000,
    // beyond the 3400 length, reads as 3.4.
    const struct {
        qint64 frame;
        const char* text;
    } cases[] = {{3320, "0:03.3 / 0:03.4"},
                 {3360, "0:03.4 / 0:03.4"},
                 {3400, "0:03.4 / 0:03.4"},
                 {4000, "0:03.4 / 0:03.4"}};
    for (const auto& c : cases) {
        engine->showFrame(c.frame);
        EXPECT_EQ(view->controlBar()->timeText(), QString::fromUtf8(c.text)) << c.frame;
    }
}

TEST_F(PracticeWindowTest, TheLoopRepeatsFromAAndShowsNothingPastB) {
    open();
    engine->showFrame(1000);
    press(Qt::Key_A);
    engine->showFrame(1400);
    press(Qt::Key_B);
    press(Qt::Key_L);
    // After frame 1000 the 11 frames played are 1040 to 1440. The first ten are inside B at 1400.
    // Frame 1440 is the first past B, so it triggers the seek back to A and counts one repeat.
    engine->showFrame(1000);
    engine->clearLog();
    // Frames 1000 to 1400 show; the next one, 1440, does not: the loop starts again.
    playFrames(11);
    EXPECT_EQ(engine->log, QStringList{"seek 1000"});
    EXPECT_EQ(view->loop().repeatsCompleted(), 1);
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Playing);
    // practiceNow reports the position the loop jumped to, A, without waiting for a frame from the
    // engine.
    EXPECT_EQ(view->practiceNow().position, 1000);
    // Of these 20 frames, the 11th is again 1440, which restarts the loop a second time. The rest
    // play inside the loop, so the count is 2.
    playFrames(20);
    EXPECT_EQ(view->loop().repeatsCompleted(), 2);
    EXPECT_EQ(view->controlBar()->logLabelText(), QStringLiteral("practised 0 min \u00b7 2 loops"));
}

// With no A set, the loop starts from 0.
TEST_F(PracticeWindowTest, AGapHoldsTheLoopsStartBeforeItPlaysAgainAndTheTrainerSpeedsUp) {
    open();
    press(Qt::Key_BracketLeft);  // 0.95
    engine->showFrame(400);
    press(Qt::Key_B);
    press(Qt::Key_L);
    press(Qt::Key_G);  // 1 s
    press(Qt::Key_R);
    engine->clearLog();
    playFrames(11);
    // After one repeat the trainer raises speed by one step, from 0.95 to 1.00. The 1 s gap then
    // pauses at the loop's start, seeking to 0, instead of playing on. Only frame 440 is past B;
    // the engine is paused after that.
    EXPECT_EQ(engine->log, (QStringList{"rate 1.00", "pause", "seek 0"}));
    EXPECT_TRUE(view->gapPending());
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Paused);
    // The gap ends on its own and playing resumes. The wait allows up to 10 s for a 1 s gap.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine->state() == player::MediaEngine::State::Playing; }, 10000));
    // Without B the loop runs to the lesson's end and starts again from A.
    press(Qt::Key_L, Qt::ShiftModifier);
    press(Qt::Key_G);
    press(Qt::Key_G);
    // Three more presses from 1 s bring the gap to none. So the end of the lesson seeks to A and
    // plays at once, with no pause between.
    press(Qt::Key_G);  // none
    engine->clearLog();
    engine->reachEnd();
    EXPECT_EQ(engine->log, (QStringList{"seek 0", "play"}));
    EXPECT_EQ(view->loop().repeatsCompleted(), 2);
}

TEST_F(PracticeWindowTest, WithoutTheLoopTheEndStaysAndSpacePlaysAgainFromTheStart) {
    open();
    // With the loop off, the end neither seeks nor replays by itself. Only the next Space goes
    // back to 0 and plays.
    engine->reachEnd();
    engine->clearLog();
    press(Qt::Key_Space);
    EXPECT_EQ(engine->log, (QStringList{"seek 0", "play"}));
}

TEST_F(PracticeWindowTest, HelpShowsOnQuestionMarkOrF1AndAnyKeyClosesIt) {
    open();
    for (int key : {int(Qt::Key_Question), int(Qt::Key_F1)}) {
        press(key);
        EXPECT_TRUE(view->videoView()->helpVisible());
        engine->clearLog();
        // The key that closes the help is consumed. The empty log shows that this Space neither
        // paused nor played.
        press(Qt::Key_Space);
        EXPECT_FALSE(view->videoView()->helpVisible());
        EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join(", ").toStdString();
    }
}

// However many keys the view has, the help shows every line inside the picture, readable,
// at the smallest window and the largest.
TEST_F(PracticeWindowTest, TheHelpFitsThePictureAtEverySize) {
    open();
    press(Qt::Key_Question);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        view->resize(size);
        // Events are processed so that the new size is laid out before the help's rectangle and
        // text size are read.
        QCoreApplication::processEvents();
        const practice::VideoView* video = view->videoView();
        // helpTextSize must stay at 12 or more even when the window is at its smallest.
        EXPECT_TRUE(video->rect().contains(video->helpRect()))
            << video->helpRect().height() << " px high in " << video->height();
        EXPECT_GE(video->helpTextSize(), 12);
    }
}

TEST_F(PracticeWindowTest, FullScreenTogglesAndEscLeavesItThenClosesTheView) {
    open();
    for (int key : {int(Qt::Key_F), int(Qt::Key_F11)}) {
        press(key);
        EXPECT_TRUE(view->isFullScreen());
        press(key);
        EXPECT_FALSE(view->isFullScreen());
    }
    press(Qt::Key_F);
    // Esc takes two steps. The first only leaves full screen, and the second closes the view.
    press(Qt::Key_Escape);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_TRUE(view->isVisible());
    press(Qt::Key_Escape);
    // Closing deletes the view through deferred deletion. The QPointer going null after posted
    // deletes are sent proves this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST_F(PracticeWindowTest, InFullScreenTheBarAndPointerHideWhenTheMouseRestsAndComeBackOnAMove) {
    open();
    press(Qt::Key_F);
    ASSERT_TRUE(view->isFullScreen());
    // The bar floats over the picture, which keeps its size when the bar hides or shows.
    QCoreApplication::processEvents();
    const QRect picture = view->videoView()->geometry();
    EXPECT_EQ(picture, view->rect());
    // The bar hides only after the mouse has rested for a while, so the test polls for up to 10 s
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->controlBar()->isHidden(); }, 10000));
    EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(view->videoView()->geometry(), picture);
    QTest::mouseMove(view->videoView(), QPoint(50, 50));
    EXPECT_FALSE(view->controlBar()->isHidden());
    EXPECT_EQ(view->videoView()->geometry(), picture);
    EXPECT_NE(view->cursor().shape(), Qt::BlankCursor);
    // Out of full screen it stays.
    press(Qt::Key_F);
    // Outside full screen the bar does not hide, even after the mouse rests for 2.5 s.
    QTest::qWait(2500);
    EXPECT_FALSE(view->controlBar()->isHidden());
}

TEST_F(PracticeWindowTest, TheMousePlaysSeeksAndStepsFrames) {
    open();
    engine->showFrame(2000);
    practice::VideoView* video = view->videoView();
    // A click on the picture pauses (once the double-click time is over).
    QTest::mouseClick(video, Qt::LeftButton, Qt::NoModifier, video->rect().center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine->state() == player::MediaEngine::State::Paused; }, 10000));
    // The wheel steps frames while paused: away from the user forward.
    engine->clearLog();
    const auto wheel = [&](int delta) {
        // angleDelta (0, 120) is one wheel notch away from the user and steps one frame forward.
        // -240 is two notches toward the user and steps two frames back. The event is sent
        // directly, so it is handled before sendEvent returns.
        QWheelEvent event(video->rect().center(), video->mapToGlobal(video->rect().center()),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(video, &event);
    };
    wheel(120);
    wheel(-240);
    EXPECT_EQ(engine->log, (QStringList{"step 1", "step -1", "step -1"}));
    // A double-click goes full screen and does not pause or play.
    press(Qt::Key_Space);
    engine->clearLog();
    QTest::mouseDClick(video, Qt::LeftButton, Qt::NoModifier, video->rect().center());
    EXPECT_TRUE(view->isFullScreen());
    // Waiting past the double-click interval gives any delayed single-click action time to fire.
    // An empty log then shows that the double-click neither played nor paused.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
    EXPECT_TRUE(engine->log.isEmpty()) << engine->log.join(", ").toStdString();
    // While playing, the wheel does nothing.
    wheel(120);
    EXPECT_TRUE(engine->log.isEmpty());
    // A click on the seek bar seeks there; a drag follows the pointer.
    practice::SeekBar* bar = view->controlBar()->seekBar();
    // Leaving full screen makes sure the bar is shown and laid out before positions on it are
    // measured.
    press(Qt::Key_F);
    const int x = bar->xOf(3000);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
    QTest::mouseMove(bar, QPoint(bar->xOf(4500), bar->height() / 2));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->xOf(4500), 2));
    ASSERT_GE(engine->log.size(), 2);
    // Each log entry reads "seek <ms>". section(' ', 1) takes the number, which is compared with
    // the target within one pixel's worth of time.
    const qint64 first = engine->log[0].section(' ', 1).toLongLong();
    const qint64 last = engine->log.last().section(' ', 1).toLongLong();
    // One pixel covers 6000 / width ms, rounded up by the +1. A bar 600 px wide, for example,
    // gives 11 ms.
    const qint64 perPixel = 6000 / bar->width() + 1;
    EXPECT_NEAR(first, 3000, perPixel);
    EXPECT_NEAR(last, 4500, perPixel);
}

TEST_F(PracticeWindowTest, PageUpAndDownGoThroughTheListsLessons) {
    open(1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->code(), QStringLiteral("C-3"));
    EXPECT_TRUE(view->windowTitle().startsWith("C-3 "));
    // The same lesson engine is handed the next file. If a new engine had been made, it would have
    // gone to takeEngine and engine would still show B-12.
    EXPECT_EQ(engine->source().fileName(), QStringLiteral("C-3.mpg"));
    press(Qt::Key_PageDown);  // the last lesson: stays
    EXPECT_EQ(view->code(), QStringLiteral("C-3"));
    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->code(), QStringLiteral("A-0"));
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->code(), QStringLiteral("A-0"));

    // The next lesson plays or waits as the one before did.
    using State = player::MediaEngine::State;
    EXPECT_EQ(engine->state(), State::Playing);
    press(Qt::Key_Space);
    // The next lesson opens paused because the current one was paused. After Space plays again, it
    // opens playing.
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->code(), QStringLiteral("B-12"));
    EXPECT_EQ(engine->state(), State::Paused);
    press(Qt::Key_Space);
    press(Qt::Key_PageDown);
    EXPECT_EQ(engine->state(), State::Playing);
}

TEST_F(PracticeWindowTest, ALessonThatCannotPlaySaysWhyAndTheViewStays) {
    QFile::remove(drive.filePath("cvglim/av/C-3.mpg"));
    // Only the first source the engine is given fails, with this message. The C-3 video is removed
    // beforehand, so that lesson fails separately with file not found.
    setUpEngine = [](Engine& e) { e.failNextSource = QStringLiteral("no video stream"); };
    open(1);
    EXPECT_EQ(view->videoView()->notice(), QStringLiteral("Cannot play B-12: no video stream"));
    press(Qt::Key_PageDown);
    EXPECT_TRUE(view->videoView()->notice().startsWith("Cannot play C-3: file not found"))
        << view->videoView()->notice().toStdString();
    // Keys go on working on what there is.
    press(Qt::Key_BracketLeft);
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.95);

    // A media layer that cannot be made.
    closeView();
    // This memory is not loaded from the library, unlike the one open() makes.
    memory = std::make_unique<store::PracticeMemory>();
    view = new practice::PracticeWindow(
        codes, 0,
        []() -> std::unique_ptr<player::MediaEngine> {
            // A factory that throws PlayerError leaves the view with no engine at all. Its message
            // is shown after "Cannot play A-0: ".
            throw player::PlayerError("Cannot load the media module x.so: no such file");
        },
        *memory);
    view->show();
    EXPECT_EQ(view->videoView()->notice(),
              QStringLiteral("Cannot play A-0: Cannot load the media module x.so: no such file"));
    // These keys are pressed with no engine behind the view. The test asserts nothing about their
    // effect.
    press(Qt::Key_Space);
    press(Qt::Key_Period);
}

}  // namespace
}  // namespace stepview::testing
