// The wait of a play, driven by the scripted player: clicks are timer callbacks that run
// inside the wait, as the user's clicks do during a video.
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <thread>
#include <vector>

#include "player/play_wait.h"
#include "player/scripted_player.h"

namespace stepview::player {
namespace {

const QString kLesson = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");

// Fails a wait that hangs: after a generous time it ends the play and says so.
class HangGuard {
public:
    explicit HangGuard(ScriptedPlayer& player) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, &player] {
            fired_ = true;
            player.finishPlay();
        });
        timer_.start(60000);
    }
    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

void startPlay(ScriptedPlayer& player) {
    player.setURL(kLesson);
    player.controls().play();
}

// Each script clicks during the play, at the given times; the play must end as expected.
struct Script {
    const char* name;
    std::vector<std::pair<int, std::function<void(ScriptedPlayer&)>>> clicks;
    bool endsStopped;  // false: abandoned
};

class WaitScripts : public ::testing::TestWithParam<Script> {};

TEST_P(WaitScripts, EndsAsTheClicksSay) {
    const Script& script = GetParam();
    ScriptedPlayer player;
    bool abandoned = false;
    QObject scope;  // timers still due when the test ends go with it
    for (const auto& [ms, click] : script.clicks) {
        QTimer::singleShot(ms, &scope, [&player, click] { click(player); });
    }
    QTimer::singleShot(script.clicks.back().first + 5, &scope, [&abandoned] { abandoned = true; });
    startPlay(player);
    HangGuard guard(player);

    const bool stopped = waitUntilStopped(player, [&abandoned] { return abandoned; });

    EXPECT_FALSE(guard.fired());
    EXPECT_EQ(stopped, script.endsStopped);
}

const auto finish = [](ScriptedPlayer& p) { p.finishPlay(); };
const auto stop = [](ScriptedPlayer& p) { p.controls().stop(); };
const auto pause = [](ScriptedPlayer& p) { p.controls().pause(); };
const auto resume = [](ScriptedPlayer& p) { p.controls().play(); };
const auto nothing = [](ScriptedPlayer&) {};

INSTANTIATE_TEST_SUITE_P(
    Plays, WaitScripts,
    ::testing::Values(Script{"FinishedVideo", {{20, finish}}, true},
                      Script{"StopClick", {{20, stop}}, true},
                      Script{"PauseThenStop", {{10, pause}, {40, stop}}, true},
                      Script{
                          "PauseContinueFinish", {{10, pause}, {30, resume}, {50, finish}}, true},
                      Script{"StopWhilePaused", {{10, pause}, {30, stop}}, true},
                      // Pausing does not end the wait: only abandon, after the last click, does.
                      Script{"PausedUntilAbandoned", {{10, pause}, {30, nothing}}, false},
                      Script{"PlayingUntilAbandoned", {{30, nothing}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayWait, ReadsTheStateOnceMoreAfterAStopClickAndReturns) {
    ScriptedPlayer player;
    int readsAtStop = -1;
    QObject scope;
    QTimer::singleShot(20, &scope, [&] {
        player.controls().stop();
        readsAtStop = player.stateReads();
    });
    startPlay(player);
    HangGuard guard(player);

    EXPECT_TRUE(waitUntilStopped(player));

    EXPECT_FALSE(guard.fired());
    EXPECT_EQ(player.stateReads(), readsAtStop + 1);
}

TEST(PlayWait, ReturnsWithoutSleepingWhenThePlayerReadsStoppedAlready) {
    ScriptedPlayer player;  // nothing loaded: reads stopped, and no event is on its way
    HangGuard guard(player);

    EXPECT_TRUE(waitUntilStopped(player));

    EXPECT_FALSE(guard.fired());
    EXPECT_EQ(player.stateReads(), 1);
}

TEST(PlayWait, AsksAbandonOnlyWhileThePlayGoesOn) {
    ScriptedPlayer player;
    player.setPlaysEndAfterReads(3);
    int asked = 0;
    startPlay(player);
    // Keeps events coming so that the wait makes its passes without sleeping for long.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [] {});
    ticker.start(1);

    EXPECT_TRUE(waitUntilStopped(player, [&asked] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(player.stateReads(), 3);
    EXPECT_EQ(asked, 2);
}

TEST(PlayWait, WakeWaitsFromAnotherThreadLetsAbandonEndASleepingWait) {
    ScriptedPlayer player;
    startPlay(player);
    HangGuard guard(player);
    std::atomic<bool> ending = false;
    std::thread other([&ending] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ending = true;
        wakeWaits();
    });

    const bool stopped = waitUntilStopped(player, [&ending] { return ending.load(); });
    other.join();

    EXPECT_FALSE(guard.fired());
    EXPECT_FALSE(stopped);
}

// A click inside a wait starts another play, which waits in its turn; the outer wait
// resumes only when the inner play and its action have ended, and then sees the stop.
TEST(PlayWait, NestedPlaysFinishInnermostFirst) {
    ScriptedPlayer player;
    QStringList order;
    player.setWhilePlaying([&](int play) {
        if (play == 1) {  // a Play click during the first video
            player.controls().stop();
            startPlay(player);
            waitUntilStopped(player);
            order << QStringLiteral("inner returned");
        } else {
            player.finishPlay();
        }
    });
    startPlay(player);
    HangGuard guard(player);

    waitUntilStopped(player);
    order << QStringLiteral("outer returned");

    EXPECT_FALSE(guard.fired());
    EXPECT_EQ(order, QStringList({"inner returned", "outer returned"}));
    EXPECT_EQ(player.plays(), 2);
}

// Auto-advance runs each following lesson one wait deeper, over up to the whole list of
// 999 lessons. The depth must hold; the stack used per level is reported.
TEST(PlayWait, HoldsANestingAsDeepAsTheLessonList) {
    constexpr int kLessons = 999;
    ScriptedPlayer player;
    std::vector<int> returned;
    std::vector<const char*> frames(kLessons + 1);
    std::function<void(int)> playLesson = [&](int lesson) {
        char here;
        frames[lesson] = &here;
        player.controls().stop();
        startPlay(player);
        waitUntilStopped(player);
        returned.push_back(lesson);
    };
    player.setWhilePlaying([&](int play) {
        if (play < kLessons)
            playLesson(play + 1);  // the next lesson starts inside this one's wait
        else
            player.finishPlay();
    });
    HangGuard guard(player);

    playLesson(1);

    EXPECT_FALSE(guard.fired());
    ASSERT_EQ(returned.size(), size_t{kLessons});
    EXPECT_EQ(returned.front(), kLessons);
    EXPECT_EQ(returned.back(), 1);
    const auto perLevel = (frames[1] - frames[kLessons]) / (kLessons - 1);
    std::printf("[ figures  ] stack per nested play: %td bytes\n", perLevel);
}

}  // namespace
}  // namespace stepview::player
