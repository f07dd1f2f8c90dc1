// The media engine on real files made by ffmpeg at test time, whose frames carry their number
// in the picture. It needs no display: the frames go to the engine's own sink.
#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_walk.h"
#include "media/frame_grab.h"
#include "media/gst_media_engine.h"
#include "media/media_probe.h"
#include "media/practice_copy.h"
#include "numbered_video.h"
#include "player/headless_media.h"
#include "run_until.h"

namespace stepview::media {
namespace {

using testing::frameNumber;
using testing::makeNumberedVideo;
using testing::NumberedVideo;
using testing::runUntil;

// Before main() makes the application object.
const bool kHeadless = (player::testing::prepareHeadlessMedia(), true);

constexpr int kBoundMs = 20000;  // a wait that should end long before it
constexpr int kFrameMs = 40;     // 25 frames a second
constexpr qint64 kMillisecondNs = 1000000;

// An engine and what it reported.
struct Probe {
    explicit Probe(const QString& copies) : engine(copies) {
        engine.setCallbacks({
            .changed = [this] { ++changes; },
            .failed = [this] { ++failures; },
            .frame =
                [this](const QImage& image) {
                    ++frames;
                    shown = image;
                },
            .ended = [this] { ++ends; },
        });
    }
    int number() const { return frameNumber(shown); }
    // Waits for the frame numbered wanted (within one), and says which one shows.
    ::testing::AssertionResult shows(int wanted) {
        if (runUntil([&] { return number() >= 0 && std::abs(number() - wanted) <= 1; }, kBoundMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows frame " << number() << " (at "
                                             << engine.frameTime() << " ms), not " << wanted;
    }
    GstMediaEngine engine;
    QImage shown;
    int frames = 0;
    int changes = 0;
    int failures = 0;
    int ends = 0;
};

class GstMediaEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        ASSERT_TRUE(makeNumberedVideo(file("numbered.mpg"), NumberedVideo::lasting(8)));
        ASSERT_TRUE(makeNumberedVideo(file("short.mpg"), NumberedVideo::lasting(2)));
        ASSERT_TRUE(makeNumberedVideo(file("tone.mpg"), NumberedVideo::lasting(2, false)));
        NumberedVideo wide = NumberedVideo::lasting(1);
        wide.size = QStringLiteral("352x240");
        wide.extra = QStringList{"-aspect", "16:9"};
        ASSERT_TRUE(makeNumberedVideo(file("wide.mpg"), wide));
        NumberedVideo large = NumberedVideo::lasting(1);
        large.size = QStringLiteral("2400x600");
        ASSERT_TRUE(makeNumberedVideo(file("large.mpg"), large));
        const std::atomic<bool> cancel{false};
        ASSERT_EQ(copyToMatroska(file("numbered.mpg"), file("numbered.mkv"), cancel), QString());
        QFile garbage(file("garbage.mpg"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        for (int i = 0; i < 4096; ++i) garbage.write("not a video ", 12);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("zero.mpg")));
    }
    static void TearDownTestSuite() { delete folder_; }
    static QString file(const QString& name) { return folder_->filePath(name); }
    static QUrl url(const QString& name) { return QUrl::fromLocalFile(file(name)); }

    void SetUp() override { ASSERT_TRUE(cache_.isValid()); }

    // Loaded and paused on its first frame.
    std::unique_ptr<Probe> pausedOn(const QString& name) {
        auto probe = std::make_unique<Probe>(cache_.path());
        probe->engine.setSource(url(name));
        probe->engine.seek(0);
        EXPECT_TRUE(probe->shows(0));
        // The first picture can come a moment before the pipeline reports itself ready.
        EXPECT_TRUE(runUntil([&] { return probe->engine.hasVideo(); }));
        return probe;
    }

    static inline QTemporaryDir* folder_ = nullptr;
    QTemporaryDir cache_;
};

TEST_F(GstMediaEngineTest, KnowsTheLengthTheFrameRateAndTheProportions) {
    auto probe = pausedOn("numbered.mkv");
    EXPECT_NEAR(probe->engine.duration(), 8000, 100);
    EXPECT_DOUBLE_EQ(probe->engine.frameDuration(), 40.0);
    EXPECT_EQ(probe->engine.displaySize(), QSize(320, 240));
    EXPECT_NEAR(probe->engine.frameTime(), 0, kFrameMs);
    EXPECT_TRUE(probe->engine.hasVideo());
    EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Paused);

    // Non-square pixels: 352 x 240 shown at 16:9.
    auto wide = pausedOn("wide.mpg");
    // (MPEG-1 gives the pixel shape as one of a few codes: 16:9 comes out 417 wide.)
    EXPECT_NEAR(wide->engine.displaySize().width(), 427, 12);
    EXPECT_EQ(wide->engine.displaySize().height(), 240);
}

// A frame larger than 1920 on a side is scaled down in the pipeline, so that a huge video
// holds no more memory than a large one; it is shown at its proportions all the same.
TEST_F(GstMediaEngineTest, LargeFramesAreScaledDownAndKeepTheirProportions) {
    auto probe = pausedOn("large.mpg");
    EXPECT_LE(probe->shown.width(), 1920);
    EXPECT_LE(probe->shown.height(), 1920);
    EXPECT_EQ(probe->engine.displaySize(), QSize(2400, 600));
    EXPECT_EQ(frameNumber(probe->shown), 0);
}

// A copy of from whose container says to turn its frames (ffmpeg's rotate: that many degrees
// anticlockwise, as a phone writes for an upright clip); the frames themselves are the same.
bool turnedCopy(const QString& from, const QString& to, int degrees) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(qEnvironmentVariable("STEPVIEW_FFMPEG"),
                 {"-loglevel", "error", "-y", "-i", from, "-c", "copy", "-metadata:s:v:0",
                  QStringLiteral("rotate=%1").arg(degrees), to});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// The corners of a frame that are white, as "top-left" and so on, joined by blanks.
std::string whiteCorners(const QImage& frame) {
    QStringList corners;
    for (const bool bottom : {false, true}) {
        for (const bool right : {false, true}) {
            const int x = right ? frame.width() * 7 / 8 : frame.width() / 8;
            const int y = bottom ? frame.height() * 7 / 8 : frame.height() / 8;
            if (QColor(frame.pixel(x, y)).lightness() > 128)
                corners << QStringLiteral("%1-%2").arg(bottom ? "bottom" : "top",
                                                       right ? "right" : "left");
        }
    }
    return corners.join(u' ').toStdString();
}

// A phone's upright clip is stored lying on its side, with the turn in its container. The
// frames played, their size, the picture taken and a seek all follow the turn: the mark drawn
// in the stored frame's top-left corner lands where ffmpeg's own decoding, which also turns
// the frames, puts it.
TEST_F(GstMediaEngineTest, TurnedVideosStandUpright) {
    NumberedVideo marked = NumberedVideo::lasting(2);
    marked.sound = false;
    marked.extra = QStringList{"-vf",      "drawbox=x=0:y=0:w=iw/4:h=ih/4:color=white:t=fill",
                               "-c:v",     "libx264",
                               "-pix_fmt", "yuv420p"};
    ASSERT_TRUE(makeNumberedVideo(file("marked.mp4"), marked));
    const struct {
        int degrees;
        QSize size;
        const char* mark;
    } cases[] = {
        {0, {320, 240}, "top-left"},
        {90, {240, 320}, "bottom-left"},
        {180, {320, 240}, "bottom-right"},
        {270, {240, 320}, "top-right"},
    };
    for (const auto& turn : cases) {
        SCOPED_TRACE(turn.degrees);
        const QString name = QStringLiteral("turned-%1.mp4").arg(turn.degrees);
        ASSERT_TRUE(turnedCopy(file("marked.mp4"), file(name), turn.degrees));

        Probe probe(cache_.path());
        probe.engine.setSource(url(name));
        probe.engine.seek(0);
        ASSERT_TRUE(
            runUntil([&] { return !probe.shown.isNull() && probe.engine.hasVideo(); }, kBoundMs));
        EXPECT_EQ(probe.shown.size(), turn.size);
        EXPECT_EQ(probe.engine.displaySize(), turn.size);
        EXPECT_EQ(whiteCorners(probe.shown), turn.mark);
        // Turned back as it was stored, the frame sought carries its number as ever.
        probe.engine.seek(30 * kFrameMs);
        const QTransform back = QTransform().rotate(turn.degrees);
        EXPECT_TRUE(
            runUntil([&] { return std::abs(frameNumber(probe.shown.transformed(back)) - 30) <= 1; },
                     kBoundMs))
            << "shows frame " << frameNumber(probe.shown.transformed(back));

        // The picture taken from a frame (GStreamer is started by the engine).
        const FrameGrab picture = grabFrame(url(name).toString(), 0, 30);
        EXPECT_EQ(picture.image.size(), turn.size);
        EXPECT_EQ(QSize(picture.width, picture.height), turn.size);
        EXPECT_EQ(whiteCorners(picture.image), turn.mark);
        // The size the library is told, from GStreamer's discoverer.
        const VideoFacts facts = MediaProbe().probeVideo(file(name));
        EXPECT_EQ(QSize(facts.width, facts.height), turn.size) << facts.problem.toStdString();
    }
}

// In the practice copy every seek shows the frame asked for (within one).
TEST_F(GstMediaEngineTest, SeeksShowTheRequestedFrame) {
    auto probe = pausedOn("numbered.mkv");
    const int targets[] = {3210, 7, 5000, 1234, 6999, 40, 2480, 7840, 3333, 120, 4444, 960};
    for (int ms : targets) {
        SCOPED_TRACE(ms);
        probe->engine.seek(ms);
        EXPECT_TRUE(probe->shows(ms / kFrameMs));
        EXPECT_NEAR(probe->engine.frameTime(), ms - ms % kFrameMs, kFrameMs);
        EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Paused);
    }
    // Past the end: the last frame.
    probe->engine.seek(60000);
    EXPECT_TRUE(probe->shows(8000 / kFrameMs - 1));
}

// A file sought before its first picture shows the place sought first, never the file's start
// (a lesson a routine opens at its section), paused or playing.
TEST_F(GstMediaEngineTest, AFileSoughtBeforeItsFirstPictureNeverShowsItsStart) {
    for (const bool play : {false, true}) {
        SCOPED_TRACE(play ? "playing" : "paused");
        Probe probe(cache_.path());
        QList<int> numbers;
        player::MediaEngine::Callbacks callbacks;
        callbacks.frame = [&](const QImage& image) {
            probe.shown = image;
            numbers << frameNumber(image);
        };
        probe.engine.setCallbacks(callbacks);
        probe.engine.setSource(url("numbered.mkv"));
        probe.engine.seek(3000);
        if (play) probe.engine.play();
        if (play) {
            EXPECT_TRUE(runUntil([&] { return probe.number() >= 80; }, kBoundMs));
        } else {
            EXPECT_TRUE(probe.shows(75));
        }
        EXPECT_GE(*std::min_element(numbers.begin(), numbers.end()), 74) << numbers.size();
    }
}

// A move made right after a seek builds on the frame sought, not on the one still on show:
// the time on show is the one sought from the moment it is asked for, paused or playing,
// and before the file has shown its first frame.
TEST_F(GstMediaEngineTest, MovesRightAfterASeekBuildOnTheFrameSought) {
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        auto probe = pausedOn("numbered.mkv");
        if (playing) probe->engine.play();
        probe->engine.seek(2000);
        EXPECT_EQ(probe->engine.frameTime(), 2000);
        probe->engine.seek(probe->engine.frameTime() + 1000);
        EXPECT_EQ(probe->engine.frameTime(), 3000);
        probe->engine.seek(probe->engine.frameTime() - 500);
        EXPECT_EQ(probe->engine.frameTime(), 2500);
        EXPECT_EQ(probe->engine.position(), 2500);
        qint64 landed = -1;
        probe->engine.setFrameWatch([&](qint64 ns) {
            if (std::abs(ns / 1000000 - 2500) <= kFrameMs) landed = ns;
        });
        ASSERT_TRUE(runUntil([&] { return landed >= 0; }));
        runUntil([] { return false; }, 400);
        if (playing) {
            EXPECT_GT(probe->number(), 2500 / kFrameMs);
            EXPECT_LT(probe->number(), 3000 / kFrameMs + 10);
        } else {
            EXPECT_EQ(probe->number(), 2500 / kFrameMs);
            EXPECT_NEAR(probe->engine.frameTime(), 2500, kFrameMs);
        }
    }
    // Frame steps right after a seek count from the frame sought.
    auto stepped = pausedOn("numbered.mkv");
    stepped->engine.seek(4000);
    stepped->engine.step(1);
    stepped->engine.step(1);
    stepped->engine.step(-1);
    EXPECT_TRUE(runUntil([&] { return stepped->number() == 101; }))
        << "shows " << stepped->number();
    // Sought before the first frame shows.
    Probe fresh(cache_.path());
    fresh.engine.setSource(url("numbered.mkv"));
    fresh.engine.seek(1500);
    EXPECT_EQ(fresh.engine.frameTime(), 1500);
    fresh.engine.seek(fresh.engine.frameTime() + 1000);
    EXPECT_TRUE(fresh.shows(2500 / kFrameMs));
}

// A play goes on at once from the frame a seek lands on, however far into the play that
// frame's time lies: the start of a program stream (whose timestamps begin half a second
// in), a seek in one that lands on a key frame past the time asked for (no practice copy
// to make it exact), a lesson opened at a slower speed (its first picture waits for the
// speed's seek). Each frame played from the landing is due in the play as far from its
// start as it lies from the landing frame in the file; the picture never stands still on
// the landing frame waiting through the gap.
TEST_F(GstMediaEngineTest, APlayGoesOnAtOnceFromTheFrameASeekLandsOn) {
    const struct {
        const char* name;
        const char* file;
        double rate;
        qint64 seekMs;  // sought while playing from 5 s on; -1: opened and played
    } cases[] = {
        {"the start of a program stream", "numbered.mpg", 1.0, 0},
        {"the start of a program stream at 0.75x", "numbered.mpg", 0.75, 0},
        {"a key frame past the time asked for", "numbered.mpg", 1.0, 1400},
        {"a program stream opened at 0.75x", "numbered.mpg", 0.75, -1},
        {"the start of a practice copy", "numbered.mkv", 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe{QString()};  // no practice copy: the file's own seeks
        probe.engine.setSource(url(c.file));
        probe.engine.setRate(c.rate);
        if (c.seekMs >= 0) {
            probe.engine.seek(5000);
            probe.engine.play();
            ASSERT_TRUE(runUntil([&] { return probe.number() > 5000 / kFrameMs + 2; }));
        }
        struct Shown {
            qint64 timeNs;
            qint64 playNs;
        };
        std::vector<Shown> shown;  // the frames of the play from the landing
        probe.engine.setFrameWatch([&](qint64 ns) {
            if (ns < 5000 * kMillisecondNs) shown.push_back({ns, probe.engine.framePlayNs()});
        });
        if (c.seekMs >= 0) {
            probe.engine.seek(c.seekMs);
        } else {
            probe.engine.play();
        }
        const auto played = [&] {
            return std::count_if(shown.begin(), shown.end(),
                                 [](const Shown& frame) { return frame.playNs >= 0; });
        };
        ASSERT_TRUE(runUntil([&] { return played() >= 5; }));
        // The position read while playing is that of the frames played.
        EXPECT_NEAR(probe.engine.position(), probe.engine.frameTime(), 3 * kFrameMs);
        probe.engine.pause();
        const qint64 landedNs =
            std::min_element(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
                return a.timeNs < b.timeNs;
            })->timeNs;
        const double frameNs = kFrameMs * kMillisecondNs / c.rate;
        for (const Shown& frame : shown) {
            if (frame.playNs < 0) continue;
            const double lead = double(frame.playNs) - double(frame.timeNs - landedNs) / c.rate;
            EXPECT_NEAR(lead, 0, 2 * frameNs)
                << "the frame at " << frame.timeNs / kMillisecondNs << " ms (landed at "
                << landedNs / kMillisecondNs << ") due " << frame.playNs / kMillisecondNs
                << " ms into the play";
        }
        runUntil([] { return false; }, 200);
        EXPECT_NEAR(probe.engine.position(), probe.engine.frameTime(), 2 * kFrameMs);
        // And sought while paused.
        if (c.seekMs < 0) continue;
        bool landed = false;
        probe.engine.setFrameWatch([&](qint64) { landed = true; });
        probe.engine.seek(c.seekMs + 1000);
        ASSERT_TRUE(runUntil([&] { return landed; }));
        EXPECT_NEAR(probe.engine.position(), probe.engine.frameTime(), 2 * kFrameMs);
    }
}

TEST_F(GstMediaEngineTest, StepsShowTheAdjacentFrames) {
    auto probe = pausedOn("numbered.mkv");
    probe->engine.seek(2000);
    ASSERT_TRUE(probe->shows(50));
    runUntil([] { return false; }, 200);
    int wanted = probe->number();
    for (int i = 0; i < 6; ++i) {
        probe->engine.step(1);
        ++wanted;
        EXPECT_TRUE(runUntil([&] { return probe->number() == wanted; }))
            << "step forward " << i << " shows " << probe->number();
    }
    for (int i = 0; i < 8; ++i) {
        probe->engine.step(-1);
        --wanted;
        EXPECT_TRUE(runUntil([&] { return probe->number() == wanted; }))
            << "step back " << i << " shows " << probe->number() << " at "
            << probe->engine.frameTime();
    }
    // A step while playing pauses on the next frame.
    probe->engine.play();
    ASSERT_TRUE(runUntil([&] { return probe->number() > wanted + 5; }));
    probe->engine.step(1);
    EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Paused);
    const int at = probe->number();
    runUntil([] { return false; }, 300);
    EXPECT_LE(probe->number(), at + 2);
}

// A program stream seeks only to key frames; its practice copy, made in the background on
// the first seek, takes over and seeks to the frame. A seek made paused while the copy is
// made lands exactly once it is, with no move after it.
TEST_F(GstMediaEngineTest, APracticeCopyTakesOverForExactSeeks) {
    auto probe = pausedOn("numbered.mpg");
    EXPECT_EQ(probe->engine.playedFile(), file("numbered.mpg"));
    probe->engine.seek(1000);  // asks for the copy; the original seeks as it can
    ASSERT_TRUE(runUntil([&] { return !QDir(cache_.path()).entryList({"*.mkv"}).isEmpty(); }));
    EXPECT_TRUE(probe->shows(1000 / kFrameMs));
    EXPECT_TRUE(probe->engine.playedFile().endsWith(".mkv"));
    for (int ms : {2520, 4360, 1160}) {
        SCOPED_TRACE(ms);
        probe->engine.seek(ms);
        EXPECT_TRUE(probe->shows(ms / kFrameMs));
    }
    EXPECT_TRUE(probe->engine.playedFile().endsWith(".mkv"));
    EXPECT_TRUE(probe->engine.playedFile().startsWith(cache_.path()));
    EXPECT_EQ(probe->engine.source(), url("numbered.mpg"));
}

// The speed changes while playing, the play goes on without going back, and reaches its end.
TEST_F(GstMediaEngineTest, TheSpeedChangesWhilePlaying) {
    auto probe = pausedOn("numbered.mkv");
    probe->engine.seek(5000);
    ASSERT_TRUE(probe->shows(125));
    probe->engine.play();
    ASSERT_TRUE(runUntil([&] { return probe->number() >= 130; }));
    probe->engine.setRate(0.5);
    EXPECT_DOUBLE_EQ(probe->engine.rate(), 0.5);
    int last = probe->number();
    bool backwards = false;
    const int from = last;
    ASSERT_TRUE(runUntil([&] {
        backwards = backwards || probe->number() < last - 1;
        last = std::max(last, probe->number());
        return last >= from + 10;
    }));
    EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Playing);
    probe->engine.setRate(2.0);
    probe->engine.setRate(5.0);  // held at 2
    EXPECT_DOUBLE_EQ(probe->engine.rate(), 2.0);
    ASSERT_TRUE(runUntil([&] {
        backwards = backwards || probe->number() < last - 1;
        last = std::max(last, probe->number());
        return probe->ends > 0;
    }));
    EXPECT_FALSE(backwards);
    EXPECT_GE(last, 8000 / kFrameMs - 2);
    EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Stopped);
}

// Speed changes in quick succession while playing (a speed key held down), each made as
// soon as a new frame shows: the picture goes on moving meanwhile (twenty frames shown hold
// a few that are not a change's first), and then plays at the last speed asked for.
TEST_F(GstMediaEngineTest, RapidSpeedChangesPlayOnAtTheLastSpeed) {
    const struct {
        double first;
        double step;
    } cases[] = {{0.975, -0.025}, {1.025, 0.025}};
    constexpr int kChanges = 20;
    for (const auto& c : cases) {
        const double last = c.first + (kChanges - 1) * c.step;
        SCOPED_TRACE(last);
        auto probe = pausedOn("numbered.mkv");
        probe->engine.seek(1000);
        ASSERT_TRUE(probe->shows(25));
        probe->engine.play();
        ASSERT_TRUE(runUntil([&] { return probe->number() >= 30; }));

        const int before = probe->number();
        int changes = 0;
        probe->engine.setFrameWatch([&](qint64) {
            if (changes < kChanges) probe->engine.setRate(c.first + changes++ * c.step);
        });
        ASSERT_TRUE(runUntil([&] { return changes == kChanges; }));
        EXPECT_NEAR(probe->engine.rate(), last, 1e-9);
        EXPECT_GE(probe->number() - before, 5)
            << "from frame " << before << " to " << probe->number() << " while the speed changed";

        runUntil([] { return false; }, 300);  // the last change is made
        const int from = probe->number();
        QElapsedTimer clock;
        clock.start();
        runUntil([] { return false; }, 2000);
        const double frames = double(clock.elapsed()) / kFrameMs;
        EXPECT_NEAR((probe->number() - from) / frames, last, last * 0.2)
            << "from frame " << from << " to " << probe->number() << " in " << clock.elapsed()
            << " ms";
        EXPECT_EQ(probe->engine.state(), player::MediaEngine::State::Playing);
    }
}

// The end of a play is reported; the last frame stays; a play from there starts afresh and
// reaches the end again.
TEST_F(GstMediaEngineTest, ReportsTheEndAndPlaysAgainFromTheStart) {
    Probe probe(cache_.path());
    probe.engine.setSource(url("short.mpg"));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        int first = -1;
        const int frames = probe.frames;
        probe.engine.play();
        EXPECT_EQ(probe.engine.state(), player::MediaEngine::State::Playing);
        ASSERT_TRUE(runUntil([&] {
            if (first < 0 && probe.frames > frames) first = probe.number();
            return probe.ends == round;
        }));
        EXPECT_LE(first, 1);
        EXPECT_GE(probe.number(), 2000 / kFrameMs - 2);
        EXPECT_EQ(probe.engine.state(), player::MediaEngine::State::Stopped);
        EXPECT_EQ(probe.failures, 0);
    }
}

// A lesson's times count from its first frame, whatever its container's timestamps begin
// at (a program stream's begin where its clock began, about half a second in), and the
// time on show never passes the length. No practice copy: the file's own times are read.
TEST_F(GstMediaEngineTest, TimesCountFromTheFirstFrameAndStayWithinTheLength) {
    Probe probe{QString()};
    probe.engine.setSource(url("short.mpg"));
    int checked = 0;
    int lastNumber = -1;
    // The frame whose time is furthest from its number's, and how far past the length the
    // time on show or the position got.
    qint64 worstOffset = 0;
    int worstFrame = -1;
    qint64 pastLength = 0;
    const auto check = [&] {
        const int number = probe.number();
        const qint64 time = probe.engine.frameTime();
        if (number < 0 || time < 0) return;
        ++checked;
        lastNumber = std::max(lastNumber, number);
        const qint64 offset = time - number * kFrameMs;
        if (std::abs(offset) > std::abs(worstOffset)) {
            worstOffset = offset;
            worstFrame = number;
        }
        const qint64 length = probe.engine.duration();
        pastLength = std::max({pastLength, time - length, probe.engine.position() - length});
    };
    probe.engine.play();
    ASSERT_TRUE(runUntil([&] {
        check();
        return probe.ends == 1;
    }));
    check();
    EXPECT_GT(checked, 10);
    EXPECT_GE(lastNumber, 2000 / kFrameMs - 2);
    EXPECT_NEAR(probe.engine.duration(), 2000, 2 * kFrameMs);
    EXPECT_LE(std::abs(worstOffset), kFrameMs) << "frame " << worstFrame;
    EXPECT_EQ(pastLength, 0);

    // A seek in the file itself lands on a key frame, which tells its own time.
    const qint64 end = probe.engine.frameTime();
    probe.engine.seek(500);
    ASSERT_TRUE(runUntil([&] { return probe.engine.frameTime() != end; }));
    runUntil([] { return false; }, 300);
    worstOffset = 0;
    check();
    EXPECT_LE(std::abs(worstOffset), kFrameMs) << "frame " << worstFrame;
    EXPECT_EQ(probe.engine.playedFile(), file("short.mpg"));
}

// What cannot be played says why, once, and reads stopped.
TEST_F(GstMediaEngineTest, SaysWhyAFileCannotBePlayed) {
    ASSERT_TRUE(QDir(folder_->path()).mkpath("folder.mpg"));
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"missing.mpg", "file not found"},    {"zero.mpg", "not a regular file"},
        {"folder.mpg", "not a regular file"}, {"garbage.mpg", "not a video that can be played"},
        {"tone.mpg", "no video stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe(cache_.path());
        probe.engine.setSource(url(c.name));
        probe.engine.play();
        ASSERT_TRUE(runUntil([&] { return probe.failures > 0; }));
        runUntil([] { return false; }, 200);
        EXPECT_EQ(probe.failures, 1);
        EXPECT_EQ(probe.engine.errorString(), c.reason);
        EXPECT_EQ(probe.engine.state(), player::MediaEngine::State::Stopped);
        EXPECT_EQ(probe.frames, 0);
    }
}

// A random walk of a dancer's actions (plays, pauses, Home, seeks, steps, speeds, the loop,
// count-ins, lessons changed), some hard on each other: whenever the engine reads playing,
// the frame on show moves on. A play that stands still for good fails; the times it stood
// still longer than half a second are printed (the benchmark of the long walk counts them on
// a loaded machine). STEPVIEW_WALK_SEED replays another walk.
TEST_F(GstMediaEngineTest, APlayNeverStandsStillWhateverTheActions) {
    quint32 seed = 2912;
    if (const QByteArray given = qgetenv("STEPVIEW_WALK_SEED"); !given.isEmpty())
        seed = given.toUInt();
    std::printf("walk seed %u (STEPVIEW_WALK_SEED replays it)\n", seed);
    GstMediaEngine engine(cache_.path());
    testing::EngineWalk walk(engine,
                             {file("numbered.mpg"), file("short.mpg"), file("numbered.mkv")}, seed);
    const testing::WalkFigures figures = walk.run(250);
    std::printf("%d actions, %d times still over %d ms, longest %lld ms\n", figures.actions,
                figures.stalls, testing::EngineWalk::kStallMs,
                static_cast<long long>(figures.longestStillMs));
    for (const QString& report : figures.stallReports) std::printf("%s\n", qPrintable(report));
    EXPECT_EQ(figures.stuck, 0) << "a play stood still for good; seed " << seed;
}

}  // namespace
}  // namespace stepview::media
