// The camera beside the lesson in the practice view: opened and closed, failing while the
// lesson plays on, late by a delay, frozen and browsed, and a take recorded dancing along,
// on scripted engines and a stand-in camera and recorder.
#include <QDir>

#include "practice/camera_feed.h"
#include "practice/camera_side.h"
#include "practice/practice_counts.h"
#include "practice/take_side.h"
#include "store/camera_choice.h"
#include "tests/practice/practice_window_fixture.h"
#include "tests/practice/stand_in_camera.h"

namespace stepview::testing {
namespace {

class CameraViewTest : public PracticeWindowFixture {
protected:
    // Opens the view on codes[index] with the stand-ins for the camera and the recorder.
    void openWithCamera(int index = 1) {
        open(index);
        camera = nullptr;
        recorder = nullptr;
        view->camera()->setFactories(
            [this] {
                auto made = std::make_unique<StandInCamera>();
                made->failure = cameraFailure;
                camera = made.get();
                return std::unique_ptr<player::Camera>(std::move(made));
            },
            [this] {
                auto made = std::make_unique<StandInRecorder>();
                made->endNotice = recorderNotice;
                recorder = made.get();
                return std::unique_ptr<player::TakeRecorder>(std::move(made));
            });
    }

    practice::CameraSide& side() { return *view->camera(); }
    practice::TakeSide& takes() { return *view->takes(); }
    practice::VideoView* cameraView() { return takes().takeView(); }
    qint64 shownNumber() { return side().feed() ? side().feed()->shownNumber() : -1; }
    QStringList takeFiles(const QString& code) {
        return QDir(drive.filePath("cvglim/takes/" + code)).entryList(QDir::Files);
    }

    QString cameraFailure;
    QString recorderNotice;
    StandInCamera* camera = nullptr;
    StandInRecorder* recorder = nullptr;
};

TEST_F(CameraViewTest, CtrlKOpensTheCameraBesideTheLessonMirroredAndClosesIt) {
    openWithCamera();
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->opened, 1);
    EXPECT_EQ(camera->openedSize, QSize(1280, 720)) << "the size asked for when none was chosen";
    EXPECT_TRUE(side().isOpen());
    EXPECT_TRUE(cameraView()->isVisible());
    camera->send();
    EXPECT_FALSE(cameraView()->frame().isNull());
    EXPECT_TRUE(cameraView()->mirrored());
    EXPECT_EQ(side().stateText(), "Live");
    // Beside the lesson, its picture's shape; V puts it below.
    EXPECT_LE(view->videoView()->geometry().right(), cameraView()->geometry().left());
    press(Qt::Key_V);
    EXPECT_LE(view->videoView()->geometry().bottom(), cameraView()->geometry().top());
    EXPECT_FALSE(view->videoView()->notice().contains("Open a take first"));

    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(side().isOpen());
    EXPECT_FALSE(camera->isOpen());
    EXPECT_FALSE(cameraView()->isVisible());
    EXPECT_EQ(engine->state(), player::MediaEngine::State::Playing);
}

// Whatever the camera's failure, its notice names it on the camera's side, and the lesson
// plays on.
TEST_F(CameraViewTest, AFailingCameraLeavesOneNoticeAndTheLessonPlaysOn) {
    for (const QString& failure :
         {QStringLiteral("Camera 'HD Webcam' is in use by another program"),
          QStringLiteral("No camera found: is one plugged in?"),
          QStringLiteral("Camera 'HD Webcam' was unplugged")}) {
        SCOPED_TRACE(failure.toStdString());
        cameraFailure = failure;
        openWithCamera();
        playFrames(3);
        press(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cameraView()->notice().isEmpty(); }, 5000));
        EXPECT_EQ(cameraView()->notice(), failure);
        EXPECT_TRUE(cameraView()->isVisible());
        EXPECT_TRUE(view->videoView()->notice().isEmpty()) << "the lesson's picture is left alone";
        EXPECT_EQ(engine->state(), player::MediaEngine::State::Playing);
        const qint64 before = engine->frameTime();
        playFrames(2);
        EXPECT_EQ(engine->frameTime(), before + 80);
        EXPECT_EQ(view->practiceNow().position, before + 80) << "the lesson goes on as shown";
        // Recording with no camera says why, and nothing is kept.
        press(Qt::Key_R, Qt::ControlModifier);
        EXPECT_FALSE(side().recording());
        EXPECT_TRUE(view->videoView()->notice().contains(failure))
            << view->videoView()->notice().toStdString();
        EXPECT_TRUE(takeFiles("B-12").isEmpty());
    }
}

TEST_F(CameraViewTest, DAndShiftDCycleTheDelayWithoutRestartingTheCamera) {
    openWithCamera();
    press(Qt::Key_K, Qt::ControlModifier);
    const struct {
        bool shift;
        qint64 delayMs;
        const char* words;
    } steps[] = {
        {false, 2000, "Delay 2 s"},   {false, 5000, "Delay 5 s"}, {false, 10000, "Delay 10 s"},
        {false, 30000, "Delay 30 s"}, {false, 0, "Live"},         {true, 30000, "Delay 30 s"},
        {true, 10000, "Delay 10 s"},  {true, 5000, "Delay 5 s"},
    };
    for (const auto& step : steps) {
        press(Qt::Key_D, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(side().delayMs(), step.delayMs);
        EXPECT_EQ(side().feed()->delay().delayMs(), step.delayMs);
        EXPECT_EQ(side().stateText(), step.words);
    }
    EXPECT_EQ(camera->opened, 1);
    // A frame just taken waits out the delay: the picture holds on the oldest one.
    camera->sendBurst(3, 40);
    EXPECT_EQ(side().stateText(), "Delay 5 s (filling up)");
    // A delay typed in the menu; the delay is kept for the next view.
    side().setDelayMs(7000);
    EXPECT_EQ(store::readCameraChoice().delayMs, 7000);
    press(Qt::Key_D);
    EXPECT_EQ(side().delayMs(), 10000);
    openWithCamera();
    EXPECT_EQ(side().delayMs(), 10000);
}

TEST_F(CameraViewTest, PFreezesThePictureAndTheArrowsBrowseItOnlyWhileFrozen) {
    openWithCamera();
    press(Qt::Key_P);
    EXPECT_TRUE(view->videoView()->notice().contains("Ctrl+K"));
    press(Qt::Key_K, Qt::ControlModifier);
    camera->sendBurst(100, 40);  // four seconds of pictures
    EXPECT_EQ(shownNumber(), 99);
    press(Qt::Key_Space);  // the lesson paused: the arrows move it
    engine->clearLog();
    press(Qt::Key_Right);
    EXPECT_TRUE(engine->log.contains("seek 1000")) << engine->log.join(", ").toStdString();
    EXPECT_EQ(shownNumber(), 99);

    press(Qt::Key_P);
    EXPECT_TRUE(side().frozen());
    EXPECT_TRUE(side().stateText().startsWith("Frozen")) << side().stateText().toStdString();
    camera->send();
    EXPECT_EQ(shownNumber(), 99) << "frozen, new frames are kept but not shown";
    engine->clearLog();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        qint64 shown;
    } browse[] = {
        {Qt::Key_Comma, Qt::NoModifier, 98},     {Qt::Key_Period, Qt::NoModifier, 99},
        {Qt::Key_Left, Qt::NoModifier, 74},      {Qt::Key_Right, Qt::NoModifier, 99},
        {Qt::Key_Left, Qt::ShiftModifier, 0},    {Qt::Key_Period, Qt::NoModifier, 1},
        {Qt::Key_Right, Qt::ShiftModifier, 100},
    };
    for (const auto& b : browse) {
        press(b.key, b.modifiers);
        EXPECT_EQ(shownNumber(), b.shown) << "key 0x" << std::hex << b.key;
    }
    EXPECT_TRUE(engine->log.isEmpty())
        << "the lesson stays: " << engine->log.join(", ").toStdString();

    press(Qt::Key_P);
    EXPECT_FALSE(side().frozen());
    press(Qt::Key_Left);
    EXPECT_FALSE(engine->log.isEmpty()) << "unfrozen, the arrows are the lesson's again";
}

// Ctrl+R records while the lesson plays; the take opens beside the lesson at once, at the
// frame the dancer danced to the lesson's frame on show.
TEST_F(CameraViewTest, CtrlRRecordsATakeThatOpensBesideTheLessonOnItsStamps) {
    const struct {
        const char* stop;
        QString notice;
    } cases[] = {
        {"Ctrl+R", {}},
        {"the lesson's end", {}},
        {"a full disk", QStringLiteral("The disk is full: the take keeps what was recorded")},
        {"the loop's end", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        recorderNotice = c.notice;
        QDir(drive.filePath("cvglim/takes")).removeRecursively();
        openWithCamera();
        if (QString(c.stop) == "the loop's end") {
            engine->showFrame(1000);
            press(Qt::Key_A);
            engine->showFrame(3000);
            press(Qt::Key_B);
            press(Qt::Key_L);
        }
        press(Qt::Key_Space);  // paused: Ctrl+R plays it
        engine->showFrame(2000);
        engine->clearLog();
        press(Qt::Key_R, Qt::ControlModifier);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(recorder, nullptr);
        EXPECT_TRUE(side().recording());
        EXPECT_TRUE(side().isOpen()) << "the camera opens to record";
        EXPECT_TRUE(engine->log.contains("play")) << engine->log.join(", ").toStdString();
        EXPECT_TRUE(side().stateText().startsWith("\u25cf Recording"));
        // The lesson and the camera go on frame by frame, the camera's frames taken as the
        // lesson's show.
        for (int i = 0; i < 20; ++i) {
            camera->send();
            playFrames(1);
        }
        if (QString(c.stop) == "the lesson's end") {
            engine->reachEnd();
        } else if (QString(c.stop) == "the loop's end") {
            playFrames(30);
        } else if (QString(c.stop) == "a full disk") {
            recorder->finish();  // the recorder ends it
        } else {
            press(Qt::Key_R, Qt::ControlModifier);
        }
        EXPECT_FALSE(side().recording());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !takes().takeOnShow().isEmpty(); }, 5000))
            << view->videoView()->notice().toStdString() << " files "
            << takeFiles("B-12").join(",").toStdString() << " state " << int(recorder->state());
        EXPECT_FALSE(side().isOpen()) << "the take takes the camera's place";
        const QString take = takes().takeOnShow();
        EXPECT_TRUE(take.endsWith(".webm"));
        EXPECT_EQ(takeFiles("B-12"), QStringList({take, take + ".stamps"}));
        ASSERT_NE(takeEngine, nullptr);
        EXPECT_EQ(takeEngine->source().toLocalFile(), takes().takes().first().hostPath);
        // Each frame was stamped with the lesson's frame on show when it was taken, moved on
        // by the time since it showed (however busy the machine, no more than two frames).
        ASSERT_EQ(recorder->stamped.size(), 20u);
        for (size_t i = 0; i < recorder->stamped.size(); ++i) {
            EXPECT_GE(recorder->stamped[i].lessonMs, 2000 + 40 * double(i)) << i;
            EXPECT_LE(recorder->stamped[i].lessonMs, 2000 + 40 * double(i) + 80) << i;
        }
        // The take's frame on show is the one taken with the lesson's on show: by the
        // stamps written, 40 ms apart in the take.
        engine->showFrame(2200);
        size_t taken = 0;
        for (size_t i = 0; i < recorder->stamped.size(); ++i) {
            if (std::abs(recorder->stamped[i].lessonMs - 2200) <
                std::abs(recorder->stamped[taken].lessonMs - 2200))
                taken = i;
        }
        EXPECT_NEAR(double(takeEngine->frameTime()), 40 * double(taken), 40);
        EXPECT_TRUE(view->videoView()->notice().contains(
            c.notice.isEmpty() ? QStringLiteral("Take recorded") : c.notice))
            << view->videoView()->notice().toStdString();
        closeView();
    }
}

// Closing the view while a take records, or while one left behind by a change of lesson is
// still being finished, ends it whole among the takes; a recorder that cannot finish leaves
// nothing there, not even its temporary files.
TEST_F(CameraViewTest, ClosingTheViewMidRecordingKeepsTheTakeWhole) {
    const struct {
        const char* name;
        bool changeLesson;  // Page Down first: the take is being finished as the view closes
        bool cannotFinish;
    } cases[] = {
        {"closed while recording", false, false},
        {"closed while finishing after a change of lesson", true, false},
        {"closed, the recorder cannot finish", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(drive.filePath("cvglim/takes")).removeRecursively();
        openWithCamera();
        press(Qt::Key_R, Qt::ControlModifier);
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(side().recording());
        recorder->cannotFinish = c.cannotFinish;
        for (int i = 0; i < 10; ++i) {
            camera->send();
            playFrames(1);
        }
        if (c.changeLesson) {
            press(Qt::Key_PageDown);
            EXPECT_FALSE(side().recording());
        }
        closeView();
        const QStringList left =
            QDir(drive.filePath("cvglim/takes/B-12")).entryList(QDir::Files | QDir::Hidden);
        if (c.cannotFinish) {
            EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
            continue;
        }
        ASSERT_EQ(left.size(), 2) << left.join(",").toStdString();
        const QString take = left.first().endsWith(".webm") ? left.first() : left.last();
        EXPECT_EQ(left, QStringList({take, take + ".stamps"}));
        QFile stamps(drive.filePath("cvglim/takes/B-12/" + take + ".stamps"));
        ASSERT_TRUE(stamps.open(QIODevice::ReadOnly));
        EXPECT_EQ(stamps.readAll().count('\n'), 1 + 10) << "the header and each frame";
    }
}

// With the count-in on the lesson starts on its count as ever, and the camera records from
// the count-in on: its frames then are stamped before the lesson's start.
TEST_F(CameraViewTest, ARecordingCountedInStampsTheCountInBeforeTheStart) {
    openWithCamera();
    press(Qt::Key_Space);
    view->counts()->setSettings({120, 1000, true, true});
    engine->showFrame(1000);
    engine->clearLog();
    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(side().recording());
    EXPECT_TRUE(view->counts()->countingIn());
    EXPECT_FALSE(engine->log.contains("play"));
    camera->send();
    ASSERT_EQ(recorder->stamped.size(), 1u);
    // Four counts at 120 BPM: two seconds before the one, less the time since they began.
    EXPECT_GE(recorder->stamped[0].lessonMs, 1000 - 2000);
    EXPECT_LT(recorder->stamped[0].lessonMs, 1000);
    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !takes().takeOnShow().isEmpty(); }, 5000));
}

}  // namespace
}  // namespace stepview::testing
