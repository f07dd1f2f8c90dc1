// The camera's picture in a view, from the stand-in camera of the media module as the
// programs load it, on the offscreen platform.
#include "practice/camera_feed.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>

#include <memory>

#include "player/media_module.h"
#include "practice/video_view.h"

namespace stepview::practice {
namespace {

struct Fixture {
    explicit Fixture(const char* pipeline) {
        qputenv(player::kCameraPipelineVariable, pipeline);
        camera = player::cameraModule(QStringLiteral(STEPVIEW_MEDIA_MODULE_DIR))();
        view = std::make_unique<VideoView>(nullptr);
        view->resize(320, 240);
        feed = std::make_unique<CameraFeed>(*camera, *view);
    }
    ~Fixture() {
        feed.reset();
        qunsetenv(player::kCameraPipelineVariable);
    }
    std::unique_ptr<player::Camera> camera;
    std::unique_ptr<VideoView> view;
    std::unique_ptr<CameraFeed> feed;
};

// The frames come mirrored into the view; a delay shows a frame taken that long ago, and a
// frozen picture stays.
TEST(CameraFeedTest, TheDelayedPictureShowsMirrored) {
    Fixture f(
        "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=30/1 ! "
        "jpegenc");
    f.feed->open({}, {320, 240});
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.feed->shownNumber() >= 40; }, 20000))
        << f.feed->notice().toStdString();
    EXPECT_EQ(f.view->frame().size(), QSize(320, 240));
    EXPECT_TRUE(f.view->mirrored());

    const qint64 newest = f.feed->shownNumber();
    f.feed->delay().setDelayMs(1000);
    f.feed->refresh();
    // The frame on show was taken at least a second before now.
    const player::CameraFrame* shown = f.feed->delay().shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(f.feed->shownNumber(), shown->number);
    EXPECT_LE(shown->clockNs,
              QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() - 1000000000);
    EXPECT_LT(f.feed->shownNumber(), newest);

    f.feed->delay().setFrozen(true);
    const qint64 frozen = f.feed->shownNumber();
    QTest::qWait(200);
    EXPECT_EQ(f.feed->shownNumber(), frozen);
    f.feed->delay().stepFrames(-1);
    f.feed->refresh();
    EXPECT_EQ(f.feed->shownNumber(), frozen - 1);
    f.feed->close();
    EXPECT_TRUE(f.view->frame().isNull());
}

// A camera that stops leaves its notice on the view, and its last picture.
TEST(CameraFeedTest, ACameraThatStopsLeavesItsNotice) {
    Fixture f(
        "videotestsrc is-live=true num-buffers=5 ! video/x-raw,width=320,height=240 ! "
        "jpegenc");
    f.feed->open({}, {320, 240});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.feed->notice().isEmpty(); }, 20000));
    EXPECT_EQ(f.view->notice(), "Camera 'Stand-in camera' stopped sending pictures");
    EXPECT_EQ(f.feed->shownNumber(), 4);
    EXPECT_FALSE(f.view->frame().isNull());
}

}  // namespace
}  // namespace stepview::practice
