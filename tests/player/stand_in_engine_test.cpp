// The player's side of the media layer: every end of a play ends it at once, and a failure
// reads with the media layer's reason. The media layer here is a stand-in that does only what
// each case tells it.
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

// SetUp creates an empty file at cvglim/av/A-1.mpg under the temporary folder it puts in
// STEPVIEW_DRIVE_C, which matches the folders and name in this path.
const QString kLesson = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");

// Changes state only when a test or the player calls it, and counts loads and plays in public
// fields that the tests read before and after an action.
class StandInEngine final : public MediaEngine {
public:
    // Counts only non-empty sources, so a test can compare the count before and after an action to
    // show that the player did not load the file again.
    int loads = 0;
    int plays = 0;
    bool video = true;  // the file has a picture stream

    // What the media layer does of itself.
    void showFrame() { callbacks_.frame(QImage(4, 4, QImage::Format_RGB32)); }
    // Goes through setState, so from Playing it fires changed exactly once, and it fires nothing
    // if the engine is already stopped.
    void endPlay() { setState(State::Stopped); }
    // Sets the error and state directly, then calls failed before changed, so the player sees the
    // failure before the stop; both callbacks must already be set; the default empty reason leaves
    // errorString empty.
    void failPlay(const QString& reason = {}) {
        error_ = reason;
        state_ = State::Stopped;
        callbacks_.failed();
        callbacks_.changed();
    }

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    // Like a real load, a new source always leaves the engine stopped; changed fires only if it
    // was not stopped already.
    void setSource(const QUrl& source) override {
        source_ = source;
        if (!source.isEmpty()) ++loads;
        setState(State::Stopped);
    }
    QUrl source() const override { return source_; }
    // Counts every call, even one made while already playing.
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
    QString errorString() const override { return error_; }

private:
    // Returns early on an unchanged state, so repeated calls announce nothing twice.
    void setState(State state) {
        if (state == state_) return;
        state_ = state;
        if (callbacks_.changed) callbacks_.changed();
    }

    Callbacks callbacks_;
    QUrl source_;
    State state_ = State::Stopped;
    bool muted_ = false;
    QString error_;
};

class StandInEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(drive_.isValid());
        // Set before the player is built, so every URL the player maps during the test resolves
        // under this temporary folder.
        qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive_.path()));
        ASSERT_TRUE(QDir().mkpath(drive_.filePath("cvglim/av")));
        QFile lesson(drive_.filePath("cvglim/av/A-1.mpg"));
        ASSERT_TRUE(lesson.open(QIODevice::WriteOnly));
        // The factory keeps a raw pointer to the engine it hands over; engine_ stays null until
        // the player calls the factory.
        player_ = std::make_unique<QtVideoPlayer>(&window_, [this] {
            auto engine = std::make_unique<StandInEngine>();
            engine_ = engine.get();
            return engine;
        });
        // Records every announced play state in order, so a test can tell a single Stopped from a
        // repeated one.
        QObject::connect(player_.get(), &QtVideoPlayer::playStateChanged,
                         [this](int state) { announced_ << state; });
        // EndsThePlay expects announced_ to begin with Playing, so each test starts with the
        // lesson playing and loads at 1.
        player_->setURL(kLesson);
    }

    // Runs what the event loop has queued.
    static void settle() {
        // Several passes let events that are posted while earlier ones are handled also run before
        // the checks.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so player_ goes before window_, which it was given.
    QTemporaryDir drive_;
    QWidget window_;
    StandInEngine* engine_ = nullptr;
    std::unique_ptr<QtVideoPlayer> player_;
    QList<int> announced_;
};

// However a play ends, the player reads stopped at once and loads nothing again.
struct PlayEnd {
    const char* name;
    std::function<void(StandInEngine&, QtVideoPlayer&)> end;
};

class EndOfAPlay : public StandInEngineTest, public ::testing::WithParamInterface<PlayEnd> {};

TEST_P(EndOfAPlay, EndsThePlay) {
    GetParam().end(*engine_, *player_);
    // Checked before settle(): the stop must be read at once, not after queued work runs.
    EXPECT_EQ(player_->playState(), Stopped);
    settle();
    // After the queue is drained, nothing has reloaded, and Stopped was announced only once.
    EXPECT_EQ(engine_->loads, 1);
    EXPECT_EQ(player_->playState(), Stopped);
    EXPECT_EQ(announced_, QList<int>({Playing, Stopped}));
}

// The generator turns each name into the test's name, so the names must stay valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfAPlay,
    ::testing::Values(
        PlayEnd{"BeforeItsFirstFrame",
                [](StandInEngine& engine, QtVideoPlayer&) { engine.endPlay(); }},
        PlayEnd{"AfterItsFirstFrame",
                [](StandInEngine& engine, QtVideoPlayer&) {
                    engine.showFrame();
                    engine.endPlay();
                }},
        PlayEnd{"OfAFileWithoutPictures",
                [](StandInEngine& engine, QtVideoPlayer&) {
                    // The missing picture stream is set before the end, so the player sees it when
                    // the play stops.
                    engine.video = false;
                    engine.endPlay();
                }},
        PlayEnd{"ByAFailure", [](StandInEngine& engine, QtVideoPlayer&) { engine.failPlay(); }},
        PlayEnd{"ByStop", [](StandInEngine&, QtVideoPlayer& player) { player.controls().stop(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason a play failed is the media layer's where it gives one.
TEST_F(StandInEngineTest, AFailureReadsWithTheMediaLayersReason) {
    const struct {
        QString given;
        QString read;
    } cases[] = {
        {QStringLiteral("no video stream"), QStringLiteral("no video stream")},
        {QString(), QStringLiteral("not a video that can be played")},
    };
    // Each case loads again so that it starts from a fresh play; an empty reason must read as the
    // player's own wording.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read.toStdString());
        player_->setURL(kLesson);
        engine_->failPlay(c.given);
        EXPECT_EQ(player_->playState(), Stopped);
        EXPECT_EQ(player_->failure(), c.read);
    }
}

// A lesson "file" that is something else (a link to a device) is not called missing.
TEST_F(StandInEngineTest, AVideoThatIsNoRegularFileSaysSo) {
    const QString av = drive_.filePath("cvglim/av");
    // A symbolic link to a device, then a folder carrying a video's name: neither is a regular
    // file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), av + "/D-1.mpg"));
    ASSERT_TRUE(QDir(av).mkdir(QStringLiteral("D-2.mpg")));
    for (const char* name : {"D-1", "D-2"}) {
        SCOPED_TRACE(name);
        const int loads = engine_->loads;
        player_->setURL(QStringLiteral("c:\\cvglim\\av\\%1.mpg").arg(QLatin1String(name)));
        EXPECT_EQ(player_->playState(), Stopped);
        EXPECT_EQ(player_->failure(), QStringLiteral("not a regular file"));
        // The load count is unchanged, so the player refused both before handing anything to the
        // engine.
        EXPECT_EQ(engine_->loads, loads);
    }
    // Z-9 was never created, so its failure differs from the one for a path that exists but is not
    // a file.
    player_->setURL(QStringLiteral("c:\\cvglim\\av\\Z-9.mpg"));
    EXPECT_EQ(player_->failure(), QStringLiteral("file not found"));
}

}  // namespace
}  // namespace stepview::player
