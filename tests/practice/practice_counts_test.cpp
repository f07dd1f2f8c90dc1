#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "practice/practice_counts.h"
#include "stand_in_engine.h"

using namespace stepview::practice;
using Key = PracticeCounts::Key;

namespace {

class PracticeCountsTest : public ::testing::Test {
protected:
    int brightPixels() {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        counts_.paint(painter, image.rect());
        painter.end();
        int bright = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) bright += qGray(image.pixel(x, y)) > 200;
        return bright;
    }

    QByteArray voice_ = QByteArray(200, '\x10');
    CountInSounds sounds_{{voice_, voice_, voice_, voice_}, 8000};
    StandInEngine engine_;
    PracticeCounts counts_{engine_, &sounds_};
};

TEST_F(PracticeCountsTest, TapsTheTempoWhileTheLessonPlays) {
    QSignalSpy changed(&counts_, &PracticeCounts::settingsChanged);
    engine_.frame = 1000;  // paused
    EXPECT_EQ(counts_.act(Key::Tap), "Tap the tempo while the lesson plays");
    EXPECT_EQ(counts_.settings().bpm, 0);

    for (int i = 0; i < 8; ++i) {
        engine_.playAt(1000 + i * 333);
        counts_.act(Key::Tap);
    }
    EXPECT_NEAR(counts_.settings().bpm, 180.2, 0.1);
    engine_.playAt(1000 + 8 * 333);
    EXPECT_EQ(counts_.act(Key::Tap), "180 BPM");
    EXPECT_GE(changed.count(), 1);
}

TEST_F(PracticeCountsTest, MarksAndMovesTheOneAtTheFrameOnShow) {
    counts_.setSettings({180, -1, true, false});
    EXPECT_EQ(counts_.act(Key::OneBack), "Mark the 1 first");
    engine_.frame = 12480;
    EXPECT_EQ(counts_.act(Key::MarkOne), "1 at 0:12.48");
    EXPECT_EQ(counts_.countOnShow(), 1);
    EXPECT_EQ(counts_.act(Key::OneForward), "1 at 0:12.52");  // a frame later
    EXPECT_EQ(counts_.countOnShow(), 8);
    counts_.act(Key::OneBack);
    counts_.act(Key::OneBack);
    EXPECT_EQ(counts_.settings().one, 12440);
    engine_.frame = 12440 + 4 * 333;  // four counts on: 5
    EXPECT_EQ(counts_.countOnShow(), 5);
    EXPECT_EQ(counts_.snapped(engine_.frame + 100), 12440 + 1333);
}

TEST_F(PracticeCountsTest, CountsShowOnlyWhenOnWithATempoAndAOne) {
    engine_.frame = 2000;
    EXPECT_EQ(brightPixels(), 0);  // no tempo, no one
    EXPECT_EQ(counts_.act(Key::Counts), "Counts off: tap the tempo (T) and mark the 1 (1)");
    EXPECT_EQ(counts_.act(Key::Counts), "Counts on: tap the tempo (T) and mark the 1 (1)");
    counts_.setSettings({180, 1000, true, false});
    EXPECT_EQ(counts_.countOnShow(), 4);
    EXPECT_GT(brightPixels(), 100);
    EXPECT_EQ(counts_.act(Key::Counts), "Counts off");
    EXPECT_EQ(brightPixels(), 0);
    EXPECT_FALSE(counts_.settings().counts);
}

TEST_F(PracticeCountsTest, PlaysAreCountedInOnlyWithTheCountInOn) {
    counts_.setSettings({180, 1000, true, false});
    int plays = 0;
    EXPECT_FALSE(counts_.countIn(1500, -1, [&] { ++plays; }));
    EXPECT_EQ(counts_.act(Key::CountIn), "Count-in on");
    EXPECT_TRUE(counts_.countIn(1500, -1, [&] { ++plays; }));
    EXPECT_TRUE(counts_.countingIn());
    EXPECT_TRUE(engine_.log.contains("seek=3667"));
    // Switched off while counting in: the counts stop and the lesson waits.
    engine_.log.clear();
    EXPECT_EQ(counts_.act(Key::CountIn), "Count-in off");
    EXPECT_FALSE(counts_.countingIn());
    EXPECT_EQ(engine_.log, QStringList{"cue="});
    EXPECT_EQ(plays, 0);
}

}  // namespace
