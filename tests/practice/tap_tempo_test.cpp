#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "practice/tap_tempo.h"

using stepview::practice::bpmText;
using stepview::practice::TapTempo;
using stepview::practice::tempoOfTaps;

namespace {

// Taps at bpm, each moved by its jitter, in media time; at the given speed the wall clock
// runs 1 / speed times as long.
double tapAlong(TapTempo& taps, double bpm, const std::vector<double>& jitterMs, double speed = 1.0,
                qint64 mediaStart = 5000, qint64 wallStart = 100000) {
    const double beat = 60000.0 / bpm;
    for (size_t i = 0; i < jitterMs.size(); ++i) {
        const double media = double(i) * beat + jitterMs[i];
        taps.tap(mediaStart + qint64(std::llround(media)),
                 wallStart + qint64(std::llround(media / speed)));
    }
    return taps.bpm();
}

TEST(TapTempoTest, EightJitteredTapsAtASteady180Give180) {
    struct {
        const char* what;
        std::vector<double> jitter;
    } const cases[] = {
        {"steady", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"early and late in turn", {-10, 10, -10, 10, -10, 10, -10, 10}},
        {"late and early in turn", {10, -10, 10, -10, 10, -10, 10, -10}},
        {"one tap far off", {0, 0, 0, 10, -10, 0, 0, 0}},
        {"swung pairs", {0, 8, 0, 8, 0, 8, 0, 8}},
    };
    for (const auto& c : cases) {
        TapTempo taps;
        EXPECT_NEAR(tapAlong(taps, 180, c.jitter), 180, 1) << c.what;
    }
}

TEST(TapTempoTest, RandomJitterOfTenMillisecondsStaysNearTheTempo) {
    // Uniform jitter of ±10 ms: eight taps cannot pin the tempo to a beat a minute every
    // time, but nearly always do, and never miss by two.
    std::mt19937 random(20);
    std::uniform_real_distribution<double> jitter(-10, 10);
    int within = 0;
    const int runs = 1000;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> offsets;
        for (int i = 0; i < 8; ++i) offsets.push_back(jitter(random));
        TapTempo taps;
        const double bpm = tapAlong(taps, 180, offsets);
        ASSERT_NEAR(bpm, 180, 2) << "run " << run;
        if (std::abs(bpm - 180) <= 1) ++within;
    }
    EXPECT_GE(within, runs * 95 / 100);
}

TEST(TapTempoTest, TheTempoComesFromTheSecondTapOn) {
    TapTempo taps;
    EXPECT_FALSE(taps.tap(1000, 50000));
    EXPECT_EQ(taps.bpm(), 0);
    EXPECT_TRUE(taps.tap(1500, 50500));
    EXPECT_DOUBLE_EQ(taps.bpm(), 120);
    EXPECT_EQ(taps.taps(), 2);
}

TEST(TapTempoTest, TapsAtHalfSpeedGiveTheLessonsTempo) {
    TapTempo taps;
    EXPECT_NEAR(tapAlong(taps, 180, std::vector<double>(8, 0.0), 0.5), 180, 0.01);
}

TEST(TapTempoTest, OnlyTheLastEightTapsCount) {
    TapTempo taps;
    tapAlong(taps, 120, std::vector<double>(10, 0.0));
    EXPECT_NEAR(taps.bpm(), 120, 0.01);
    // Speeding up without a pause: once eight taps at the new tempo are in, only it counts.
    tapAlong(taps, 180, std::vector<double>(8, 0.0), 1.0, 5000 + 10 * 500, 100000 + 10 * 500);
    EXPECT_NEAR(taps.bpm(), 180, 0.01);
    EXPECT_EQ(taps.taps(), 8);
}

TEST(TapTempoTest, ATapLeftOutDoesNotHalveTheTempo) {
    const double beat = 60000.0 / 180;
    std::vector<qint64> times;
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8}) times.push_back(qint64(std::llround(i * beat)));
    EXPECT_NEAR(tempoOfTaps(times), 180, 0.2);
}

TEST(TapTempoTest, APauseOrAJumpStartsANewTapping) {
    struct {
        const char* what;
        qint64 media;  // of the tap after four taps at 120 BPM (media 5000 to 6500)
        qint64 wall;   // (wall 100000 to 101500)
    } const cases[] = {
        {"a pause of over 2 s", 6500 + 2001, 101500 + 2001},
        {"only the wall clock ran on: paused", 6500, 101500 + 2500},
        {"the lesson is paused", 6500, 101500 + 500},
        {"the lesson went back", 5200, 101500 + 500},
        {"the lesson jumped on", 6500 + 2500, 101500 + 500},
    };
    for (const auto& c : cases) {
        TapTempo taps;
        tapAlong(taps, 120, std::vector<double>(4, 0.0));
        ASSERT_EQ(taps.taps(), 4);
        EXPECT_FALSE(taps.tap(c.media, c.wall)) << c.what;
        EXPECT_EQ(taps.taps(), 1) << c.what;
        // The tempo found stays until the new tapping gives one: here 180.
        EXPECT_DOUBLE_EQ(taps.bpm(), 120) << c.what;
        EXPECT_TRUE(taps.tap(c.media + 333, c.wall + 333)) << c.what;
        EXPECT_NEAR(taps.bpm(), 180, 0.6) << c.what;
    }
    // Just 2 s is no pause.
    TapTempo taps;
    tapAlong(taps, 120, std::vector<double>(2, 0.0));
    taps.tap(5500 + 2000, 100500 + 2000);
    EXPECT_EQ(taps.taps(), 3);
}

TEST(TapTempoTest, TapsFasterThan400BpmGiveNoTempo) {
    TapTempo taps;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(taps.tap(1000 + 100 * i, 50000 + 100 * i));
    EXPECT_EQ(taps.bpm(), 0);
}

TEST(TapTempoTest, ShowsTheTempoInWholeBeats) {
    EXPECT_EQ(bpmText(182.4), "182 BPM");
    EXPECT_EQ(bpmText(181.5), "182 BPM");
    EXPECT_EQ(bpmText(95), "95 BPM");
    EXPECT_EQ(bpmText(0), "");
}

}  // namespace
