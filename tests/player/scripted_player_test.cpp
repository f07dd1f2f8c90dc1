// The scripted stand-in must read as the real player does, or screen tests would pass
// against a player that does not exist.
#include <gtest/gtest.h>

#include <QWidget>

#include "player/scripted_player.h"

namespace stepview::player {
namespace {

const QString kLesson = QStringLiteral("c:\\cvglim\\av\\A-1.mpg");

// The log holds one entry per call in call order: setters as name=value with booleans written as 1
// or 0, and controls as the bare action name.
TEST(ScriptedPlayer, LogsTheCallsOfAPlayInOrder) {
    QWidget window;
    ScriptedPlayer player(&window);
    player.setURL(kLesson);
    player.setVisible(true);
    player.setEnableContextMenu(false);
    player.setHeight(8475);
    player.setWidth(10575);
    player.setStretchToFit(true);
    player.settings().setMute(true);
    player.controls().play();

    EXPECT_EQ(player.log(),
              QStringList({"URL=c:\\cvglim\\av\\A-1.mpg", "visible=1", "enableContextMenu=0",
                           "height=8475", "width=10575", "stretchToFit=1", "mute=1", "play"}));
    EXPECT_EQ(player.widget()->parentWidget(), &window);
    // The size follows the twips set above at 15 twips a pixel: 10575 / 15 = 705 wide and 8475 /
    // 15 = 565 high.
    EXPECT_EQ(player.widget()->size(), QSize(705, 565));
    EXPECT_TRUE(player.isVisible());
    EXPECT_EQ(player.playState(), Playing);
}

// Each case runs its steps on a fresh player made without a window, then compares one read of
// playState with expected.
struct StateCase {
    const char* name;
    std::function<void(ScriptedPlayer&)> steps;
    int expected;
};

class ScriptedStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(ScriptedStates, ReadsAsTheRealPlayer) {
    ScriptedPlayer player;
    GetParam().steps(player);
    EXPECT_EQ(player.playState(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptedStates,
    ::testing::Values(StateCase{"NothingLoaded", [](ScriptedPlayer&) {}, Stopped},
                      StateCase{"NewUrlStartsAtOnce", [](ScriptedPlayer& p) { p.setURL(kLesson); },
                                Playing},
                      StateCase{"PlayWithoutUrlDoesNothing",
                                [](ScriptedPlayer& p) { p.controls().play(); }, Stopped},
                      StateCase{"PauseWhileStoppedDoesNothing",
                                [](ScriptedPlayer& p) {
                                    // A new URL already starts the play, so the stop is needed for
                                    // the pause to meet a stopped player.
                                    p.setURL(kLesson);
                                    p.controls().stop();
                                    p.controls().pause();
                                },
                                Stopped},
                      StateCase{"Pause",
                                [](ScriptedPlayer& p) {
                                    // No play call is made: the play that setURL starts is the one
                                    // being paused.
                                    p.setURL(kLesson);
                                    p.controls().pause();
                                },
                                Paused},
                      StateCase{"PlayContinuesAfterPause",
                                [](ScriptedPlayer& p) {
                                    p.setURL(kLesson);
                                    p.controls().pause();
                                    p.controls().play();
                                },
                                Playing},
                      StateCase{"StopWhilePaused",
                                [](ScriptedPlayer& p) {
                                    p.setURL(kLesson);
                                    p.controls().pause();
                                    p.controls().stop();
                                },
                                Stopped},
                      StateCase{"ClearedUrl",
                                [](ScriptedPlayer& p) {
                                    // An empty URL ends the play, so the player reads Stopped and
                                    // not Paused or Playing.
                                    p.setURL(kLesson);
                                    p.setURL(QString());
                                },
                                Stopped},
                      StateCase{"PlayAgainAfterTheEnd",
                                [](ScriptedPlayer& p) {
                                    p.setURL(kLesson);
                                    // finishPlay ends the play as the video's own end would,
                                    // leaving the URL set so that play can start it again.
                                    p.finishPlay();
                                    p.controls().play();
                                },
                                Playing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptedPlayer, PlaysEndByThemselvesAfterTheSetReads) {
    ScriptedPlayer player;
    // Every read of playState counts towards the limit: with 2, the first read of a play gives
    // Playing and the second already gives Stopped.
    player.setPlaysEndAfterReads(2);
    player.setURL(kLesson);
    EXPECT_EQ(player.playState(), Playing);
    EXPECT_EQ(player.playState(), Stopped);

    player.controls().play();  // each play gets its own count
    EXPECT_EQ(player.playState(), Playing);
    EXPECT_EQ(player.playState(), Stopped);
    // Both setURL and play started a play, which makes 2.
    EXPECT_EQ(player.plays(), 2);
}

}  // namespace
}  // namespace stepview::player
