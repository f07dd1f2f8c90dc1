// The sound the media engine renders, taken from its sound capture instead of a sound card:
// the lesson's tone keeps its pitch at every speed, and a cue is heard at its own speed and
// pitch whatever the lesson does, and a lesson counted in starts on the cue's clock.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <time.h>

#include <thread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "media/gst_media_engine.h"
#include "media/sound_capture.h"
#include "media/testing/sound_analysis.h"
#include "numbered_video.h"
#include "player/headless_media.h"
#include "practice/count_in.h"
#include "run_until.h"

namespace stepview::media {
namespace {

using testing::centsBetween;
using testing::makeNumberedVideo;
using testing::NumberedVideo;
using testing::peakFrequency;
using testing::rms;
using testing::runUntil;
using Source = SoundCapture::Source;

// Before main() makes the application object.
const bool kHeadless = (player::testing::prepareHeadlessMedia(), true);

constexpr int kBoundMs = 20000;  // a wait that should end long before it
constexpr qint64 kSecondNs = 1000000000;
constexpr qint64 kMillisecondNs = 1000000;
constexpr int kRate = SoundCapture::kRate;
constexpr qint64 kFrameMs = 40;  // the lesson's 25 frames a second

// A WAV file of a sine at hz lasting ms, mono 16-bit at 22050 Hz.
bool writeTone(const QString& path, double hz, int ms) {
    constexpr int rate = 22050;
    const int count = rate * ms / 1000;
    QByteArray samples;
    for (int i = 0; i < count; ++i) {
        char b[2];
        qToLittleEndian(qint16(std::lround(16000 * std::sin(2 * std::numbers::pi * hz * i / rate))),
                        b);
        samples.append(b, 2);
    }
    const QByteArray data = practice::wavFile(samples, rate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An engine whose sound goes to a capture, and the frames it showed against the clock.
struct Listener {
    Listener() : sound(SoundCapture::make()), engine(QString(), sound) {
        engine.setFrameWatch([this](qint64 ns) {
            frames.push_back({now(), ns, engine.frameClockNs()});
        });
    }
    // The monotonic clock, which the capture's times are on.
    static qint64 now() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * kSecondNs + now.tv_nsec;
    }
    // The lesson's sound kept for at least ns since it began.
    bool lessonSounded(qint64 ns) {
        return runUntil([&] {
            const qint64 first = sound->firstNs(Source::Lesson);
            return first >= 0 && sound->endNs(Source::Lesson) >= first + ns;
        });
    }
    // The frame at ms (sought) has come.
    bool showsFrameAt(qint64 ms) {
        return runUntil([&] {
            return !frames.empty() && std::abs(frames.back().mediaNs - ms * kMillisecondNs) <
                                          kFrameMs * kMillisecondNs;
        });
    }
    // How fast the frames moved on against the clock, over those shown after fromNs.
    double frameSpeed(qint64 fromNs) const {
        const auto first = std::find_if(frames.begin(), frames.end(), [&](const Frame& frame) {
            return frame.clockNs >= fromNs;
        });
        if (first == frames.end() || frames.back().clockNs <= first->clockNs) return 0;
        return double(frames.back().mediaNs - first->mediaNs) /
               double(frames.back().clockNs - first->clockNs);
    }

    struct Frame {
        qint64 clockNs;  // when it reached the test
        qint64 mediaNs;
        qint64 dueNs;  // when the pipeline played it (-1: shown paused)
    };
    std::shared_ptr<SoundCapture> sound;
    GstMediaEngine engine;
    std::vector<Frame> frames;
};

class RenderedSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        ASSERT_TRUE(makeNumberedVideo(file("tone.mpg"), NumberedVideo::lasting(6)));
        // Moves to exact frames without a practice copy.
        ASSERT_TRUE(makeNumberedVideo(file("lesson.mkv"), NumberedVideo::lasting(6)));
        ASSERT_TRUE(writeTone(file("cue.wav"), 1000, 400));
    }
    static void TearDownTestSuite() { delete folder_; }
    static QString file(const QString& name) { return folder_->filePath(name); }
    static QUrl url(const QString& name) { return QUrl::fromLocalFile(file(name)); }

    static inline QTemporaryDir* folder_ = nullptr;
};

// The lesson's 440 Hz tone comes out at 440 Hz at every speed; the frames show that the
// speed was the one asked for.
TEST_F(RenderedSoundTest, TheToneKeepsItsPitchAtEverySpeed) {
    for (double rate : {1.0, 0.5, 0.75, 1.25}) {
        SCOPED_TRACE(rate);
        Listener listener;
        listener.engine.setSource(url("tone.mpg"));
        listener.engine.setRate(rate);
        listener.engine.play();
        ASSERT_TRUE(listener.lessonSounded(kSecondNs * 3 / 2));
        listener.engine.pause();
        const qint64 first = listener.sound->firstNs(Source::Lesson);
        // A second of sound, from a little after the start.
        const std::vector<float> heard =
            listener.sound->mix(first + kSecondNs * 3 / 10, first + kSecondNs * 13 / 10);
        ASSERT_GT(rms(heard, 0, qint64(heard.size())), 0.05);
        const double hz = peakFrequency(heard, kRate, 150, 1200);
        const double cents = centsBetween(hz, 440);
        std::printf("[ figures  ] %.2fx: peak %.2f Hz, %+.2f cents\n", rate, hz, cents);
        EXPECT_NEAR(cents, 0, 10) << hz << " Hz";
        // (Loose: the frames reach the test late by as much as the machine is busy.)
        EXPECT_NEAR(listener.frameSpeed(first + kSecondNs / 5), rate, 0.15 * rate);
    }
}

// A cue is heard in full at its own speed and pitch, from the moment it is asked for, the
// lesson paused (as before a count-in) or playing, at half speed.
TEST_F(RenderedSoundTest, ACueIsHeardAtItsOwnSpeedAndPitch) {
    for (bool lessonPlays : {false, true}) {
        SCOPED_TRACE(lessonPlays ? "lesson playing" : "lesson paused");
        Listener listener;
        listener.engine.setSource(url("tone.mpg"));
        listener.engine.setRate(0.5);
        if (lessonPlays) {
            listener.engine.play();
            ASSERT_TRUE(listener.lessonSounded(kSecondNs / 5));
        } else {
            listener.engine.seek(1000);
            ASSERT_TRUE(runUntil([&] { return listener.engine.frameTime() >= 0; }));
        }
        const qint64 asked = Listener::now();
        listener.engine.playCue(file("cue.wav"));
        const qint64 answered = Listener::now();
        std::printf("[ figures  ] playCue returned in %.1f ms\n",
                    double(answered - asked) / kMillisecondNs);
        ASSERT_TRUE(runUntil([&] {
            const qint64 first = listener.sound->firstNs(Source::Cue);
            return first >= 0 && listener.sound->endNs(Source::Cue) >= first + kSecondNs * 35 / 100;
        }));
        // Until the cue's end has surely passed.
        runUntil([] { return false; }, 300);
        listener.engine.pause();

        // Its first sound was due by the time playCue returned: a count-in times the lesson
        // from there.
        const qint64 start = listener.sound->firstNs(Source::Cue);
        EXPECT_GE(start, asked);
        EXPECT_LE(start, answered + 5 * kMillisecondNs)
            << "due " << double(start - answered) / kMillisecondNs << " ms after playCue returned";
        const std::vector<float> cue = listener.sound->mix(start, start + kSecondNs, Source::Cue);
        const qint64 onset = testing::firstSoundAt(cue, kRate, 0, 0.01f);
        ASSERT_GE(onset, 0);
        // Its length: the tone's 400 ms, not stretched.
        qint64 last = qint64(cue.size()) - 1;
        while (last > 0 && std::abs(cue[size_t(last)]) < 0.01f) --last;
        EXPECT_NEAR(double(last - onset) * 1000 / kRate, 400, 15);
        // In what was heard, the cue's tone over the lesson's.
        const std::vector<float> heard =
            listener.sound->mix(start + kSecondNs / 20, start + kSecondNs * 7 / 20);
        const double hz = peakFrequency(heard, kRate, 600, 1600);
        std::printf("[ figures  ] cue, lesson %s at 0.50x: peak %.2f Hz, %+.2f cents\n",
                    lessonPlays ? "playing" : "paused", hz, centsBetween(hz, 1000));
        EXPECT_NEAR(centsBetween(hz, 1000), 0, 10) << hz << " Hz";
        EXPECT_GT(rms(heard, 0, qint64(heard.size())), 0.2);
        if (lessonPlays) {
            EXPECT_NEAR(centsBetween(peakFrequency(heard, kRate, 150, 600), 440), 0, 10);
        }
    }
}

// Where the frames played after fromMs put the start of their play (the frame at fromMs),
// on the clock: their median.
qint64 startOfPlay(const std::vector<Listener::Frame>& frames, qint64 fromMs, double rate) {
    std::vector<qint64> starts;
    for (const Listener::Frame& frame : frames)
        if (frame.dueNs >= 0 && frame.mediaNs > fromMs * kMillisecondNs)
            starts.push_back(frame.dueNs -
                             qint64(double(frame.mediaNs - fromMs * kMillisecondNs) / rate));
    if (starts.empty()) return -1;
    std::sort(starts.begin(), starts.end());
    return starts[starts.size() / 2];
}

// A count-in: the lesson, paused on the one (the seek still on its way), starts a lead after
// the cue's first sound, on the sound's clock. The engine's thread sleeping through that
// moment leaves the start where it was: frames and sound play from the planned time, at the
// speed set, and the lesson reads as playing once the thread looks again.
TEST_F(RenderedSoundTest, ACountedInLessonStartsOnTheCuesClockThoughTheThreadSleeps) {
    struct Case {
        double rate;
        int leadMs;
        int sleepMs;  // the engine's thread sleeps this long after the count-in starts
    } cases[] = {{1.0, 400, 0}, {1.0, 200, 500}, {0.5, 200, 500}};
    constexpr qint64 kOneMs = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rate << "x, lead " << c.leadMs << " ms, sleep " << c.sleepMs << " ms");
        Listener listener;
        GstMediaEngine& engine = listener.engine;
        engine.setSource(url("lesson.mkv"));
        engine.setRate(c.rate);
        engine.seek(500);
        ASSERT_TRUE(listener.showsFrameAt(500));
        listener.sound->clear();
        listener.frames.clear();

        engine.seek(kOneMs);
        ASSERT_TRUE(engine.playCueThenPlay(file("cue.wav"), c.leadMs));
        EXPECT_EQ(engine.state(), player::MediaEngine::State::Paused);
        if (c.sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.sleepMs));
        ASSERT_TRUE(runUntil([&] {
            return engine.state() == player::MediaEngine::State::Playing &&
                   engine.frameTime() > kOneMs + 800;
        }));
        engine.pause();

        // Within a frame of the lesson of the planned time.
        const qint64 frameNs = qint64(kFrameMs / c.rate * kMillisecondNs);
        const qint64 planned = listener.sound->firstNs(Source::Cue) + c.leadMs * kMillisecondNs;
        const qint64 video = startOfPlay(listener.frames, kOneMs, c.rate);
        const qint64 sound = listener.sound->firstNs(Source::Lesson);
        std::printf("[ figures  ] %.2fx, thread asleep %d ms: video %+.1f ms, sound %+.1f ms\n",
                    c.rate, c.sleepMs, double(video - planned) / kMillisecondNs,
                    double(sound - planned) / kMillisecondNs);
        ASSERT_GE(video, 0);
        EXPECT_NEAR(double(video - planned), 0, double(frameNs));
        EXPECT_NEAR(double(sound - planned), 0, double(frameNs));
        // Played when due, never before.
        for (const Listener::Frame& frame : listener.frames) {
            if (frame.dueNs < 0) continue;
            EXPECT_GE(frame.clockNs, frame.dueNs) << frame.mediaNs;
        }
    }
}

// Once a timed start is over, started or called off, the lesson pauses and plays as it
// would have without it: a play starts at once (its first frame due as play returns), from
// the frame where the lesson paused, not at a time left over from the count-in.
TEST_F(RenderedSoundTest, AfterATimedStartPausesAndPlaysGoAsEver) {
    for (bool calledOff : {true, false}) {
        SCOPED_TRACE(calledOff ? "called off" : "started");
        Listener listener;
        GstMediaEngine& engine = listener.engine;
        engine.setSource(url("lesson.mkv"));
        engine.seek(2000);
        ASSERT_TRUE(listener.showsFrameAt(2000));
        listener.sound->clear();
        ASSERT_TRUE(engine.playCueThenPlay(file("cue.wav"), 300));
        if (calledOff) {
            engine.playCue(QString());            // as a count-in is cancelled
            runUntil([] { return false; }, 600);  // past the time the start was due
            EXPECT_EQ(engine.state(), player::MediaEngine::State::Paused);
            EXPECT_LT(listener.sound->firstNs(Source::Lesson), 0) << "the lesson sounded";
            EXPECT_EQ(engine.frameTime(), 2000);
        } else {
            ASSERT_TRUE(runUntil([&] { return engine.frameTime() > 2400; }));
            engine.pause();
            runUntil([] { return false; }, 300);
        }
        const qint64 pausedMs = engine.frameTime();
        listener.frames.clear();
        listener.sound->clear();

        const qint64 asked = Listener::now();
        engine.play();
        const qint64 answered = Listener::now();
        ASSERT_TRUE(runUntil([&] { return engine.frameTime() > pausedMs + 400; }));
        engine.pause();
        const qint64 start = startOfPlay(listener.frames, pausedMs, 1.0);
        ASSERT_GE(start, 0);
        // (The play paused up to a frame after the frame on show: it goes on from there.)
        EXPECT_GE(start, asked - 2 * kFrameMs * kMillisecondNs);
        EXPECT_LE(start, answered + kFrameMs * kMillisecondNs)
            << "due " << double(start - answered) / kMillisecondNs << " ms after play returned";
        // From where it paused: the first frame played is the next one.
        const auto first = std::find_if(listener.frames.begin(), listener.frames.end(),
                                        [](const Listener::Frame& f) { return f.dueNs >= 0; });
        ASSERT_NE(first, listener.frames.end());
        EXPECT_LE(first->mediaNs, (pausedMs + 2 * kFrameMs) * kMillisecondNs);
    }
}

}  // namespace
}  // namespace stepview::media
