// A play that the media layer ends before its first frame is started again, once, without the
// player ever reading stopped in between; every other end of a play ends it at once. The media
// layer here is a stand-in that does only what each case tells it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "player/media_engine.h"
#include "player/play_wait.h"
#include "player/qt_video_player.h"

namespace stepview::player {
namespace {

// SetUp puts an empty file at cvglim/av/A-1.mpg under the folder it names in STEPVIEW_DRIVE_C, for
// this path to be found there.
const QString kLesson = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");

// Its state changes only when the player or a test calls it; loads and plays count loads of a
// non-empty source and calls of play, which is how the tests see a restart.
class StandInEngine final : public MediaEngine {
public:
    int loads = 0;
    int plays = 0;
    bool video = true;  // the file has a picture stream

    // What the media layer does of itself.
    void showFrame() { callbacks_.frame(QImage(4, 4, QImage::Format_RGB32)); }
    void endPlay() { setState(State::Stopped); }
    // The state is left as it was, so the player learns of the failure from the callback alone.
    void failPlay() {
        callbacks_.failed();
        callbacks_.changed();
    }

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    // An empty source resets the state but does not count as a load.
    void setSource(const QUrl& source) override {
        source_ = source;
        if (!source.isEmpty()) ++loads;
        setState(State::Stopped);
    }
    QUrl source() const override { return source_; }
    void play() override {
        ++plays;
        setState(State::Playing);
    }
    void pause() override { setState(State::Paused); }
    void stop() override { setState(State::Stopped); }
    State state() const override { return state_; }
    bool hasVideo() const override { return video; }
    qint64 position() const override { return 0; }
    void setMuted(bool muted) override { muted_ = muted; }
    bool isMuted() const override { return muted_; }
    void setVolume(int) override {}
    void prepare(const QUrl&) override {}

private:
    // A change is reported only when the state really changes: after stop, a further endPlay
    // reports nothing.
    void setState(State state) {
        if (state == state_) return;
        state_ = state;
        if (callbacks_.changed) callbacks_.changed();
    }

    Callbacks callbacks_;
    QUrl source_;
    State state_ = State::Stopped;
    bool muted_ = false;
};

class CutOffPlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.isValid());
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        ASSERT_TRUE(QDir().mkpath(drive_.filePath("cvglim/av")));
        QFile lesson(drive_.filePath("cvglim/av/A-1.mpg"));
        ASSERT_TRUE(lesson.open(QIODevice::WriteOnly));
        // The factory keeps a pointer to the engine it makes, so the tests drive the very engine
        // the player owns.
        player_ = std::make_unique<QtVideoPlayer>(&window_, [this] {
            auto engine = std::make_unique<StandInEngine>();
            engine_ = engine.get();
            return engine;
        });
        QObject::connect(player_.get(), &QtVideoPlayer::playStateChanged,
                         [this](int state) { announced_ << state; });
        // Each test starts from here: one load, one play, and Playing announced.
        player_->setURL(kLesson);
    }

    // Runs what the event loop has queued.
    static void settle() {
        // Three rounds also run what the first rounds queue in turn.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    QTemporaryDir drive_;
    QWidget window_;
    StandInEngine* engine_ = nullptr;
    std::unique_ptr<QtVideoPlayer> player_;
    QList<int> announced_;
};

TEST_F(CutOffPlay, IsLoadedAndStartedAgainOnceWhileThePlayerReadsPlaying) {
    // The player still reads Playing at once; the restart itself waits for the event loop.
    engine_->endPlay();
    EXPECT_EQ(player_->playState(), Playing);
    settle();
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(engine_->plays, 2);
    EXPECT_EQ(player_->playState(), Playing);
    EXPECT_EQ(announced_, QList<int>({Playing}));

    // Cut off again: that end is the end of the play.
    engine_->endPlay();
    settle();
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(announced_, QList<int>({Playing, Stopped}));

    // The next play may be started again once more.
    player_->controls().play();
    // The play after the stop loads again (3) and its restart loads once more (4).
    engine_->endPlay();
    settle();
    EXPECT_EQ(engine_->loads, 4);
    EXPECT_EQ(player_->playState(), Playing);
}

TEST_F(CutOffPlay, DoesNotEndTheWaitOfAPlay) {
    // The zero-delay timer fires inside the wait below and cuts off the first play; the 50 ms
    // timer shows a frame and then ends the restarted play, which alone ends the wait, so plays
    // reads 2.
    QTimer::singleShot(0, [this] { engine_->endPlay(); });  // cut off
    QTimer::singleShot(50, [this] {
        engine_->showFrame();
        engine_->endPlay();
    });
    EXPECT_TRUE(waitUntilStopped(*player_, {}));
    EXPECT_EQ(engine_->plays, 2);
    EXPECT_EQ(announced_, QList<int>({Playing, Stopped}));
}

// Ends that are not a cut-off play: the player reads stopped at once and loads nothing again.
struct PlayEnd {
    const char* name;
    std::function<void(StandInEngine&, QtVideoPlayer&)> end;
};

// Each PlayEnd runs on the same fixture, so it starts from one load and a Playing player.
class EndOfAPlay : public CutOffPlay, public ::testing::WithParamInterface<PlayEnd> {};

TEST_P(EndOfAPlay, EndsThePlay) {
    GetParam().end(*engine_, *player_);
    EXPECT_EQ(player_->playState(), Stopped);
    settle();
    EXPECT_EQ(engine_->loads, 1);
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(announced_, QList<int>({Playing, Stopped}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfAPlay,
    ::testing::Values(
        PlayEnd{"AfterItsFirstFrame",
                [](StandInEngine& engine, QtVideoPlayer&) {
                    // A frame before the end makes this end final rather than a cut-off.
                    engine.showFrame();
                    engine.endPlay();
                }},
        PlayEnd{"OfAFileWithoutPictures",
                [](StandInEngine& engine, QtVideoPlayer&) {
                    // Without a picture stream no frame can come, so the end is final.
                    engine.video = false;
                    engine.endPlay();
                }},
        PlayEnd{"ByAFailure", [](StandInEngine& engine, QtVideoPlayer&) { engine.failPlay(); }},
        PlayEnd{"ByStop", [](StandInEngine&, QtVideoPlayer& player) { player.controls().stop(); }},
        PlayEnd{"ByStopBeforeTheRestart",
                [](StandInEngine& engine, QtVideoPlayer& player) {
                    // The stop comes while the restart is still queued, before settle runs it.
                    engine.endPlay();
                    player.controls().stop();
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutOffPlay, PausedBeforeTheRestartIsStartedAgainAndHeldAtItsStart) {
    engine_->endPlay();
    player_->controls().pause();
    // The pause already made the reload, and settle adds none.
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(player_->playState(), Paused);
    settle();
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(player_->playState(), Paused);
    EXPECT_EQ(announced_, QList<int>({Playing, Paused}));
}

}  // namespace
}  // namespace stepview::player
