// The playback buttons with the scripted player: what each one does to the player and the
// icon slots, and the clicks made while a play waits, which run inside that wait.
#include <QTimer>

#include "player/media_module.h"
#include "player/qt_video_player.h"
#include "viewer/main_stack.h"
#include "viewer_fixture.h"

namespace stepview::testing {
namespace {

QString video(const QString& code) {
    return "c:\\cvglim\\av\\" + code + ".mpg";
}

// The lessons a run played, in order: the URL each play was given.
QStringList urlsPlayed(const QStringList& log) {
    QStringList urls;
    for (const QString& entry : log) {
        if (entry.startsWith("URL=c:")) urls << entry.mid(4).section(u'\\', -1).chopped(4);
    }
    return urls;
}

class ViewerPlaybackTest : public ViewerFixture {
protected:
    // A fresh viewer on lessons L-0, L-1, ... with the first one selected.
    void open(int lessons) {
        writeLessons(lessonCodes(lessons));
        viewer.reset();
        makeViewer();
        showViewer();
    }

    void click(ui::Label* area) { clickWindowAt(viewer.get(), centreOf(area)); }

    QString shownCode() const { return viewer->codeCaption->caption().trimmed(); }

    // Which click area of a two-state slot takes a click: the front visible one.
    static QString front(const IconSlotControls& slot) {
        if (!slot.secondClickArea->isHidden()) return "second";
        return slot.clickArea->isHidden() ? "none" : "first";
    }
};

TEST_P(ViewerPlaybackTest, PlayPlaysTheLessonOnShowAndKeepsThePlayerShownAfterItsEnd) {
    open(3);
    viewer->lessonList->setListPosition(1);
    scripted->clearLog();
    const LayoutProfile& profile = profileOf(GetParam());

    click(viewer->playButton);

    EXPECT_EQ(scripted->log(),
              QStringList(
                  {"mute=0", "stop", "URL=" + video("L-1"), "visible=1", "enableContextMenu=0",
                   QStringLiteral("height=%1").arg(profile.playerHeight),
                   QStringLiteral("width=%1").arg(profile.playerWidth), "stretchToFit=1", "play"}));
    EXPECT_EQ(viewer->videoStarted, 1);
    EXPECT_TRUE(scripted->isVisible());
    EXPECT_TRUE(viewer->lessonPicture->isHidden());
    EXPECT_FALSE(viewer->smallPicture->isHidden());
    EXPECT_EQ(viewer->codeCaption->caption(), " L-1 ");
    EXPECT_EQ(viewer->descriptionCaption->caption(), viewer->currentRecord.description());
    EXPECT_TRUE(viewer->playerNotice->isHidden());
}

TEST_P(ViewerPlaybackTest, PauseHoldsThePlayAndContinueGoesOn) {
    open(2);
    QStringList seen;
    scripted->setPlaysEndAfterReads(0);
    scripted->setWhilePlaying([&](int) {
        click(viewer->pauseButton);
        seen << QString::number(scripted->playState());
        seen << front(viewer->iconSlot(IconSlot::Pause));
        click(viewer->continueButton);  // the front click area of the pause slot now
        seen << QString::number(scripted->playState());
        seen << front(viewer->iconSlot(IconSlot::Pause));
        scripted->finishPlay();
    });
    click(viewer->playButton);
    EXPECT_EQ(seen, QStringList({"2", "second", "3", "first"}));
    EXPECT_FALSE(viewer->pausePicture->isHidden());
    EXPECT_TRUE(viewer->continuePicture->isHidden());

    // Nothing plays: pause does nothing.
    scripted->clearLog();
    click(viewer->pauseButton);
    EXPECT_EQ(front(viewer->iconSlot(IconSlot::Pause)), "first");
    EXPECT_FALSE(scripted->log().contains("pause"));
}

TEST_P(ViewerPlaybackTest, MuteAndUnmuteSwitchTheSoundAndTheMuteSlot) {
    open(1);
    click(viewer->muteButton);
    EXPECT_EQ(viewer->muteOn, 1);
    EXPECT_TRUE(scripted->settings().mute());
    EXPECT_EQ(front(viewer->iconSlot(IconSlot::Mute)), "second");
    EXPECT_FALSE(viewer->soundOnPicture->isHidden());
    EXPECT_TRUE(viewer->soundOffPicture->isHidden());

    click(viewer->unmuteButton);
    EXPECT_EQ(viewer->muteOn, 0);
    EXPECT_FALSE(scripted->settings().mute());
    EXPECT_EQ(front(viewer->iconSlot(IconSlot::Mute)), "first");
    EXPECT_TRUE(viewer->soundOnPicture->isHidden());
}

// Muted, a play in normal mode plays with sound and shows the idle mute slot while muteOn
// stays 1; repeat and advance play muted.
TEST_P(ViewerPlaybackTest, MuteThenPlayPlaysWithSoundButRepeatPlaysMuted) {
    open(2);
    click(viewer->muteButton);
    click(viewer->playButton);
    EXPECT_EQ(viewer->muteOn, 1);
    EXPECT_FALSE(scripted->settings().mute());
    EXPECT_EQ(front(viewer->iconSlot(IconSlot::Mute)), "first");

    bool mutedWhileRepeating = false;
    QString muteSlot;
    scripted->setWhilePlaying([&](int play) {
        if (play == 2) {
            mutedWhileRepeating = scripted->settings().mute();
            muteSlot = front(viewer->iconSlot(IconSlot::Mute));
            click(viewer->repeatOffButton);
        }
    });
    click(viewer->repeatOnButton);
    EXPECT_TRUE(mutedWhileRepeating);
    EXPECT_EQ(muteSlot, "second");
    EXPECT_FALSE(scripted->settings().mute());  // the stop action unmutes the player
    EXPECT_EQ(viewer->muteOn, 1);
}

TEST_P(ViewerPlaybackTest, RepeatPlaysTheLessonAgainUntilRepeatOff) {
    open(3);
    scripted->setWhilePlaying([&](int play) {
        if (play == 4) click(viewer->repeatOffButton);
    });
    click(viewer->repeatOnButton);
    EXPECT_EQ(urlsPlayed(scripted->log()), QStringList({"L-0", "L-0", "L-0", "L-0"}));
    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    EXPECT_EQ(front(viewer->iconSlot(IconSlot::AutoRepeat)), "first");
    EXPECT_TRUE(viewer->splash->isHidden());
}

// A click on a button by its role; "select n": the list position set to entry n; "finish":
// the video plays to its end.
void act(ViewerScreen& v, player::ScriptedPlayer& player, const QString& name) {
    if (name == "finish") {
        player.finishPlay();
        return;
    }
    if (name.startsWith("select ")) {
        v.lessonList->setListPosition(name.mid(7).toInt());
        return;
    }
    const std::map<QString, ui::Label*> buttons = {
        {"play", v.playButton},
        {"pause", v.pauseButton},
        {"continue", v.continueButton},
        {"stop", v.stopButton},
        {"mute", v.muteButton},
        {"repeat on", v.repeatOnButton},
        {"repeat off", v.repeatOffButton},
        {"advance on", v.advanceOnButton},
        {"advance off", v.advanceOffButton},
        {"next", v.nextButton},
    };
    clickWindowAt(&v, centreOf(buttons.at(name)));
}

// Clicks made during the plays of a run, and the state it ends in. Each case opens the
// lessons L-0 ... with entry `start` selected, makes the clicks of `first` one after the
// other, and the clicks given for play n inside the wait of that play (1 for the first play
// of the run). Every play ends by itself after one pass of its wait.
TEST_P(ViewerPlaybackTest, NestedClicksEndInTheSpecifiedState) {
    const struct {
        const char* name;
        int lessons;
        int start;
        QStringList first;
        std::map<int, QStringList> during;
        QStringList played;
        PlayMode mode;
        int videoStarted;
        int selected;
        bool playerShown;
        bool lessonPictureShown;
        const char* repeatFront;  // which click area of the auto-repeat slot takes a click
        const char* advanceFront;
        const char* pauseFront;
        // The plays end only by a click, or "finish" (a pause reads the player's state,
        // which would end a play that ends by itself).
        bool endsByClick = false;
    } cases[] = {
        // clang-format off
        {"stop during a play in normal mode", 2, 0, {"play"}, {{1, {"stop"}}},
         {"L-0"}, PlayMode::Normal, 0, 0, false, false, "first", "first", "first"},
        {"stop during a repeat", 2, 0, {"repeat on"}, {{2, {"stop"}}},
         {"L-0", "L-0"}, PlayMode::Normal, 0, 0, false, false, "first", "first", "first"},
        {"repeat off during a repeat", 2, 1, {"repeat on"}, {{3, {"repeat off"}}},
         {"L-1", "L-1", "L-1"}, PlayMode::Normal, 0, 1, false, false, "first", "first", "first"},
        {"stop during auto-advance", 4, 0, {"advance on"}, {{2, {"stop"}}},
         {"L-0", "L-1"}, PlayMode::Normal, 0, 1, false, false, "second", "first", "first"},
        {"advance off during auto-advance", 4, 0, {"advance on"}, {{3, {"advance off"}}},
         {"L-0", "L-1", "L-2"}, PlayMode::Normal, 0, 2, false, false, "second", "first", "first"},
        {"auto-advance to the end of the list", 3, 1, {"advance on"}, {},
         {"L-1", "L-2"}, PlayMode::Advance, 0, 2, false, false, "second", "second", "first"},
        {"auto-advance from the last entry", 3, 2, {"advance on"}, {},
         {"L-2"}, PlayMode::Advance, 0, 2, false, false, "second", "second", "first"},
        {"advance on while a lesson repeats", 3, 0, {"repeat on"}, {{1, {"advance on"}}},
         {"L-0", "L-0", "L-1", "L-2"}, PlayMode::Advance, 0, 2, false, false, "first", "second", "first"},
        {"play while paused", 2, 0, {"play"}, {{1, {"pause", "play"}}, {2, {"finish"}}},
         {"L-0", "L-0"}, PlayMode::Normal, 1, 0, true, false, "first", "first", "second", true},
        {"stop while paused", 2, 0, {"play"}, {{1, {"pause", "stop"}}},
         {"L-0"}, PlayMode::Normal, 0, 0, false, false, "first", "first", "second", true},
        {"continue after stop while paused", 2, 0, {"play"}, {{1, {"pause", "stop", "continue"}}},
         {"L-0"}, PlayMode::Normal, 0, 0, false, false, "first", "first", "first", true},
        // The continuation's third test: a lesson started with Play goes on to any lesson
        // selected meanwhile.
        {"selection during a play", 3, 0, {"play"}, {{1, {"select 2"}}},
         {"L-0", "L-2"}, PlayMode::Normal, 1, 2, true, false, "first", "first", "first"},
        {"selection after a stop", 3, 0, {"play", "stop", "select 1"}, {},
         {"L-0"}, PlayMode::Normal, 0, 1, false, true, "first", "first", "first"},
        // Next leaves the mode: the repeating play goes on with the lesson now on show.
        {"next during a repeat", 3, 0, {"repeat on"}, {{1, {"next"}}, {3, {"stop"}}},
         {"L-0", "L-1", "L-1"}, PlayMode::Normal, 0, 1, false, false, "first", "first", "first"},
        // After an auto-advance run the repeat-off click area is in front: the first test
        // plays the selected lesson, which advances again to the end; the second test plays
        // the lesson then on show.
        {"selection after an auto-advance run", 3, 0, {"advance on", "select 0"}, {},
         {"L-0", "L-1", "L-2", "L-0", "L-1", "L-2", "L-2"}, PlayMode::Advance, 0, 2, false, true,
         "first", "second", "first"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.lessons);
        viewer->lessonList->setListPosition(c.start);
        scripted->clearLog();
        scripted->setPlaysEndAfterReads(c.endsByClick ? 0 : 1);
        int plays = 0;
        scripted->setWhilePlaying([&](int) {
            // Counted per run: the player counts from its creation.
            if (const auto at = c.during.find(++plays); at != c.during.end()) {
                for (const QString& name : at->second) act(*viewer, *scripted, name);
            }
        });
        for (const QString& name : c.first) act(*viewer, *scripted, name);

        EXPECT_EQ(urlsPlayed(scripted->log()), c.played) << scripted->log().join(' ').toStdString();
        EXPECT_EQ(viewer->playMode, c.mode);
        EXPECT_EQ(viewer->videoStarted, c.videoStarted);
        EXPECT_EQ(viewer->lessonList->listPosition(), c.selected);
        EXPECT_EQ(shownCode(), QStringLiteral("L-%1").arg(c.selected));
        EXPECT_EQ(scripted->isVisible(), c.playerShown);
        EXPECT_EQ(!viewer->lessonPicture->isHidden(), c.lessonPictureShown);
        EXPECT_FALSE(viewer->smallPicture->isHidden());
        EXPECT_TRUE(viewer->splash->isHidden() || c.mode == PlayMode::Normal);
        EXPECT_EQ(front(viewer->iconSlot(IconSlot::AutoRepeat)), c.repeatFront);
        EXPECT_EQ(front(viewer->iconSlot(IconSlot::AutoAdvance)), c.advanceFront);
        EXPECT_EQ(front(viewer->iconSlot(IconSlot::Pause)), c.pauseFront)
            << scripted->log().join(' ').toStdString();
        EXPECT_TRUE(doubles.exit.failures.isEmpty());
    }
}

// After an auto-advance run the auto-repeat slot shows Rotate One, and the auto-advance slot
// its Exit Rotate picture.
TEST_P(ViewerPlaybackTest, AutoAdvanceRunEndsWithRotateOneAndExitRotateShown) {
    open(2);
    click(viewer->advanceOnButton);
    EXPECT_FALSE(viewer->repeatPicture->isHidden());
    EXPECT_TRUE(viewer->repeatExitPicture->isHidden());
    EXPECT_TRUE(viewer->advancePicture->isHidden());
    EXPECT_FALSE(viewer->advanceExitPicture->isHidden());
    EXPECT_EQ(viewer->descriptionCaption->caption().trimmed(), "About L-1");
}

// A video that cannot be played: a notice in the player's area names it; auto-repeat waits
// idle for the user instead of trying again and again; auto-advance goes on.
TEST_P(ViewerPlaybackTest, UnplayableVideoIsNoticedAndNeverRetriedInABusyLoop) {
    // The file as the user's system names it.
    const QString notice =
        "Cannot play L-1: " + drive.filePath("cvglim/av/L-1.mpg") + ": file not found";
    open(3);
    viewer->lessonList->setListPosition(1);
    scripted->setUnplayable(video("L-1"), "file not found");

    click(viewer->playButton);
    EXPECT_FALSE(viewer->playerNotice->isHidden());
    EXPECT_EQ(viewer->playerNotice->caption(), notice);
    EXPECT_EQ(viewer->playerNotice->parentWidget(), scripted->widget());  // hides with it
    EXPECT_TRUE(doubles.exit.failures.isEmpty());

    // Repeat: one try, then idle until the user acts; a click on Stop ends it.
    scripted->clearLog();
    const int readsBefore = scripted->stateReads();
    int readsWhileIdle = -1;
    QTimer::singleShot(300, viewer.get(), [&] {
        readsWhileIdle = scripted->stateReads() - readsBefore;
        click(viewer->stopButton);
    });
    click(viewer->repeatOnButton);
    EXPECT_EQ(urlsPlayed(scripted->log()), QStringList({"L-1"}));
    EXPECT_LE(readsWhileIdle, 2);
    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    EXPECT_FALSE(scripted->isVisible());

    // An action that is not Stop tries once more and waits again.
    scripted->clearLog();
    QTimer::singleShot(50, viewer.get(), [&] { click(viewer->muteButton); });
    QTimer::singleShot(150, viewer.get(), [&] { click(viewer->stopButton); });
    click(viewer->repeatOnButton);
    EXPECT_EQ(urlsPlayed(scripted->log()), QStringList({"L-1", "L-1"}));

    // Advance: the run goes on past it.
    scripted->clearLog();
    viewer->lessonList->setListPosition(0);
    click(viewer->advanceOnButton);
    EXPECT_EQ(urlsPlayed(scripted->log()), QStringList({"L-0", "L-1", "L-2"}));
    EXPECT_EQ(viewer->lessonList->listPosition(), 2);
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

// A player operation that fails: where no step skips it, the program ends with one line
// that says what failed; where the action skips failing steps, it goes on.
TEST_P(ViewerPlaybackTest, FailingPlayerOperationIsReportedNeverACrash) {
    const struct {
        const char* call;
        const char* button;
        QString failure;  // empty: skipped
    } cases[] = {
        {"mute=1", "mute", "Cannot switch the sound off: the player refused \"mute=1\""},
        {"stop", "stop", "Cannot stop the lesson: the player refused \"stop\""},
        {"stop", "next", "Cannot go to the next lesson: the player refused \"stop\""},
        {"mute=0", "repeat on", "Cannot repeat the lesson: the player refused \"mute=0\""},
        {"URL=c:", "play", ""},
        {"visible=1", "play", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.call);
        open(2);
        doubles.exit.failures.clear();
        scripted->setFailingCall(c.call);
        act(*viewer, *scripted, c.button);
        scripted->setFailingCall({});
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(doubles.exit.failures.isEmpty());
            // The play's last steps ran, and the player's area says what failed.
            EXPECT_TRUE(viewer->lessonPicture->isHidden());
            EXPECT_TRUE(viewer->playerNotice->caption().contains(c.call));
        } else {
            EXPECT_EQ(doubles.exit.failures, QStringList({c.failure}));
        }
    }
}

// The real player with a media layer that cannot be loaded: its making, just after the
// window's first paint, fails; Play says why in the player's area and the program goes on.
TEST_P(ViewerPlaybackTest, AMediaLayerThatCannotBeLoadedIsNoticedByPlay) {
    QTemporaryDir noModule;
    ASSERT_TRUE(noModule.isValid());
    int tries = 0;
    program->makePlayer = [&](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
        return std::make_unique<player::QtVideoPlayer>(
            window, [&tries, load = player::mediaModule(noModule.path())] {
                ++tries;
                return load();
            });
    };
    writeLessons(lessonCodes(2));
    viewer = std::make_unique<ViewerScreen>(*program);
    viewer->showForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    ASSERT_TRUE(QTest::qWaitFor([&tries] { return tries > 0; }));

    click(viewer->playButton);
    const QString module = QDir(noModule.path()).filePath(player::mediaModuleFile());
    EXPECT_TRUE(viewer->playerNotice->isVisible());
    EXPECT_TRUE(
        viewer->playerNotice->caption().startsWith("Cannot load the media module " + module + ": "))
        << viewer->playerNotice->caption().toStdString();
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
    EXPECT_EQ(tries, 1);
}

// Auto-advance over a full list of 999 lessons: each lesson plays one level deeper inside
// the one before. The stack the program reserves holds four such runs; the stack used per
// lesson and in all is reported.
TEST_P(ViewerPlaybackTest, AutoAdvanceRunsThroughAFullList) {
    constexpr int kLessons = 999;
    ASSERT_GE(reserveMainStack(), kMainStackBytes);
    open(kLessons);
    std::vector<const char*> depth;
    scripted->setWhilePlaying([&](int) {
        char here;
        depth.push_back(&here);
    });
    scripted->clearLog();

    click(viewer->advanceOnButton);

    const QStringList played = urlsPlayed(scripted->log());
    ASSERT_EQ(played.size(), kLessons);
    EXPECT_EQ(played.front(), "L-0");
    EXPECT_EQ(played.back(), "L-998");
    EXPECT_EQ(viewer->lessonList->listPosition(), kLessons - 1);
    EXPECT_EQ(viewer->playMode, PlayMode::Advance);
    ASSERT_EQ(depth.size(), size_t{kLessons});
    const std::ptrdiff_t all = depth.front() - depth.back();
    std::printf(
        "[ figures  ] auto-advance over %d lessons: stack %td bytes per lesson, %td in all\n",
        kLessons, all / (kLessons - 1), all);
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerPlaybackTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
