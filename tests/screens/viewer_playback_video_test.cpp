// The playback buttons with the real player on a virtual X display, lesson videos made by
// ffmpeg at test time: Play shows a moving video over the picture area and Stop hides it;
// auto-advance plays three short lessons through to the last entry, whose position the Main
// Menu button stores. Pictures of the window during the play go to artifacts/.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include "app/screens.h"
#include "media/gst_media_engine.h"
#include "platform/testing/recording_services.h"
#include "player/headless_media.h"
#include "player/qt_video_player.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "tests/screens/build_param.h"
#include "tests/screens/mouse.h"
#include "tests/support/test_library.h"
#include "viewer/viewer_screen.h"

#ifndef STEPVIEW_ARTIFACTS_DIR
#error "STEPVIEW_ARTIFACTS_DIR must name the folder the pictures go to"
#endif

namespace stepview::testing {
namespace {

// Before main() makes the application object.
const bool kHeadless = (player::testing::prepareHeadlessMedia(), true);

QImage grabOnScreen(QWidget* window) {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void save(const QImage& picture, const QString& name) {
    const QString folder = QStringLiteral(STEPVIEW_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + u'/' + name));
}

// Pixels that differ between two pictures inside an area, every second one in each way.
int differingPixels(const QImage& a, const QImage& b, QRect area) {
    int differing = 0;
    const QRect inside = area & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

class ViewerPlaybackVideoTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kHeadless);
        ASSERT_TRUE(drive.isValid());
        // A three-second home lesson, then three lessons of one second.
        const QStringList codes = {"A-0", "B-1", "B-2", "B-3"};
        store::RecordFile index;
        QString error;
        ASSERT_TRUE(index.open(store::kIndexPath, &error)) << error.toStdString();
        for (int i = 0; i < codes.size(); ++i) {
            ASSERT_TRUE(index.write(i + 1,
                                    record({{store::Field::Code, codes[i]},
                                            {store::Field::Description, "Lesson " + codes[i]}}),
                                    &error));
            ASSERT_TRUE(player::testing::makeLessonVideo(
                drive.filePath("cvglim/av/" + codes[i] + ".mpg"), i == 0 ? 3 : 1));
        }
        ASSERT_TRUE(index.write(store::kSettingsRecordNo,
                                record({{store::Field::ValueB, QStringLiteral("0")}}), &error));
        index.close();

        program = std::make_unique<Program>(Program{
            .profile = profileOf(GetParam()),
            .os = doubles.services(),
            .makePlayer = [](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
                return std::make_unique<player::QtVideoPlayer>(window, media::linkedMediaEngine());
            },
        });
        screens = std::make_unique<Screens>(*program);
        viewer = &static_cast<ViewerScreen&>(screens->form(ScreenId::Viewer));
        viewer->showForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, 10000));
    }

    void TearDown() override {
        screens.reset();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void click(ui::Label* area) { clickWindowAt(viewer, centreOf(area)); }

    TestLibrary drive;
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<Screens> screens;
    ViewerScreen* viewer = nullptr;
};

// Calls a function after each paint of a widget, once the paint is out, so that pictures of
// the window follow the video's frames rather than the clock: on a loaded machine the first
// frame may stay on show for most of a second before the video moves.
class AfterEachPaint : public QObject {
public:
    AfterEachPaint(QWidget* widget, std::function<void()> step) : step_(std::move(step)) {
        widget->installEventFilter(this);
    }

    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            QTimer::singleShot(0, this, step_);
        }
        return false;
    }

private:
    std::function<void()> step_;
    int paints_ = 0;
};

TEST_P(ViewerPlaybackVideoTest, PlayShowsAMovingVideoAndStopHidesIt) {
    const QString name = profileOf(GetParam()).name;
    QImage early, late;
    QRect box;
    bool shownWhilePlaying = false;
    QWidget* video = viewer->player->widget();
    // The play waits inside the click; these run during it. The early picture is taken at
    // the first frame painted once the play is under way, the late one at the first frame
    // painted 0.4 s of video later.
    qint64 earlyAt = 0;
    AfterEachPaint pictures(video, [&] {
        const qint64 at = static_cast<player::QtVideoPlayer*>(viewer->player.get())->position();
        if (!late.isNull() || at <= 0) return;
        if (early.isNull()) {
            early = grabOnScreen(viewer);
            earlyAt = at;
        } else if (at >= earlyAt + 400) {
            late = grabOnScreen(viewer);
            box = QRect(video->mapTo(viewer, QPoint(0, 0)), video->size());
            shownWhilePlaying = video->isVisible();
            click(viewer->stopButton);
        }
    });

    // A video that stops moving would hold the play for good.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, viewer, [&] {
        ADD_FAILURE() << "the video stopped moving; paints of the player: " << pictures.paints();
        click(viewer->stopButton);
    });
    deadline.start(20000);

    click(viewer->playButton);
    deadline.stop();

    ASSERT_FALSE(early.isNull());
    ASSERT_FALSE(late.isNull());
    save(early, QStringLiteral("playback-%1-early.png").arg(name));
    save(late, QStringLiteral("playback-%1-late.png").arg(name));
    EXPECT_TRUE(shownWhilePlaying);
    EXPECT_TRUE(QRect(viewer->lessonPicture->geometry()).contains(box.center()));
    EXPECT_GT(differingPixels(early, late, box.adjusted(4, 4, -4, -4)), 100)
        << "the video in the player's box did not move";
    EXPECT_FALSE(viewer->player->isVisible());
    EXPECT_EQ(viewer->player->playState(), player::Stopped);
    EXPECT_EQ(viewer->videoStarted, 0);
    EXPECT_TRUE(viewer->playerNotice->isHidden());
}

TEST_P(ViewerPlaybackVideoTest, AutoAdvanceEndsOnTheLastEntryAndMainMenuStoresIt) {
    viewer->lessonList->setListPosition(1);
    QStringList played;
    QObject::connect(static_cast<player::QtVideoPlayer*>(viewer->player.get()),
                     &player::QtVideoPlayer::playStateChanged, viewer, [&](int state) {
                         if (state == player::Playing) played << viewer->player->URL();
                     });

    click(viewer->advanceOnButton);

    EXPECT_EQ(played, QStringList({"c:\\cvglim\\av\\B-1.mpg", "c:\\cvglim\\av\\B-2.mpg",
                                   "c:\\cvglim\\av\\B-3.mpg"}));
    EXPECT_EQ(viewer->lessonList->listPosition(), 3);
    EXPECT_EQ(viewer->codeCaption->caption(), " B-3 ");
    EXPECT_EQ(viewer->playMode, PlayMode::Advance);

    click(viewer->mainMenuButton);
    store::RecordFile index;
    store::LessonRecord settings;
    QString error;
    ASSERT_TRUE(index.open(store::kIndexPath, &error) &&
                index.read(store::kSettingsRecordNo, settings, &error))
        << error.toStdString();
    EXPECT_EQ(settings.field(store::Field::ValueB), "3   ");
    EXPECT_EQ(doubles.launcher.started, QStringList({kViewerReturnExecutable}));
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerPlaybackVideoTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
