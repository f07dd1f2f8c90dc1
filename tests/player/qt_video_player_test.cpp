// The real player on a virtual X display, with lesson videos made by ffmpeg at test time.
#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "media/gst_media_engine.h"
#include "player/headless_media.h"
#include "player/media_module.h"
#include "player/play_wait.h"
#include "player/qt_video_player.h"
#include "player/video_surface.h"

namespace stepview::player {
namespace {

// Before main() makes the application object.
const bool kHeadless = (testing::prepareHeadlessMedia(), true);

const QString kTwoSeconds = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");
const QString kGarbage = QStringLiteral("c:\\cvglim\\av\\B-2.mpg");
const QString kMissing = QStringLiteral("c:\\cvglim\\av\\Z-9.mpg");

// A bound for a wait that should end long before it.
constexpr int kBoundMs = 20000;

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events until done() or for boundMs at most; true when done() became true.
bool runUntil(const std::function<bool()>& done, int boundMs = kBoundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        runFor(20);
    }
    return true;
}

class QtVideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        drive_ = new QTemporaryDir;
        ASSERT_TRUE(drive_->isValid());
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_->path()));
        const QString av = drive_->filePath("cvglim/av");
        ASSERT_TRUE(QDir().mkpath(av));
        ASSERT_TRUE(testing::makeLessonVideo(av + "/A-1.mpg", 2));
        QFile garbage(av + "/B-2.mpg");
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        for (int i = 0; i < 4096; ++i) garbage.write("not a video ", 12);
    }
    static void TearDownTestSuite() { delete drive_; }

    void SetUp() override {
        window_.resize(800, 600);
        window_.show();
        player_ = std::make_unique<QtVideoPlayer>(&window_, media::linkedMediaEngine(engine_));
        player_->setVisible(true);
        player_->setWidth(640 * 15);
        player_->setHeight(480 * 15);
    }

    // Waits as a play does, but for kBoundMs at most. True when the player read stopped.
    bool waitForStop(int boundMs = kBoundMs) {
        bool late = false;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [&late] { late = true; });
        bound.start(boundMs);
        return waitUntilStopped(*player_, [&late] { return late; });
    }

    static inline QTemporaryDir* drive_ = nullptr;
    QWidget window_;
    media::GstMediaEngine* engine_ = nullptr;  // player_'s, once made
    std::unique_ptr<QtVideoPlayer> player_;
};

TEST_F(QtVideoPlayerTest, PlaysToTheEndReadingPlayingThenStopped) {
    QList<int> changes;
    QObject::connect(player_.get(), &QtVideoPlayer::playStateChanged,
                     [&changes](int state) { changes << state; });
    // Midway: the first moment the video has moved on (how soon depends on the machine).
    int stateMidway = 0;
    qint64 positionMidway = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (positionMidway > 0) return;
        positionMidway = player_->position();
        stateMidway = player_->playState();
    });
    poll.start();

    player_->setURL(kTwoSeconds);
    player_->controls().play();
    EXPECT_EQ(player_->playState(), Playing);

    EXPECT_TRUE(waitForStop());
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(stateMidway, Playing);
    EXPECT_GT(positionMidway, 0);
    EXPECT_EQ(changes, QList<int>({Playing, Stopped}));
    EXPECT_TRUE(player_->isVisible());  // the control stays shown until hidden
}

// The frames a play shows: the time stamps of the first and the last one.
struct FramesShown {
    qint64 first = -1;
    qint64 last = -1;
    int count = 0;
};

class FrameLog {
public:
    explicit FrameLog(media::GstMediaEngine& engine) : engine_(engine) {
        engine.setFrameWatch([this](qint64 ns) {
            if (ns < 0) return;
            const qint64 us = ns / 1000;
            if (shown_.count++ == 0) shown_.first = us;
            shown_.last = us;
        });
    }
    ~FrameLog() { engine_.setFrameWatch({}); }
    // What was shown since the last call.
    FramesShown take() { return std::exchange(shown_, FramesShown{}); }

private:
    media::GstMediaEngine& engine_;
    FramesShown shown_;
};

// Every play of a file played before, whether it ended or was stopped and whether it is
// started by play or by setting the URL again, runs from its first frame to its last.
TEST_F(QtVideoPlayerTest, PlaysAgainFromTheFirstFrameToTheLast) {
    constexpr qint64 kFrameUs = 40000;  // 25 frames a second
    const struct {
        const char* name;
        bool stopEarly;
        bool byURL;
    } cases[] = {
        {"play after the end", false, false},
        {"URL again after the end", false, true},
        {"play after a stop", true, false},
        {"URL again after a stop", true, true},
    };
    // The media objects (and the sink the frames go to) are made by the first play; its
    // frames come through the event loop, after the log is connected.
    player_->setURL(kTwoSeconds);
    FrameLog frames(*engine_);
    ASSERT_TRUE(waitForStop());
    const FramesShown whole = frames.take();
    ASSERT_GT(whole.last, whole.first);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stopEarly) {
            player_->setURL(kTwoSeconds);
            ASSERT_TRUE(runUntil([this] { return player_->position() >= 500; }));
            player_->controls().stop();
        }
        frames.take();
        QElapsedTimer played;
        played.start();
        if (c.byURL)
            player_->setURL(kTwoSeconds);
        else
            player_->controls().play();
        EXPECT_EQ(player_->playState(), Playing);
        ASSERT_TRUE(waitForStop());
        const FramesShown replay = frames.take();
        // What the replay did, for a failure to be told apart from a short play.
        const std::string what = QStringLiteral("%1 frames in %2 ms, failure \"%3\"")
                                     .arg(replay.count)
                                     .arg(played.elapsed())
                                     .arg(player_->failure())
                                     .toStdString();
        EXPECT_LE(replay.first, whole.first + 2 * kFrameUs)
            << "the replay did not start at the start: " << what;
        EXPECT_GE(replay.last, whole.last - kFrameUs) << "the replay ended early: " << what;
    }
}

TEST_F(QtVideoPlayerTest, StopReadsStoppedAtOnceAndEndsTheWait) {
    int stateAfterStop = 0;
    QObject scope;
    QTimer::singleShot(400, &scope, [&] {
        player_->controls().stop();
        stateAfterStop = player_->playState();
    });
    player_->setURL(kTwoSeconds);
    player_->controls().play();

    EXPECT_TRUE(waitForStop(1900));  // well before the video's end
    EXPECT_EQ(stateAfterStop, Stopped);
}

TEST_F(QtVideoPlayerTest, PauseHoldsThePlayAndPlayContinuesFromThePausedPoint) {
    player_->setURL(kTwoSeconds);
    ASSERT_TRUE(runUntil([this] { return player_->position() >= 800; }));

    player_->controls().pause();
    EXPECT_EQ(player_->playState(), Paused);
    const qint64 pausedAt = player_->position();
    runFor(500);
    EXPECT_EQ(player_->playState(), Paused);
    EXPECT_NEAR(player_->position(), pausedAt, 80);

    player_->controls().play();
    EXPECT_EQ(player_->playState(), Playing);
    runFor(200);
    EXPECT_GT(player_->position(), pausedAt);  // from the start it would be behind it
    EXPECT_TRUE(waitForStop());
}

// The wait for the end of a video goes on through a pause.
TEST_F(QtVideoPlayerTest, TheWaitGoesOnThroughAPause) {
    QObject scope;
    int stateWhilePaused = 0;
    player_->setURL(kTwoSeconds);
    ASSERT_TRUE(runUntil([this] { return player_->position() > 0; }));
    QTimer::singleShot(100, &scope, [this] { player_->controls().pause(); });
    QTimer::singleShot(600, &scope, [&] {
        stateWhilePaused = player_->playState();
        player_->controls().play();
    });

    EXPECT_TRUE(waitForStop());
    EXPECT_EQ(stateWhilePaused, Paused);
}

TEST_F(QtVideoPlayerTest, PauseDoesNothingWhileStopped) {
    player_->setURL(kTwoSeconds);
    player_->controls().stop();
    player_->controls().pause();
    EXPECT_EQ(player_->playState(), Stopped);
}

TEST_F(QtVideoPlayerTest, MuteActsAtOnceOnThePlayingVideoAndStaysForTheNext) {
    player_->setURL(kTwoSeconds);
    runFor(300);
    player_->settings().setMute(true);
    EXPECT_TRUE(player_->settings().mute());
    EXPECT_TRUE(engine_->isMuted());
    EXPECT_EQ(player_->playState(), Playing);

    player_->setURL(kTwoSeconds);
    EXPECT_TRUE(engine_->isMuted());

    player_->settings().setMute(false);
    EXPECT_FALSE(engine_->isMuted());
    EXPECT_EQ(player_->playState(), Playing);
}

TEST_F(QtVideoPlayerTest, FindsTheFileWhateverTheLetterCaseOfItsName) {
    player_->setURL(QStringLiteral("C:\\CVGLIM\\AV\\a-1.MPG"));
    runFor(500);
    EXPECT_EQ(player_->playState(), Playing);
    EXPECT_GT(player_->position(), 0);
}

// A file that cannot be played reads stopped soon, again on every play, and a good file
// set afterwards plays.
class UnplayableFile : public QtVideoPlayerTest, public ::testing::WithParamInterface<QString> {};

TEST_P(UnplayableFile, ReadsStoppedSoonAndDoesNotSpoilTheNextFile) {
    constexpr int kPromptMs = 5000;
    player_->setURL(GetParam());
    player_->controls().play();
    EXPECT_TRUE(waitForStop(kPromptMs));

    player_->controls().play();
    EXPECT_TRUE(waitForStop(kPromptMs));
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(player_->failure(), GetParam() == kMissing
                                      ? QStringLiteral("file not found")
                                      : QStringLiteral("not a video that can be played"));

    player_->setURL(kTwoSeconds);
    runFor(300);
    EXPECT_EQ(player_->playState(), Playing);
    EXPECT_EQ(player_->failure(), QString());
    EXPECT_TRUE(waitForStop());
    EXPECT_EQ(player_->failure(), QString());  // played to its end
}

INSTANTIATE_TEST_SUITE_P(Files, UnplayableFile, ::testing::Values(kMissing, kGarbage),
                         [](const auto& info) {
                             return info.param == kMissing ? "Missing" : "Garbage";
                         });

// Getting ready for a file loads it out of sight: nothing is shown, reported or set, and a
// play started during it or after it runs whole. An unplayable file is found out quietly.
TEST_F(QtVideoPlayerTest, GettingReadyForAFileShowsAndReportsNothing) {
    const struct {
        const char* name;
        QString prepared;
        int playAfterMs;
    } cases[] = {
        {"play after the trial", kTwoSeconds, 1000},
        {"play during the trial", kTwoSeconds, 0},
        {"unplayable file prepared", kGarbage, 1000},
        {"missing file prepared", kMissing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh player: it gets ready once
        QList<int> changes;
        QObject::connect(player_.get(), &QtVideoPlayer::playStateChanged,
                         [&changes](int state) { changes << state; });
        player_->prepare(c.prepared);
        runFor(c.playAfterMs);
        EXPECT_EQ(player_->playState(), Stopped);
        EXPECT_EQ(player_->URL(), QString());
        EXPECT_EQ(player_->failure(), QString());
        EXPECT_TRUE(changes.isEmpty());
        const QImage shown = player_->widget()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.rect().center()), QColor(Qt::black)) << "no frame";

        player_->setURL(kTwoSeconds);
        EXPECT_TRUE(waitForStop());
        EXPECT_EQ(changes, QList<int>({Playing, Stopped}));
        EXPECT_EQ(player_->failure(), QString());
    }
}

TEST_F(QtVideoPlayerTest, CallsWithNothingLoadedRaiseNothing) {
    player_->setURL(QString());
    player_->controls().stop();
    player_->controls().play();
    player_->controls().pause();
    player_->settings().setMute(true);
    player_->settings().setMute(false);
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(player_->URL(), QString());
    EXPECT_TRUE(waitForStop(1000));
}

TEST_F(QtVideoPlayerTest, ClearingTheUrlStopsThePlay) {
    player_->setURL(kTwoSeconds);
    player_->setVisible(false);
    player_->setURL(QString());
    EXPECT_EQ(player_->playState(), Stopped);
    player_->controls().play();
    EXPECT_EQ(player_->playState(), Stopped);
}

TEST_F(QtVideoPlayerTest, StartsWithTheStoredSettings) {
    media::GstMediaEngine* engine = nullptr;
    QtVideoPlayer fresh(&window_, media::linkedMediaEngine(engine));
    auto* video = qobject_cast<VideoSurface*>(fresh.widget());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->parentWidget(), &window_);
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_FALSE(video->isEnabled());
    EXPECT_EQ(video->contextMenuPolicy(), Qt::PreventContextMenu);
    EXPECT_TRUE(fresh.stretchToFit());
    EXPECT_FALSE(fresh.settings().mute());
    ASSERT_TRUE(runUntil([&fresh] { return fresh.hasMediaBackend(); }));
    EXPECT_GT(engine->linearVolume(), 0.0);
    EXPECT_LT(engine->linearVolume(), 1.0);
    EXPECT_EQ(fresh.playState(), Stopped);
}

// The media layer starts just after the window's first paint, so that the window does not
// wait for it; a sound switch set before then holds.
TEST_F(QtVideoPlayerTest, MakesItsMediaObjectsJustAfterTheFirstPaintOfItsWindow) {
    QWidget window;
    window.resize(320, 240);
    media::GstMediaEngine* engine = nullptr;
    QtVideoPlayer player(&window, media::linkedMediaEngine(engine));
    player.settings().setMute(true);
    runFor(200);
    EXPECT_FALSE(player.hasMediaBackend());
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(player.playState(), Stopped);

    window.show();
    ASSERT_TRUE(runUntil([&player] { return player.hasMediaBackend(); }));
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isMuted());
    EXPECT_TRUE(player.settings().mute());
}

// A play asked for before the window was ever painted does not wait for the paint.
TEST_F(QtVideoPlayerTest, APlayBeforeTheFirstPaintMakesTheMediaObjectsAtOnce) {
    QWidget window;
    QtVideoPlayer player(&window, media::linkedMediaEngine());
    player.setURL(kTwoSeconds);
    EXPECT_TRUE(player.hasMediaBackend());
    EXPECT_TRUE(runUntil([&player] { return player.position() > 0; }));
    player.controls().stop();
    EXPECT_EQ(player.playState(), Stopped);
}

// The module the programs load plays as the engine linked here does.
TEST_F(QtVideoPlayerTest, PlaysThroughTheMediaModule) {
    QtVideoPlayer player(&window_, mediaModule(QStringLiteral(STEPVIEW_MEDIA_MODULE_DIR)));
    player.setVisible(true);
    player.setURL(kTwoSeconds);
    EXPECT_TRUE(player.hasMediaBackend());
    EXPECT_EQ(player.playState(), Playing);
    EXPECT_TRUE(runUntil([&player] { return player.position() > 0; }));
    EXPECT_TRUE(runUntil([&player] { return player.playState() == Stopped; }));
    EXPECT_EQ(player.failure(), QString());
}

TEST_F(QtVideoPlayerTest, KeepsItsSizeInTwips) {
    player_->setHeight(10900);
    player_->setWidth(13395);
    EXPECT_EQ(player_->height(), 10900);
    EXPECT_EQ(player_->width(), 13395);
    EXPECT_EQ(player_->widget()->size(), QSize(893, 727));
}

TEST_F(QtVideoPlayerTest, SurvivesItsWindowGoingFirst) {
    auto window = std::make_unique<QWidget>();
    window->show();
    QtVideoPlayer player(window.get(), media::linkedMediaEngine());
    player.setVisible(true);
    player.setURL(kTwoSeconds);
    runFor(300);
    window.reset();
    runFor(300);
    player.controls().stop();
    EXPECT_EQ(player.widget(), nullptr);
}

// The picture keeps its proportions whatever the control's shape: a wide control shows the
// 4:3 lesson as large as fits, centred, with black bars left and right. Saves what the
// screen shows for a look.
TEST_F(QtVideoPlayerTest, ShowsTheVideoAtItsProportionsWithBlackBars) {
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));  // a gray the test picture lacks
    window_.setPalette(palette);
    window_.setAutoFillBackground(true);
    const QRect box(40, 60, 700, 300);  // far wider than 4:3
    player_->widget()->move(box.topLeft());
    player_->setWidth(box.width() * 15);
    player_->setHeight(box.height() * 15);
    player_->setURL(kTwoSeconds);
    ASSERT_TRUE(runUntil([this] { return player_->position() >= 1000; }));
    player_->controls().pause();
    runFor(200);

    const QImage shot = window_.screen()
                            ->grabWindow(window_.winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(STEPVIEW_ARTIFACTS_DIR);
    shot.save(QStringLiteral(STEPVIEW_ARTIFACTS_DIR "/player-playing.png"));

    // 4:3 in 700 x 300: 400 x 300 about the centre. The test picture has a white bar at its
    // right edge and a colour band across its whole width at four fifths of its height.
    const QRect picture(box.left() + 150, box.top(), 400, 300);
    auto isGray = [](QRgb c) { return qAbs(qRed(c) - 128) < 12 && qAbs(qBlue(c) - 128) < 12; };
    auto isWhite = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
    auto isBright = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) > 180; };
    auto isBlack = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) < 16; };
    const int band = box.top() + box.height() * 4 / 5;
    EXPECT_TRUE(isWhite(shot.pixel(picture.right() - 4, picture.top() + 4)));
    EXPECT_TRUE(isBright(shot.pixel(picture.left() + 4, band)));
    EXPECT_TRUE(isBright(shot.pixel(picture.right() - 4, band)));
    for (int x : {box.left() + 4, picture.left() - 6, picture.right() + 6, box.right() - 4})
        EXPECT_TRUE(isBlack(shot.pixel(x, band))) << "a black bar at x " << x;
    EXPECT_TRUE(isGray(shot.pixel(box.right() + 6, box.center().y())));
    EXPECT_TRUE(isGray(shot.pixel(box.center().x(), box.bottom() + 6)));
}

}  // namespace
}  // namespace stepview::player
