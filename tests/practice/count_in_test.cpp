#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

#include "practice/count_in.h"
#include "practice/count_voices.h"

using namespace stepview::practice;

namespace {

qint16 sampleAt(const QByteArray& samples, qint64 i) {
    qint16 v;
    std::memcpy(&v, samples.constData() + 2 * i, 2);
    return v;
}

QByteArray voiceOf(qint16 value, int samples) {
    QByteArray voice(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) std::memcpy(voice.data() + 2 * i, &value, 2);
    return voice;
}

TEST(CountInTest, CountsAtTheTempoTimesTheSpeed) {
    struct {
        double bpm, speed;
        double interval;
        std::array<qint64, 4> counts;
        qint64 play;
    } const cases[] = {
        {180, 1.0, 333.333, {0, 333, 667, 1000}, 1333},
        {180, 0.5, 666.667, {0, 667, 1333, 2000}, 2667},
        {200, 0.75, 400, {0, 400, 800, 1200}, 1600},
        {160, 2.0, 187.5, {0, 188, 375, 563}, 750},
    };
    for (const auto& c : cases) {
        const CountIn plan = planCountIn(BeatGrid(c.bpm, 0), c.speed, 0, -1);
        EXPECT_NEAR(plan.intervalMs, c.interval, 0.001) << c.bpm << " BPM at " << c.speed;
        EXPECT_EQ(plan.countMs, c.counts) << c.bpm << " BPM at " << c.speed;
        EXPECT_EQ(plan.playMs, c.play) << c.bpm << " BPM at " << c.speed;
    }
}

TEST(CountInTest, TheLessonStartsOnTheNextOne) {
    const BeatGrid grid(180, 1000);  // ones at 1000, 3667, 6333
    struct {
        qint64 from, end, start;
    } const cases[] = {
        {0, -1, 1000},       // before the first one
        {1000, -1, 1000},    // on a one: there
        {1001, -1, 3667},    // just past it: the next
        {1001, 5000, 3667},  // a loop to 5000 holds the next one
        {1001, 3667, 1001},  // a loop that ends on the next one: from where it was asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(planCountIn(grid, 1.0, c.from, c.end).startMs, c.start)
            << "from " << c.from << " to " << c.end;

    const CountIn none = planCountIn(BeatGrid(), 1.0, 1234, -1);
    EXPECT_EQ(none.intervalMs, 0);
    EXPECT_EQ(none.startMs, 1234);
    EXPECT_TRUE(renderCountIn(none, {}, 22050).isEmpty());
}

TEST(CountInTest, EachVoiceBeginsOnItsCountToTheSample) {
    // 200 BPM at 1.0×: counts 300 ms apart, 6615 samples at 22050 Hz.
    const CountIn plan = planCountIn(BeatGrid(200, 0), 1.0, 0, -1);
    const int rate = 22050;
    const int step = 6615;
    // "six" longer than a count: cut, faded, where "seven" begins.
    const std::array<QByteArray, 4> voices = {voiceOf(1000, 100), voiceOf(2000, 9000),
                                              voiceOf(3000, 100), voiceOf(4000, 8000)};
    const QByteArray sound = renderCountIn(plan, voices, rate);
    // Until the lesson starts, or the last voice ends after that.
    ASSERT_EQ(sound.size() / 2, 3 * step + 8000);
    for (int i = 0; i < 4; ++i) {
        const qint64 start = qint64(i) * step;
        EXPECT_EQ(sampleAt(sound, start), 1000 * (i + 1)) << "count " << i + 5;
        if (i != 2) continue;
        // Before "seven": the end of "six", faded to almost nothing.
        EXPECT_LT(sampleAt(sound, start - 1), 2000 / 50);
        EXPECT_GT(sampleAt(sound, start - 200), 1000);
    }
    EXPECT_EQ(sampleAt(sound, 100), 0);  // after the short "five", silence
}

TEST(CountInTest, MakesAWavFile) {
    const QByteArray wav = wavFile(voiceOf(-2, 3), 22050);
    ASSERT_EQ(wav.size(), 44 + 6);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 36u + 6);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44), -2);
}

TEST(CountInTest, TheProgramCarriesFourCountsThatBeginWithTheirSound) {
    const std::array<QByteArray, 4> voices = countVoices();
    for (int i = 0; i < 4; ++i) {
        const QByteArray& voice = voices[i];
        const qint64 samples = voice.size() / 2;
        // Short enough for a count-in, and heard from its first milliseconds.
        EXPECT_GT(samples, kCountVoiceRate / 50) << "count " << i + 5;
        EXPECT_LT(samples, kCountVoiceRate) << "count " << i + 5;
        int loudest = 0;
        for (qint64 s = 0; s < std::min<qint64>(samples, kCountVoiceRate / 200); ++s)
            loudest = std::max(loudest, std::abs(int(sampleAt(voice, s))));
        EXPECT_GT(loudest, 32767 / 100) << "count " << i + 5;
    }
}

}  // namespace
