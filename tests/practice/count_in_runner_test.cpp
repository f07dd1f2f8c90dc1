#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>

#include "practice/count_in_runner.h"
#include "practice/counts_overlay.h"
#include "stand_in_engine.h"

using namespace stepview::practice;

namespace {

bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

class CountInRunnerTest : public ::testing::Test {
protected:
    QByteArray voice_ = QByteArray(200, '\x10');
    CountInSounds sounds_{{voice_, voice_, voice_, voice_}, 8000};
    StandInEngine engine_;
    CountInRunner runner_{engine_, sounds_};
};

TEST_F(CountInRunnerTest, WaitsOnTheNextOneWhileTheCountsSoundThenPlays) {
    engine_.speed = 0.5;
    engine_.play();  // a repeat of the loop: the lesson was playing
    engine_.log.clear();
    int plays = 0;
    ASSERT_TRUE(runner_.start(BeatGrid(180, 1000), 1001, -1, [&] { ++plays; }));
    EXPECT_TRUE(runner_.running());
    EXPECT_NEAR(runner_.plan().intervalMs, 666.667, 0.001);  // 180 BPM at 0.5×
    ASSERT_EQ(engine_.log.size(), 3);
    EXPECT_EQ(engine_.log[0], "pause");
    EXPECT_EQ(engine_.log[1], "seek=3667");  // the next one
    EXPECT_TRUE(engine_.log[2].startsWith("cue=") && engine_.log[2].endsWith(".wav"));
    EXPECT_EQ(plays, 0);
    ASSERT_TRUE(waitFor([&] { return plays > 0; }));
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(runner_.running());
}

TEST_F(CountInRunnerTest, ACancelledCountInStopsTheCountsAndNeverPlays) {
    int plays = 0;
    ASSERT_TRUE(runner_.start(BeatGrid(200, 0), 0, -1, [&] { ++plays; }));
    engine_.log.clear();
    runner_.cancel();
    EXPECT_EQ(engine_.log, QStringList{"cue="});
    EXPECT_FALSE(runner_.running());
    // Long after it would have played: still paused.
    ASSERT_TRUE(runner_.start(BeatGrid(200, 0), 0, -1, [] {}));
    ASSERT_TRUE(waitFor([&] { return !runner_.running(); }));
    EXPECT_EQ(plays, 0);
}

TEST_F(CountInRunnerTest, NoTempoOrOneNoCountIn) {
    QString error;
    EXPECT_FALSE(runner_.start(
        BeatGrid(0, 1000), 0, -1, [] {}, &error));
    EXPECT_FALSE(runner_.start(
        BeatGrid(180, -1), 0, -1, [] {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(engine_.log.isEmpty());
    EXPECT_FALSE(runner_.running());
}

// Bright pixels in the given part of a picture of the overlay over black.
int brightPixels(QWidget& parent, const QRect& part) {
    const QImage image = parent.grab().toImage();
    int bright = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200) ++bright;
    return bright;
}

TEST(CountsOverlayTest, ShowsTheCountInThePicturesTopRightCorner) {
    QWidget video;
    video.resize(400, 300);
    video.setStyleSheet("background: black");
    CountsOverlay overlay(&video);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect left(0, 0, 200, 300), topRight(200, 0, 200, 150);
    EXPECT_EQ(brightPixels(video, QRect(0, 0, 400, 300)), 0);

    overlay.setCount(5);
    EXPECT_GT(brightPixels(video, topRight), 100);
    EXPECT_EQ(brightPixels(video, left), 0);

    // A picture with bars: the count stays on the picture.
    overlay.setPictureRect(QRect(0, 0, 200, 300));
    EXPECT_GT(brightPixels(video, left), 100);
    EXPECT_EQ(brightPixels(video, QRect(200, 0, 200, 300)), 0);

    overlay.setCount(0);
    EXPECT_EQ(brightPixels(video, QRect(0, 0, 400, 300)), 0);
}

}  // namespace
