/*
 * Drives PracticeCounts against engine_, whose frame, speed and play position the tests set by
 * hand, and checks the settings it keeps and the notice text each act or setTempo returns. Covered
 * are the tempo tapped or typed, the 1 marked and moved a frame at a time, the count on show, the
 * counts drawn and the count-in before a play. BeatSettings are given in the order bpm, 1, counts
 * on, count-in on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <vector>

#include "practice/practice_counts.h"
#include "stand_in_engine.h"

using namespace stepview::practice;
using Key = PracticeCounts::Key;

namespace {

class PracticeCountsTest : public ::testing::Test {
protected:
    // Paints the counts onto a black 320x240 image and counts pixels whose gray is above 200, so
    // zero means nothing was drawn.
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
    // sounds_ and engine_ are declared before counts_, so both exist when counts_ is built from a
    // reference to one and the address of the other.
    CountInSounds sounds_{{voice_, voice_, voice_, voice_}, 8000};
    StandInEngine engine_;
    PracticeCounts counts_{engine_, &sounds_};
};

TEST_F(PracticeCountsTest, TapsTheTempoWhileTheLessonPlays) {
    QSignalSpy changed(&counts_, &PracticeCounts::settingsChanged);
    engine_.frame = 1000;  // paused
    EXPECT_EQ(counts_.act(Key::Tap), "Tap the tempo while the lesson plays");
    EXPECT_EQ(counts_.settings().bpm, 0);

    // Eight taps 333 ms apart in lesson time: 60000 / 333 ≈ 180.18, hence 180.2 within 0.1.
    for (int i = 0; i < 8; ++i) {
        engine_.playAt(1000 + i * 333);
        counts_.act(Key::Tap);
    }
    EXPECT_NEAR(counts_.settings().bpm, 180.2, 0.1);
    engine_.playAt(1000 + 8 * 333);
    // A ninth tap reports the tempo rounded to a whole beat a minute.
    EXPECT_EQ(counts_.act(Key::Tap), "180 BPM");
    EXPECT_GE(changed.count(), 1);
}

// Taps at a steady 180 BPM, each stamped when it was made and handled later by a busy main
// thread, which reads the lesson's position then. The tempo comes from the stamps.
TEST_F(PracticeCountsTest, TappedTempoFollowsTheEventsStampsHoweverLateTheyAreHandled) {
    const std::vector<double> none(8, 0.0);
    const std::vector<double> jitter{-10, 10, -10, 10, -10, 10, -10, 10};
    const std::vector<double> uneven{10, -10, 0, 7, -3, -10, 10, 4};
    const std::vector<double> busy{0, 250, 40, 380, 0, 120, 300, 10};
    const std::vector<double> twoBusyLoops{90, 15, 210, 60, 180, 0, 150, 45};
    // One stall of the main thread: the taps made meanwhile are all handled at its end.
    const std::vector<double> stalled{0, 1500, 1170, 840, 510, 180, 0, 10};
    const struct {
        const char* what;
        double speed;
        std::vector<double> jitterMs;  // the dancer's own, in the wall clock
        std::vector<double> lateMs;    // how late the main thread handles each tap
    } cases[] = {
        {"steady, handled at once", 1.0, none, none},
        {"steady, handled up to 380 ms late", 1.0, none, busy},
        {"jitter of 10 ms, handled at once", 1.0, jitter, none},
        {"jitter of 10 ms, handled late", 1.0, jitter, busy},
        {"uneven jitter, handled late", 1.0, uneven, twoBusyLoops},
        {"at 0.5x, jitter, handled late", 0.5, uneven, busy},
        {"at 0.75x, handled late", 0.75, jitter, twoBusyLoops},
        {"jitter, a stall of 1.5 s", 1.0, jitter, stalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        counts_.setSettings({});
        engine_.speed = c.speed;
        // 180 beats a minute of the lesson: 333 ms of it, 333 / speed of the wall clock.
        const double beatWallMs = 60000.0 / 180 / c.speed;
        const qint64 stampBase = 7000000, lessonStart = 4000;
        for (size_t i = 0; i < c.jitterMs.size(); ++i) {
            const double made = double(i) * beatWallMs + c.jitterMs[i];
            const double handled = made + c.lateMs[i];
            // The lesson's position when the tap is handled lags irregularly; the tempo must not
            // follow it.
            engine_.playAt(lessonStart + std::llround(handled * c.speed));
            // The stamp is when the tap was made, in wall time; expecting 180 at 0.5x and 0.75x
            // means stamp intervals are read against engine_.speed.
            counts_.tap(stampBase + std::llround(made));
        }
        EXPECT_NEAR(counts_.settings().bpm, 180, 1);
    }
}

TEST_F(PracticeCountsTest, TheTempoIsTypedOrNudgedByABeatAMinute) {
    QSignalSpy changed(&counts_, &PracticeCounts::settingsChanged);
    EXPECT_EQ(counts_.act(Key::TempoUp), "Tap the tempo (T) or type it first");
    // 177.6 rounds to 178; the refused TempoUp above emitted nothing, so this and the two nudges
    // make the three changes.
    EXPECT_EQ(counts_.setTempo(177.6), "178 BPM");
    EXPECT_EQ(counts_.act(Key::TempoUp), "179 BPM");
    EXPECT_EQ(counts_.act(Key::TempoDown), "178 BPM");
    EXPECT_EQ(counts_.settings().bpm, 178);
    EXPECT_EQ(changed.count(), 3);
    // Out-of-range tempos are refused and leave 178; at 400 a nudge up stays at the top of the
    // range.
    EXPECT_EQ(counts_.setTempo(401), "A tempo is 20 to 400 BPM");
    EXPECT_EQ(counts_.setTempo(0), "A tempo is 20 to 400 BPM");
    EXPECT_EQ(counts_.settings().bpm, 178);
    counts_.setTempo(400);
    EXPECT_EQ(counts_.act(Key::TempoUp), "400 BPM");  // stays at the top
}

TEST_F(PracticeCountsTest, MarksAndMovesTheOneAtTheFrameOnShow) {
    // A 1 of -1 means none is marked, so moving it is refused.
    counts_.setSettings({180, -1, true, false});
    EXPECT_EQ(counts_.act(Key::OneBack), "Mark the 1 first");
    engine_.frame = 12480;
    EXPECT_EQ(counts_.act(Key::MarkOne), "1 at 0:12.48");
    EXPECT_EQ(counts_.countOnShow(), 1);
    // A frame later is 40 ms, 12520; the frame on show at 12480 is then just before the 1, which
    // gives count 8.
    EXPECT_EQ(counts_.act(Key::OneForward), "1 at 0:12.52");  // a frame later
    EXPECT_EQ(counts_.countOnShow(), 8);
    counts_.act(Key::OneBack);
    counts_.act(Key::OneBack);
    EXPECT_EQ(counts_.settings().one, 12440);
    engine_.frame = 12440 + 4 * 333;  // four counts on: 5
    EXPECT_EQ(counts_.countOnShow(), 5);
    // The snapped time is a whole number of beats after the 1: 1333 is four beats of 333.3 ms,
    // rounded.
    EXPECT_EQ(counts_.snapped(engine_.frame + 100), 12440 + 1333);
}

TEST_F(PracticeCountsTest, CountsShowOnlyWhenOnWithATempoAndAOne) {
    engine_.frame = 2000;
    EXPECT_EQ(brightPixels(), 0);  // no tempo, no one
    EXPECT_EQ(counts_.act(Key::Counts), "Counts off: tap the tempo (T) and mark the 1 (1)");
    EXPECT_EQ(counts_.act(Key::Counts), "Counts on: tap the tempo (T) and mark the 1 (1)");
    counts_.setSettings({180, 1000, true, false});
    // 1000 ms after the 1 at 1000 is three beats on, so the count is 4.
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
    // 3667 = 1000 + 8 × 333.3: the seek lands on a count eight beats after the 1.
    EXPECT_TRUE(engine_.log.contains("seek=3667"));
    // Switched off while counting in: the counts stop and the lesson waits.
    engine_.log.clear();
    EXPECT_EQ(counts_.act(Key::CountIn), "Count-in off");
    EXPECT_FALSE(counts_.countingIn());
    // Only a cue is logged, never a play, and the callback never runs.
    EXPECT_EQ(engine_.log, QStringList{"cue="});
    EXPECT_EQ(plays, 0);
}

}  // namespace
