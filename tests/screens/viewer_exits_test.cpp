// The stop action, Repoff and the three ways out of the viewer, in both builds.
#include <functional>

#include "viewer_fixture.h"

namespace stepview::testing {
namespace {

const QString kStepview1 = QStringLiteral("c:\\cvglim\\stepview1.exe");
const QString kVideo = QStringLiteral("c:\\cvglim\\av\\A-0.mpg");

// ---------------------------------------------------------------------------------------
// The stop action

struct StopCase {
    const char* name;
    std::function<void(FrmSpell&, player::ScriptedPlayer&)> arrange;
};

void playingMuted(FrmSpell& v, player::ScriptedPlayer& p) {
    p.setURL(kVideo);
    p.setVisible(true);
    p.settings().setMute(true);
    v.VideoStarted = 1;
    v.MuteOn = 1;
    v.Image1->setVisible(false);
    v.Image3->setVisible(true);
    v.Videomute->setVisible(false);
    v.VideomuteImage->setVisible(false);
    v.videomuteoff->setVisible(true);
    v.videomuteoffimage->setVisible(true);
}

void repeating(FrmSpell& v, player::ScriptedPlayer& p) {
    playingMuted(v, p);
    v.PlayMode = 1;
    v.Arepeat->setVisible(false);
    v.Arepeatoff->setVisible(true);
    v.Arepeatoffimage->setVisible(true);
}

void advancingWhilePaused(FrmSpell& v, player::ScriptedPlayer& p) {
    p.setURL(kVideo);
    p.setVisible(true);
    p.controls().pause();
    v.PlayMode = 2;
    v.VideoStarted = 1;
    v.Pauseoff->setVisible(true);
    v.Pauseoffimage->setVisible(true);
    v.Videoauto->setVisible(false);
    v.Arepeatimage->setVisible(false);
    v.Videoautoff->setVisible(true);
    v.videoautoffimage->setVisible(true);
    v.Image2->setVisible(false);
}

// What a deletion leaves behind: the sort button and the mute and auto-advance click
// areas hidden.
void afterDeletion(FrmSpell& v, player::ScriptedPlayer&) {
    v.Label8->setVisible(false);
    v.Label8image->setVisible(false);
    v.Videomute->setVisible(false);
    v.Videoauto->setVisible(false);
    v.Videoautoimage->setVisible(false);
}

const StopCase kStopCases[] = {
    {"AtStart", [](FrmSpell&, player::ScriptedPlayer&) {}},
    {"PlayingMuted", playingMuted},
    {"Repeating", repeating},
    {"AdvancingWhilePaused", advancingWhilePaused},
    {"AfterDeletion", afterDeletion},
};

using StopActionTest = ViewerFixture;

TEST_P(StopActionTest, ResetsPlayerAndSlotsAndKeepsMuteOnAndPauseSlot) {
    showViewer();
    for (const StopCase& c : kStopCases) {
        SCOPED_TRACE(c.name);
        FrmSpell& v = *viewer;
        c.arrange(v, *scripted);
        const qint16 muteOn = v.MuteOn;
        const bool pauseActive = !v.Pauseoff->isHidden();
        scripted->clearLog();

        v.stopAction();

        EXPECT_EQ(v.PlayMode, 0);
        EXPECT_EQ(v.VideoStarted, 0);
        EXPECT_EQ(v.MuteOn, muteOn);
        // The player: stopped, unmuted, hidden and cleared, in this order.
        EXPECT_EQ(scripted->log(), QStringList({"stop", "mute=0", "visible=0", "URL="}));
        EXPECT_EQ(scripted->playState(), player::Stopped);
        EXPECT_FALSE(scripted->settings().mute());
        EXPECT_FALSE(scripted->isVisible());
        EXPECT_EQ(scripted->URL(), QString());

        EXPECT_FALSE(v.Image1->isHidden());
        EXPECT_FALSE(v.Image2->isHidden());
        EXPECT_TRUE(v.Image3->isHidden());
        EXPECT_FALSE(v.Label8->isHidden());
        EXPECT_FALSE(v.Label8image->isHidden());
        for (IconSlot slot : {IconSlot::Mute, IconSlot::AutoRepeat, IconSlot::AutoAdvance}) {
            const IconSlotControls s = v.iconSlot(slot);
            SCOPED_TRACE(static_cast<int>(slot));
            EXPECT_FALSE(s.picture->isHidden());
            EXPECT_FALSE(s.clickArea->isHidden());
            EXPECT_TRUE(s.secondPicture->isHidden());
            EXPECT_TRUE(s.secondClickArea->isHidden());
        }
        // The pause slot is left as it was.
        EXPECT_EQ(!v.Pauseoff->isHidden(), pauseActive);
        EXPECT_EQ(!v.Pauseoffimage->isHidden(), pauseActive);
        EXPECT_FALSE(v.pause->isHidden());
        EXPECT_FALSE(v.Pauseimage->isHidden());
    }
}

TEST_P(StopActionTest, ClickOnStopRunsIt) {
    showViewer();
    repeating(*viewer, *scripted);
    clickWindowAt(viewer.get(), viewer->stop->geometry().center());
    EXPECT_EQ(viewer->PlayMode, 0);
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_TRUE(viewer->Arepeatoff->isHidden());
}

// ---------------------------------------------------------------------------------------
// Repoff

using RepoffTest = ViewerFixture;

TEST_P(RepoffTest, StoresListPositionAndKeepsEverythingElse) {
    struct Case {
        int entries;
        int selected;  // -1: none
        QByteArray valueB;
    };
    const Case cases[] = {
        {0, -1, "-1  "}, {3, -1, "-1  "}, {3, 0, "0   "}, {20, 12, "12  "}, {999, 998, "998 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueB.toStdString());
        viewer->List1->clear();
        fillList(c.entries);
        viewer->List1->setCurrentRow(c.selected);
        const QByteArray before = indexBytes();

        ASSERT_TRUE(viewer->Repoff());

        EXPECT_EQ(indexBytes(), withValueB(before, c.valueB));
        EXPECT_EQ(viewer->CurrentRecord.field(store::Field::ValueB), QString(c.valueB));
        EXPECT_EQ(viewer->CurrentRecord.trimmedCode(), QStringLiteral("SETTINGS"));
    }
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_P(RepoffTest, ShutsPlayerDownAndResetsAutoRepeatSlot) {
    showViewer();
    repeating(*viewer, *scripted);
    scripted->clearLog();

    ASSERT_TRUE(viewer->Repoff());

    EXPECT_EQ(scripted->log(), QStringList({"stop", "visible=0", "URL=", "enabled=0"}));
    EXPECT_TRUE(viewer->Image3->isHidden());
    EXPECT_FALSE(viewer->Arepeat->isHidden());
    EXPECT_FALSE(viewer->Arepeatimage->isHidden());
    EXPECT_TRUE(viewer->Arepeatoff->isHidden());
    EXPECT_TRUE(viewer->Arepeatoffimage->isHidden());
    // Repoff is not the stop action: the play mode and the mute slot stay.
    EXPECT_EQ(viewer->PlayMode, 1);
    EXPECT_FALSE(viewer->videomuteoff->isHidden());
}

TEST_P(RepoffTest, MissingIndexFolderEndsProgramWithReport) {
    ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());

    EXPECT_FALSE(viewer->Repoff());

    ASSERT_EQ(doubles.exit.failures.size(), 1);
    const QString report = doubles.exit.failures.first();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Cannot store the list position in ")));
    EXPECT_TRUE(report.contains(QDir::toNativeSeparators(platform::hostPath(store::kIndexPath)),
                                Qt::CaseInsensitive))
        << report.toStdString();
}

// ---------------------------------------------------------------------------------------
// The ways out

using WaysOutTest = ViewerFixture;

TEST_P(WaysOutTest, MainMenuButtonStopsStoresStartsStepview1AndEnds) {
    showViewer();
    fillList(20);
    viewer->List1->setCurrentRow(12);
    repeating(*viewer, *scripted);
    const QByteArray before = indexBytes();

    clickWindowAt(viewer.get(), viewer->Label4->geometry().center());

    EXPECT_EQ(viewer->PlayMode, 0);
    EXPECT_EQ(scripted->playState(), player::Stopped);
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_EQ(indexBytes(), withValueB(before, "12  "));
    // Both builds go back through stepview1.
    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    EXPECT_EQ(doubles.exit.ends, 1);
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

TEST_P(WaysOutTest, MainMenuButtonStartsNothingWhenListPositionCannotBeStored) {
    showViewer();
    ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());

    viewer->Label4->clicked();

    EXPECT_EQ(doubles.exit.failures.size(), 1);
    EXPECT_TRUE(doubles.launcher.started.isEmpty());
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_P(WaysOutTest, FailedStartOfStepview1EndsWithReport) {
    showViewer();
    doubles.launcher.succeed = false;

    viewer->Label4->clicked();

    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    ASSERT_EQ(doubles.exit.failures.size(), 1);
    EXPECT_TRUE(doubles.exit.failures.first().contains(kStepview1));
    EXPECT_TRUE(doubles.exit.ending());
}

TEST_P(WaysOutTest, DatafullStartsStepview1AndEndsWithoutStoringAnything) {
    showViewer();
    fillList(20);
    viewer->List1->setCurrentRow(12);
    // Repeat on, with the player hidden: a shown player lies in front of the message.
    viewer->PlayMode = 1;
    viewer->Arepeatoff->setVisible(true);
    scripted->setURL(kVideo);
    scripted->clearLog();
    viewer->datafull->setVisible(true);
    const QByteArray before = indexBytes();

    clickWindowAt(viewer.get(), viewer->datafull->geometry().center());

    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    EXPECT_EQ(doubles.exit.ends, 1);
    // Neither the stop action nor Repoff ran.
    EXPECT_TRUE(scripted->log().isEmpty());
    EXPECT_EQ(viewer->PlayMode, 1);
    EXPECT_FALSE(viewer->Arepeatoff->isHidden());
}

TEST_P(WaysOutTest, ClosingWindowStopsStoresAndAppliesEndOnUnload) {
    for (const bool endOnUnload : {true, false}) {
        SCOPED_TRACE(endOnUnload);
        restart();
        showViewer();
        fillList(3);
        viewer->List1->setCurrentRow(0);
        playingMuted(*viewer, *scripted);
        program->EndOnUnload = endOnUnload;
        const QByteArray before = indexBytes();

        viewer->close();

        EXPECT_FALSE(viewer->isLoaded());
        EXPECT_EQ(scripted->playState(), player::Stopped);
        EXPECT_FALSE(scripted->isVisible());
        EXPECT_EQ(scripted->URL(), QString());
        EXPECT_EQ(indexBytes(), withValueB(before, "0   "));
        EXPECT_TRUE(doubles.launcher.started.isEmpty());
        EXPECT_TRUE(doubles.exit.failures.isEmpty());
        // Set: the user closed the window and the program ends. Cleared: code unloaded it;
        // the flag is armed again and the program goes on.
        EXPECT_EQ(doubles.exit.ends, endOnUnload ? 1 : 0);
        EXPECT_TRUE(program->EndOnUnload);
    }
}

TEST_P(WaysOutTest, UnloadEndsProgramWhenListPositionCannotBeStored) {
    for (const bool endOnUnload : {true, false}) {
        SCOPED_TRACE(endOnUnload);
        restart();
        showViewer();
        program->EndOnUnload = endOnUnload;
        ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());

        viewer->unloadForm();

        // The report ends the program; the EndOnUnload test is not reached.
        EXPECT_EQ(doubles.exit.failures.size(), 1);
        EXPECT_EQ(doubles.exit.ends, 0);
        EXPECT_EQ(program->EndOnUnload, endOnUnload);
        EXPECT_TRUE(doubles.launcher.started.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, StopActionTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, RepoffTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, WaysOutTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
