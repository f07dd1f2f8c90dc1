// The viewer with the real player on a virtual X display: a lesson video made by ffmpeg at
// test time plays over the large picture area and the stop icon ends it. Pictures of the
// window before and during the play go to artifacts/ in the build folder.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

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

const QString kVideo = QStringLiteral("c:\\cvglim\\av\\A-0.mpg");
const QString kPicture = QStringLiteral("c:\\cvglim\\av\\A-0.jpg");
// The lesson picture: one flat colour, so that anything else in the picture area is video.
const QColor kPictureColour{0x30, 0x60, 0x90};

// A bound for waits that should end long before it.
constexpr int kBoundMs = 10000;
// How long the video runs before its picture is taken, so that frames are on the screen.
constexpr int kFramesMs = 1000;

// The window as the X server shows it, native children (the video) included.
QImage grabOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen->grabWindow(window->winId()).toImage();
}

void save(const QImage& picture, const QString& name) {
    const QString folder = QStringLiteral(STEPVIEW_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + u'/' + name;
    ASSERT_TRUE(picture.save(path)) << "cannot write " << path.toStdString();
}

int distinctColours(const QImage& picture, QRect area) {
    QSet<QRgb> colours;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2)
            colours.insert(picture.pixel(x, y));
    }
    return int(colours.size());
}

class ViewerVideoTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kHeadless);
        ASSERT_TRUE(drive.isValid());
        // The home lesson in slot 1 and a settings record.
        writeIndexRecords(
            {{1, record({{store::Field::Code, QStringLiteral("A-0")},
                         {store::Field::Description, QStringLiteral("Basic step")}})},
             {store::kSettingsRecordNo, record({{store::Field::ValueA, QStringLiteral("1")},
                                                {store::Field::ValueB, QStringLiteral("0")}})}});
        ASSERT_TRUE(player::testing::makeLessonVideo(drive.filePath("cvglim/av/A-0.mpg"), 3));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        ASSERT_TRUE(picture.save(drive.filePath("cvglim/av/A-0.jpg"), "JPG"));

        program = std::make_unique<Program>(Program{
            .profile = profileOf(GetParam()),
            .os = doubles.services(),
            .makePlayer = [this](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
                auto made =
                    std::make_unique<player::QtVideoPlayer>(window, media::linkedMediaEngine());
                real = made.get();
                return made;
            },
        });
        screens = std::make_unique<Screens>(*program);
    }

    void TearDown() override {
        screens.reset();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestLibrary drive;
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<Screens> screens;
    player::QtVideoPlayer* real = nullptr;
};

TEST_P(ViewerVideoTest, PlaysOverThePictureAreaAndStopsOnTheStopIcon) {
    const LayoutProfile& profile = profileOf(GetParam());
    auto& viewer = static_cast<ViewerScreen&>(screens->form(ScreenId::Viewer));
    viewer.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, kBoundMs));
    ASSERT_NE(real, nullptr);
    player::VideoPlayer& wmp = *viewer.player;

    // The lesson on show, as at start.
    ASSERT_TRUE(viewer.lessonPicture->loadPicture(kPicture));
    ASSERT_TRUE(viewer.smallPicture->loadPicture(kPicture));
    QTest::qWait(200);  // lets the window repaint before it is taken
    save(grabOnScreen(&viewer), QStringLiteral("viewer-%1-start.png").arg(profile.name));

    // What a play does to the player, in its order.
    wmp.setURL(kVideo);
    wmp.setVisible(true);
    wmp.setEnableContextMenu(false);
    wmp.setHeight(profile.playerHeight);
    wmp.setWidth(profile.playerWidth);
    wmp.setStretchToFit(true);
    wmp.controls().play();

    EXPECT_TRUE(QTest::qWaitFor([&] { return wmp.playState() == player::Playing; }, kBoundMs))
        << "playState " << wmp.playState();
    const QDeadlineTimer framesShown(kFramesMs);
    while (!framesShown.hasExpired() && wmp.playState() == player::Playing) QTest::qWait(50);
    ASSERT_EQ(wmp.playState(), player::Playing);
    ASSERT_GT(real->position(), 0);

    const QImage playing = grabOnScreen(&viewer);
    save(playing, QStringLiteral("viewer-%1-playing.png").arg(profile.name));
    QWidget* video = wmp.widget();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(video->size(),
              QSize(ui::toPixels(profile.playerWidth), ui::toPixels(profile.playerHeight)));
    // The video's test picture has many colours; the lesson picture under it has one.
    const QRect videoArea(video->mapTo(&viewer, QPoint(0, 0)), video->size());
    EXPECT_GT(distinctColours(playing, videoArea.adjusted(4, 4, -4, -4)), 16)
        << "the player's area shows no video";

    // A real click on the stop icon: the stop action.
    clickWindowAt(&viewer, centreOf(viewer.stopButton));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wmp.playState() == player::Stopped; }, kBoundMs))
        << "playState " << wmp.playState();
    EXPECT_FALSE(wmp.isVisible());
    EXPECT_EQ(wmp.URL(), QString());
    EXPECT_TRUE(viewer.lessonPicture->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerVideoTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
