/*
 * Starts the program in-process with a chosen build profile and screen size, then checks what the
 * menu screen does. A start either hands over to the other build's program and ends, or opens the
 * index and shows the menu. Where the size suits neither build, the menu shows the wrong-screen
 * notice. A settings value of 1 sends the start to the viewer instead. Keys discard the menu when
 * they open a screen, while clicks keep it loaded but hidden; quits and window closes are checked
 * through doubles.exit and the endOnUnload flag, and loops reset screens between rounds so each
 * start is fresh.
 */
#include <QFileInfo>
#include <QTest>

#include "app/menu_screen.h"
#include "platform/paths.h"
#include "tests/screens/mouse.h"
#include "tests/screens/screen_fixture.h"

namespace stepview::testing {
namespace {

// Build 1 is the 1024 profile; any other number gives the 1280 profile.
const LayoutProfile& buildOf(int number) {
    return number == 1 ? profile1024() : profile1280();
}

class StartUp : public ScreenFixture {
protected:
    MenuScreen* menu() const { return static_cast<MenuScreen*>(screens->existing(ScreenId::Menu)); }
    // The index file appears only when a start goes on past the screen check.
    bool indexExists() const { return QFileInfo::exists(platform::hostPath(store::kIndexPath)); }
};

// --- the screen check, in-process, for every row of both builds ---

struct StartCase {
    int build;
    QSize screen;
    const char* starts;  // "" when the program goes on
    // Whether the menu's wrong-screen notice is visible when the start goes on.
    bool wrongScreenNotice;
};

class StartUpOnScreen : public StartUp, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpOnScreen, HandsOverOrGoesOn) {
    const StartCase c = GetParam();
    start(buildOf(c.build), c.screen);
    // On a hand-over the other build's program is started and the program ends once; the index is
    // never created and the menu stays hidden.
    if (*c.starts) {
        EXPECT_EQ(doubles.launcher.started, QStringList{QString::fromLatin1(c.starts)});
        EXPECT_EQ(doubles.exit.ends, 1);
        EXPECT_FALSE(indexExists()) << "the index is not opened before handing over";
        EXPECT_TRUE(menu()->isHidden());
    } else {
        EXPECT_TRUE(doubles.launcher.started.isEmpty());
        EXPECT_EQ(doubles.exit.ends, 0);
        EXPECT_TRUE(indexExists());
        EXPECT_TRUE(shown(ScreenId::Menu));
        // For example, the 1024 build goes on with the notice on 1024x600, and without it on
        // 1366x768.
        EXPECT_EQ(!menu()->wrongScreenNotice->isHidden(), c.wrongScreenNotice);
        EXPECT_TRUE(program->endOnUnload);
    }
}

// 1024x768 and 1366x768 belong to build 1, so build 2 hands over to stepview1. 1280x1024 belongs
// to build 2, so build 1 hands over to stepview2. 800x600 and 1024x600 suit neither, and both
// builds go on with the notice.
INSTANTIATE_TEST_SUITE_P(
    BothBuilds, StartUpOnScreen,
    ::testing::Values(StartCase{2, {800, 600}, "", true}, StartCase{1, {800, 600}, "", true},
                      StartCase{2, {1024, 768}, "c:\\cvglim\\stepview1.exe", false},
                      StartCase{1, {1024, 768}, "", false}, StartCase{2, {1280, 1024}, "", false},
                      StartCase{1, {1280, 1024}, "c:\\cvglim\\stepview2.exe", false},
                      StartCase{2, {1024, 600}, "", true}, StartCase{1, {1024, 600}, "", true},
                      StartCase{2, {1366, 768}, "c:\\cvglim\\stepview1.exe", false},
                      StartCase{1, {1366, 768}, "", false}));

TEST_F(StartUp, AFailedHandOverIsReportedAndEnds) {
    // The 1024 build on a 1280x1024 screen tries to hand over to stepview2. With the launcher
    // failing, one failure names it and the index is still not created.
    doubles.launcher.succeed = false;
    start(profile1024(), {1280, 1024});
    ASSERT_EQ(doubles.exit.failures.size(), 1);
    EXPECT_TRUE(doubles.exit.failures.first().contains(QStringLiteral("stepview2")));
    EXPECT_FALSE(indexExists());
}

TEST_F(StartUp, AnUnreadableSettingsRecordIsReportedByName) {
    // A library whose index cannot be read is no first start: it is reported.
    ASSERT_TRUE(QDir(drive.path()).mkpath(QStringLiteral("cvglim/wd/wd.ddt")));
    start(profile1024(), {1024, 768});
    // Exactly one failure is reported, and it names wd.ddt.
    ASSERT_EQ(doubles.exit.failures.size(), 1);
    EXPECT_TRUE(doubles.exit.failures.first().contains(QStringLiteral("wd.ddt")))
        << doubles.exit.failures.first().toStdString();
}

// --- the start-in-viewer switch ---

struct SwitchCase {
    const char* valueA;
    bool opensViewer;
};

class StartInViewer : public StartUp, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(StartInViewer, OpensTheViewerOnlyForOne) {
    writeSettings(QString::fromLatin1(GetParam().valueA));
    start(profile1024(), {1024, 768});
    settle();
    if (GetParam().opensViewer) {
        EXPECT_TRUE(shown(ScreenId::Viewer));
        EXPECT_EQ(screens->existing(ScreenId::Menu), nullptr) << "the menu is discarded";
        // A start that goes straight to the viewer clears endOnUnload.
        EXPECT_FALSE(program->endOnUnload);
    } else {
        EXPECT_FALSE(loaded(ScreenId::Viewer));
        EXPECT_TRUE(shown(ScreenId::Menu));
    }
}

// Only values that read as the number one open the viewer, padded with spaces or written as 1.0.
// The values 0, 10 and 2, a blank field and a leading letter all leave the menu.
INSTANTIATE_TEST_SUITE_P(ValueA, StartInViewer,
                         ::testing::Values(SwitchCase{"1   ", true}, SwitchCase{" 1  ", true},
                                           SwitchCase{"1.0 ", true}, SwitchCase{"0   ", false},
                                           SwitchCase{"    ", false}, SwitchCase{"10  ", false},
                                           SwitchCase{"2   ", false}, SwitchCase{"x1  ", false}));

TEST_F(StartUp, StartInViewerWinsOverTheWrongResolutionMessage) {
    writeSettings(QStringLiteral("1"));
    // The 1280 build on 800x600 would show the wrong-screen notice, yet the viewer opens and the
    // menu is never loaded.
    start(profile1280(), {800, 600});
    EXPECT_TRUE(shown(ScreenId::Viewer));
    EXPECT_FALSE(loaded(ScreenId::Menu));
}

TEST_F(StartUp, ClosingTheViewerOpenedAtStartEndsByItself) {
    writeSettings(QStringLiteral("1"));
    start(profile1024(), {1024, 768});
    settle();
    screens->form(ScreenId::Viewer).close();
    EXPECT_TRUE(program->endOnUnload) << "the flag is re-armed by the viewer's unload";
    EXPECT_EQ(doubles.exit.ends, 1) << "no screen is left loaded";
}

// --- keys and clicks ---

TEST_F(StartUp, KeysOpenTheScreensAndDiscardTheMenu) {
    // Both cases of each key are tried, each from a fresh start, because screens is reset at the
    // end of every round.
    for (const char key : {'V', 'v'}) {
        SCOPED_TRACE(key);
        start(profile1024(), {1024, 768});
        QTest::keyClick(menu(), key);
        settle();
        EXPECT_TRUE(shown(ScreenId::Viewer));
        EXPECT_EQ(screens->existing(ScreenId::Menu), nullptr);
        EXPECT_TRUE(program->endOnUnload) << "the keys do not touch the flag";
        screens.reset();
    }
    for (const char key : {'G', 'g'}) {
        SCOPED_TRACE(key);
        start(profile1280(), {1280, 1024});
        QTest::keyClick(menu(), key);
        settle();
        EXPECT_TRUE(shown(ScreenId::Information));
        EXPECT_EQ(screens->existing(ScreenId::Menu), nullptr);
        screens.reset();
    }
}

TEST_F(StartUp, QuitKeysEndTheProgram) {
    for (const char key : {'Q', 'q'}) {
        SCOPED_TRACE(key);
        // ends is reset each round, and at least one end is required, since the quit may record
        // more than one.
        doubles.exit.ends = 0;
        start(profile1024(), {1024, 768});
        QTest::keyClick(menu(), key);
        EXPECT_GE(doubles.exit.ends, 1);
        // Quitting clears endOnUnload and unloads the menu.
        EXPECT_FALSE(program->endOnUnload);
        EXPECT_FALSE(loaded(ScreenId::Menu));
        screens.reset();
    }
}

TEST_F(StartUp, OtherKeysDoNothing) {
    start(profile1024(), {1024, 768});
    // Escape, Return, Space, X and 1 leave the menu shown and open nothing.
    for (const auto key : {Qt::Key_X, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_1}) {
        QTest::keyClick(menu(), key);
    }
    EXPECT_TRUE(shown(ScreenId::Menu));
    EXPECT_EQ(screens->existing(ScreenId::Viewer), nullptr);
    EXPECT_EQ(screens->existing(ScreenId::Information), nullptr);
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_F(StartUp, KeysWorkWithTheWrongResolutionMessageShown) {
    start(profile1024(), {800, 600});
    // The notice is up, yet the G key still reaches the menu and opens the information screen.
    ASSERT_FALSE(menu()->wrongScreenNotice->isHidden());
    QTest::keyClick(menu(), 'g');
    EXPECT_TRUE(shown(ScreenId::Information));
}

TEST_F(StartUp, ClickAreasOpenScreensAndKeepTheMenuLoaded) {
    for (const int build : {1, 2}) {
        SCOPED_TRACE(build);
        start(buildOf(build), buildOf(build).designScreen());
        MenuScreen* main = menu();
        // Unlike the keys, a click hides the menu but keeps it loaded.
        clickWindowAt(main, centreOf(main->viewLessonsArea));
        EXPECT_TRUE(shown(ScreenId::Viewer));
        EXPECT_TRUE(loaded(ScreenId::Menu));
        EXPECT_TRUE(main->isHidden());
        screens.reset();

        start(buildOf(build), buildOf(build).designScreen());
        clickWindowAt(menu(), centreOf(menu()->getLessonsArea));
        EXPECT_TRUE(shown(ScreenId::Information));
        EXPECT_TRUE(loaded(ScreenId::Menu));
        screens.reset();

        doubles.exit.ends = 0;
        start(buildOf(build), buildOf(build).designScreen());
        clickWindowAt(menu(), centreOf(menu()->quitArea));
        EXPECT_GE(doubles.exit.ends, 1);
        screens.reset();
    }
}

TEST_F(StartUp, TheWrongResolutionMessageCoversTheClickAreas) {
    for (const int build : {1, 2}) {
        SCOPED_TRACE(build);
        doubles.exit.ends = 0;
        start(buildOf(build), {800, 600});
        MenuScreen* main = menu();
        for (ui::Label* area : {main->viewLessonsArea, main->getLessonsArea, main->quitArea}) {
            // The notice's rectangle contains every click area, so a click on any of them lands on
            // the notice.
            EXPECT_TRUE(main->wrongScreenNotice->geometry().contains(area->geometry()));
        }
        clickWindowAt(main, centreOf(main->viewLessonsArea));
        EXPECT_EQ(screens->existing(ScreenId::Viewer), nullptr) << "the message takes the click";
        EXPECT_GE(doubles.exit.ends, 1) << "a click on the message quits";
        screens.reset();
    }
}

TEST_F(StartUp, QuittingUnloadsALoadedViewerWithTheFlagCleared) {
    start(profile1024(), {1024, 768});
    // The viewer is loaded and shown, then the menu is shown again, so Q quits while a second
    // screen is loaded.
    screens->form(ScreenId::Viewer).showForm();
    menu()->showForm();
    QTest::keyClick(menu(), 'q');
    EXPECT_FALSE(loaded(ScreenId::Viewer));
    EXPECT_TRUE(program->endOnUnload) << "the viewer's unload re-armed the flag without ending";
    EXPECT_GE(doubles.exit.ends, 1);
}

// --- closing windows ---

TEST_F(StartUp, ClosingTheMenuWindowEndsByItself) {
    start(profile1024(), {1024, 768});
    menu()->close();
    EXPECT_FALSE(loaded(ScreenId::Menu));
    EXPECT_EQ(doubles.exit.ends, 1);
}

TEST_F(StartUp, ClosingASecondaryWindowEndsAlthoughTheMenuIsLoaded) {
    // Pointers to members walk the two areas, and the screen that opens is picked by comparing the
    // pointer.
    for (ui::Label* MenuScreen::*area :
         {&MenuScreen::viewLessonsArea, &MenuScreen::getLessonsArea}) {
        doubles.exit.ends = 0;
        start(profile1280(), {1280, 1024});
        clickWindowAt(menu(), centreOf(menu()->*area));
        ScreenId opened =
            area == &MenuScreen::viewLessonsArea ? ScreenId::Viewer : ScreenId::Information;
        ASSERT_TRUE(loaded(ScreenId::Menu));
        // Closing the opened screen ends the program once, even though the menu is still loaded
        // and hidden.
        screens->form(opened).close();
        EXPECT_EQ(doubles.exit.ends, 1);
        screens.reset();
    }
}

}  // namespace
}  // namespace stepview::testing
