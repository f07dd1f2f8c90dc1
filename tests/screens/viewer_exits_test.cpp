// The stop action, storeListPosition and the three ways out of the viewer, in both builds.
#include <functional>

#include "viewer_fixture.h"

namespace stepview::testing {
namespace {

// Tests of the viewer's stop action, of storeListPosition and of the three ways out of the viewer,
// each run for both screen builds on ViewerFixture. The helpers put the viewer and the scripted
// player into a state by setting flags and control visibility directly. Each test then calls an
// action or clicks a control, and checks the player's call log, which controls are shown, and the
// index bytes against withValueB. It also checks the launch, end and failure records in the
// platform doubles. Notices captures the program's "Cannot ..." warnings, so a failed store can be
// seen as one notice rather than an exit.
const QString kStepview1 = QStringLiteral("c:\\cvglim\\stepview1.exe");

// The URL the arrange helpers give the player; any non-empty value lets a test see that it gets
// cleared to an empty string.
const QString kVideo = QStringLiteral("c:\\cvglim\\av\\A-0.mpg");

// The warnings the program writes to the standard error while it lives.
class Notices {
public:
    // Makes this instance the one that take writes to and installs take as Qt's message handler,
    // keeping the handler it replaces. Only one instance is meant to be alive at a time, since
    // active_ holds just the latest.
    Notices() {
        active_ = this;
        previous_ = qInstallMessageHandler(&Notices::take);
    }
    // Restores the earlier handler first, so no message arrives while active_ is being cleared.
    ~Notices() {
        qInstallMessageHandler(previous_);
        active_ = nullptr;
    }
    // Copies are forbidden because active_ points at this very object.
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;
    // The captured warnings in arrival order; the tests expect exactly one per failed store.
    QStringList lines;

private:
    // Keeps only warnings that start with "Cannot ", and only while an instance is alive. Every
    // other message is dropped and is not passed on to the earlier handler.
    static void take(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // The platform's own warnings ("does not support raise()") are not the program's.
        if (type == QtWarningMsg && active_ && message.startsWith(QStringLiteral("Cannot "))) {
            active_->lines << message;
        }
    }
    // Null when no instance is alive, in which case take keeps nothing.
    static inline Notices* active_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// The stop action

struct StopCase {
    // Shown by SCOPED_TRACE so a failing case can be named.
    const char* name;
    // Sets up a viewer and player state before the stop action runs.
    std::function<void(ViewerScreen&, player::ScriptedPlayer&)> arrange;
};

// A muted play in progress: the player has a URL and is shown and muted, the splash replaces the
// lesson picture, and the mute slot shows its second pair (the unmute button and sound-on
// picture).
void playingMuted(ViewerScreen& v, player::ScriptedPlayer& p) {
    p.setURL(kVideo);
    p.setVisible(true);
    p.settings().setMute(true);
    v.videoStarted = 1;
    v.muteOn = 1;
    v.lessonPicture->setVisible(false);
    v.splash->setVisible(true);
    v.muteButton->setVisible(false);
    v.soundOffPicture->setVisible(false);
    v.unmuteButton->setVisible(true);
    v.soundOnPicture->setVisible(true);
}

// The muted play with repeat mode on, so the auto-repeat slot also shows its second pair.
void repeating(ViewerScreen& v, player::ScriptedPlayer& p) {
    playingMuted(v, p);
    v.playMode = PlayMode::Repeat;
    v.repeatOnButton->setVisible(false);
    v.repeatOffButton->setVisible(true);
    v.repeatExitPicture->setVisible(true);
}

// A paused auto-advance play, not muted: the pause slot shows the continue controls, and the
// auto-advance slot shows its second pair.
void advancingWhilePaused(ViewerScreen& v, player::ScriptedPlayer& p) {
    p.setURL(kVideo);
    p.setVisible(true);
    p.controls().pause();
    v.playMode = PlayMode::Advance;
    v.videoStarted = 1;
    v.continueButton->setVisible(true);
    v.continuePicture->setVisible(true);
    v.advanceOnButton->setVisible(false);
    v.advancePicture->setVisible(false);
    v.advanceOffButton->setVisible(true);
    v.advanceExitPicture->setVisible(true);
    v.smallPicture->setVisible(false);
}

// What a deletion leaves behind: the sort button and the mute and auto-advance click
// areas hidden.
void afterDeletion(ViewerScreen& v, player::ScriptedPlayer&) {
    v.sortButton->setVisible(false);
    v.sortPicture->setVisible(false);
    v.muteButton->setVisible(false);
    v.advanceOnButton->setVisible(false);
    v.repeatPicture->setVisible(false);
}

// The cases run one after another on the same viewer without a reset, so each one starts from
// whatever the previous stopAction left behind.
const StopCase kStopCases[] = {
    {"AtStart", [](ViewerScreen&, player::ScriptedPlayer&) {}},
    {"PlayingMuted", playingMuted},
    {"Repeating", repeating},
    {"AdvancingWhilePaused", advancingWhilePaused},
    {"AfterDeletion", afterDeletion},
};

using StopActionTest = ViewerFixture;

// muteOn and the pause slot are read after arranging, because stopAction must leave both as they
// were. The log is cleared so that only stopAction's calls are compared.
TEST_P(StopActionTest, ResetsPlayerAndSlotsAndKeepsMuteOnAndPauseSlot) {
    showViewer();
    for (const StopCase& c : kStopCases) {
        SCOPED_TRACE(c.name);
        ViewerScreen& v = *viewer;
        c.arrange(v, *scripted);
        const qint16 muteOn = v.muteOn;
        const bool pauseActive = !v.continueButton->isHidden();
        scripted->clearLog();

        v.stopAction();

        EXPECT_EQ(v.playMode, PlayMode::Normal);
        EXPECT_EQ(v.videoStarted, 0);
        EXPECT_EQ(v.muteOn, muteOn);
        // The player: stopped, unmuted, hidden and cleared, in this order.
        EXPECT_EQ(scripted->log(), QStringList({"stop", "mute=0", "visible=0", "URL="}));
        EXPECT_EQ(scripted->playState(), player::Stopped);
        EXPECT_FALSE(scripted->settings().mute());
        EXPECT_FALSE(scripted->isVisible());
        EXPECT_EQ(scripted->URL(), QString());

        EXPECT_FALSE(v.lessonPicture->isHidden());
        EXPECT_FALSE(v.smallPicture->isHidden());
        EXPECT_TRUE(v.splash->isHidden());
        EXPECT_FALSE(v.sortButton->isHidden());
        EXPECT_FALSE(v.sortPicture->isHidden());
        // Each of the three slots goes back to its first picture and click area, with the second
        // pair hidden.
        for (IconSlot slot : {IconSlot::Mute, IconSlot::AutoRepeat, IconSlot::AutoAdvance}) {
            const IconSlotControls s = v.iconSlot(slot);
            SCOPED_TRACE(static_cast<int>(slot));
            EXPECT_FALSE(s.picture->isHidden());
            EXPECT_FALSE(s.clickArea->isHidden());
            EXPECT_TRUE(s.secondPicture->isHidden());
            EXPECT_TRUE(s.secondClickArea->isHidden());
        }
        // The pause slot is left as it was.
        EXPECT_EQ(!v.continueButton->isHidden(), pauseActive);
        EXPECT_EQ(!v.continuePicture->isHidden(), pauseActive);
        EXPECT_FALSE(v.pauseButton->isHidden());
        EXPECT_FALSE(v.pausePicture->isHidden());
    }
}

// A real click, hit-tested by the toolkit, reaches the same action; a few of its effects are
// checked.
TEST_P(StopActionTest, ClickOnStopRunsIt) {
    showViewer();
    repeating(*viewer, *scripted);
    clickWindowAt(viewer.get(), viewer->stopButton->geometry().center());
    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_TRUE(viewer->repeatOffButton->isHidden());
}

// ---------------------------------------------------------------------------------------
// storeListPosition

using RepoffTest = ViewerFixture;

// The viewer is never shown here, so storeListPosition works on an unshown window. The expected
// ValueB is the row, left-aligned in 4 bytes with space padding: row 12 gives "12  " and no
// selection gives "-1  ". The rest of the index must stay byte for byte the same.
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
        viewer->lessonList->clear();
        fillList(c.entries);
        viewer->lessonList->setCurrentRow(c.selected);
        const QByteArray before = indexBytes();

        ASSERT_TRUE(viewer->storeListPosition());

        EXPECT_EQ(indexBytes(), withValueB(before, c.valueB));
        EXPECT_EQ(viewer->currentRecord.field(store::Field::ValueB), QString(c.valueB));
        // After the store, currentRecord holds the settings record.
        EXPECT_EQ(viewer->currentRecord.trimmedCode(), QStringLiteral("SETTINGS"));
    }
    // Storing alone neither reports a failure nor ends the program.
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_EQ(doubles.exit.ends, 0);
}

// Unlike stopAction, the log has no unmute but does end by disabling the player, and only the
// auto-repeat slot is reset.
TEST_P(RepoffTest, ShutsPlayerDownAndResetsAutoRepeatSlot) {
    showViewer();
    repeating(*viewer, *scripted);
    scripted->clearLog();

    ASSERT_TRUE(viewer->storeListPosition());

    EXPECT_EQ(scripted->log(), QStringList({"stop", "visible=0", "URL=", "enabled=0"}));
    EXPECT_TRUE(viewer->splash->isHidden());
    EXPECT_FALSE(viewer->repeatOnButton->isHidden());
    EXPECT_FALSE(viewer->advancePicture->isHidden());
    EXPECT_TRUE(viewer->repeatOffButton->isHidden());
    EXPECT_TRUE(viewer->repeatExitPicture->isHidden());
    // storeListPosition is not the stop action: the play mode and the mute slot stay.
    EXPECT_EQ(viewer->playMode, PlayMode::Repeat);
    EXPECT_FALSE(viewer->unmuteButton->isHidden());
}

// Removing cvglim/wd under the drive root makes the index write fail. The method must return false
// and leave one single-line notice naming the index's host path; it must not report a failure or
// end the program.
TEST_P(RepoffTest, AFailureIsANoticeAndTheProgramGoesOn) {
    Notices notices;
    ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());

    EXPECT_FALSE(viewer->storeListPosition());

    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_FALSE(doubles.exit.ending());
    // An ASSERT here, so that first() below has an element to read.
    ASSERT_EQ(notices.lines.size(), 1);
    const QString notice = notices.lines.first();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Cannot store the list position in ")));
    EXPECT_FALSE(notice.contains(u'\n'));
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(platform::hostPath(store::kIndexPath)),
                                Qt::CaseInsensitive))
        << notice.toStdString();
}

// ---------------------------------------------------------------------------------------
// The ways out

using WaysOutTest = ViewerFixture;

// The whole main-menu path: stop the repeat, store row 12, start stepview1 and end exactly once.
TEST_P(WaysOutTest, MainMenuButtonStopsStoresStartsStepview1AndEnds) {
    showViewer();
    fillList(20);
    viewer->lessonList->setCurrentRow(12);
    repeating(*viewer, *scripted);
    const QByteArray before = indexBytes();

    clickWindowAt(viewer.get(), viewer->mainMenuButton->geometry().center());

    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    EXPECT_EQ(scripted->playState(), player::Stopped);
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_EQ(indexBytes(), withValueB(before, "12  "));
    // Both builds go back through stepview1.
    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    EXPECT_EQ(doubles.exit.ends, 1);
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

// The clicked signal is emitted directly; a failed store still lets the launch and the end go
// ahead.
TEST_P(WaysOutTest, MainMenuButtonGoesOnWhenListPositionCannotBeStored) {
    Notices notices;
    showViewer();
    ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());

    viewer->mainMenuButton->clicked();

    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_EQ(notices.lines.size(), 1);
    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    EXPECT_EQ(doubles.exit.ends, 1);
}

// The launcher double is set to fail the start, so the program must end through a failure report
// that names the executable.
TEST_P(WaysOutTest, FailedStartOfStepview1EndsWithReport) {
    showViewer();
    doubles.launcher.succeed = false;

    viewer->mainMenuButton->clicked();

    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    ASSERT_EQ(doubles.exit.failures.size(), 1);
    EXPECT_TRUE(doubles.exit.failures.first().contains(kStepview1));
    EXPECT_TRUE(doubles.exit.ending());
}

// The index-full notice leaves without touching the index or the player.
TEST_P(WaysOutTest, DatafullStartsStepview1AndEndsWithoutStoringAnything) {
    showViewer();
    fillList(20);
    viewer->lessonList->setCurrentRow(12);
    // Repeat on, with the player hidden: a shown player lies in front of the message.
    viewer->playMode = PlayMode::Repeat;
    viewer->repeatOffButton->setVisible(true);
    scripted->setURL(kVideo);
    scripted->clearLog();
    viewer->indexFullNotice->setVisible(true);
    const QByteArray before = indexBytes();

    clickWindowAt(viewer.get(), viewer->indexFullNotice->geometry().center());

    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(doubles.launcher.started, QStringList{kStepview1});
    EXPECT_EQ(doubles.exit.ends, 1);
    // Neither the stop action nor storeListPosition ran.
    EXPECT_TRUE(scripted->log().isEmpty());
    EXPECT_EQ(viewer->playMode, PlayMode::Repeat);
    EXPECT_FALSE(viewer->repeatOffButton->isHidden());
}

// restart gives each pass a fresh viewer, library and doubles. Closing unloads the viewer, which
// stops and clears the player and stores row 0 as "0   ". It starts nothing.
TEST_P(WaysOutTest, ClosingWindowStopsStoresAndEndsWhenAskedTo) {
    for (const bool endOnUnload : {true, false}) {
        SCOPED_TRACE(endOnUnload);
        restart();
        showViewer();
        fillList(3);
        viewer->lessonList->setCurrentRow(0);
        playingMuted(*viewer, *scripted);
        program->endOnUnload = endOnUnload;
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
        EXPECT_TRUE(program->endOnUnload);
    }
}

// The Notices object is made inside the loop, so each pass counts only its own notice and drops
// its handler at the end of the pass.
TEST_P(WaysOutTest, UnloadGoesOnWhenListPositionCannotBeStored) {
    for (const bool endOnUnload : {true, false}) {
        SCOPED_TRACE(endOnUnload);
        restart();
        showViewer();
        program->endOnUnload = endOnUnload;
        ASSERT_TRUE(QDir(drive.filePath(QStringLiteral("cvglim/wd"))).removeRecursively());
        Notices notices;

        viewer->unloadForm();

        // A notice, then the endOnUnload test as always.
        EXPECT_TRUE(doubles.exit.failures.isEmpty());
        EXPECT_EQ(notices.lines.size(), 1);
        EXPECT_EQ(doubles.exit.ends, endOnUnload ? 1 : 0);
        EXPECT_TRUE(program->endOnUnload);
        EXPECT_TRUE(doubles.launcher.started.isEmpty());
    }
}

// Each suite runs once per build; buildName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Builds, StopActionTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, RepoffTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, WaysOutTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
