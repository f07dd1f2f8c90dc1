#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

#include "practice/count_in_runner.h"
#include "practice/counts_painting.h"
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

// An engine that can start the lesson on the cue's clock is asked to, one interval after
// "eight"; the caller is still told once when the lesson starts, and a cancel stops the cue,
// which calls the start off.
TEST_F(CountInRunnerTest, AnEngineThatTimesTheStartStartsTheLessonOnTheOne) {
    engine_.timesStarts = true;
    int plays = 0;
    ASSERT_TRUE(runner_.start(BeatGrid(180, 1000), 1001, -1, [&] { ++plays; }));
    ASSERT_EQ(engine_.log.size(), 2);
    EXPECT_EQ(engine_.log[0], "seek=3667");
    EXPECT_TRUE(engine_.log[1].startsWith("cue=") &&
                engine_.log[1].endsWith(".wav, play in 1333.3"))
        << engine_.log[1].toStdString();
    ASSERT_TRUE(waitFor([&] { return plays > 0; }));
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(runner_.running());

    ASSERT_TRUE(runner_.start(BeatGrid(180, 1000), 1001, -1, [&] { ++plays; }));
    engine_.log.clear();
    runner_.cancel();
    EXPECT_EQ(engine_.log, QStringList{"cue="});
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

// Bright pixels in the given part of the picture.
int brightPixels(const QImage& image, const QRect& part) {
    int bright = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200) ++bright;
    return bright;
}

QImage countsOver(const QRect& picture, int count, const QString& caption) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintCounts(painter, picture, count, caption);
    return image;
}

TEST(CountsPaintingTest, TheCountSitsInThePicturesTopRightCorner) {
    const QRect all(0, 0, 400, 300), left(0, 0, 200, 300), right(200, 0, 200, 300);
    const QImage count = countsOver(all, 5, {});
    EXPECT_GT(brightPixels(count, QRect(200, 0, 200, 150)), 100);
    EXPECT_EQ(brightPixels(count, left), 0);

    // A picture with bars beside it: the count stays on the picture.
    const QImage narrow = countsOver(left, 5, {});
    EXPECT_GT(brightPixels(narrow, left), 100);
    EXPECT_EQ(brightPixels(narrow, right), 0);

    // The tempo under the count; nothing at all for no count and no tempo.
    const QImage both = countsOver(all, 5, QStringLiteral("182 BPM"));
    EXPECT_GT(brightPixels(both, all), brightPixels(count, all));
    EXPECT_EQ(brightPixels(countsOver(all, 0, {}), all), 0);
}

}  // namespace
