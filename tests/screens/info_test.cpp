/*
 * Checks the information screen in-process, reached from the menu either by a click on Get Lessons
 * or by the G key. Each test reads what the screen asked for through doubles: pages and files
 * opened, working folders, windows minimised, programs started, and ends. How the screen was
 * reached decides what Esc does. After a click the menu is still loaded and comes back; after the
 * key it has been discarded and the start-up runs again. One test checks ui::Form::framePosition
 * on its own, with no screen shown.
 */
#include <QTest>

#include "app/menu_screen.h"
#include "info/info_screen.h"
#include "tests/screens/mouse.h"
#include "tests/screens/screen_fixture.h"

namespace stepview::testing {
namespace {

class Information : public ScreenFixture {
protected:
    // Opens the information screen from the menu by a click on Get Lessons.
    InfoScreen* openByClick(const LayoutProfile& profile) {
        // Starting on the profile's own design screen shows the menu, with no hand-over to the
        // other build and no wrong-screen notice.
        start(profile, profile.designScreen());
        auto* menu = static_cast<MenuScreen*>(screens->existing(ScreenId::Menu));
        // The click leaves the menu loaded, which EscAfterAClickShowsTheSameMenu relies on.
        clickWindowAt(menu, centreOf(menu->getLessonsArea));
        return info();
    }
    InfoScreen* openByKey(const LayoutProfile& profile) {
        start(profile, profile.designScreen());
        // The key discards the menu, and settle() lets the switch finish before the screen is
        // fetched.
        QTest::keyClick(screens->existing(ScreenId::Menu), 'g');
        settle();
        return info();
    }
    InfoScreen* info() const {
        // This is null until the information screen has been loaded.
        return static_cast<InfoScreen*>(screens->existing(ScreenId::Information));
    }
};

TEST_F(Information, LinkButtonsOpenTheirPages) {
    InfoScreen* screen = openByClick(profile1024());
    const std::pair<ui::Label*, const char*> links[] = {
        {screen->freeDownloadLink, "http://www.corvanta.example/memglimmet/download.htm"},
        {screen->membersDownloadLink, "http://www.corvanta.example/memglimmet/indexp.htm"},
        {screen->membersLessonsLink, "http://www.corvanta.example/memglimmet/glimmetlist.htm"},
        {screen->siteLink, "http://www.corvanta.example/index.html"},
    };
    for (const auto& [button, address] : links) {
        // The list is cleared before each click, so each link must open exactly its own page and
        // nothing else.
        doubles.shell.openedUrls.clear();
        clickWindowAt(screen, centreOf(button));
        EXPECT_EQ(doubles.shell.openedUrls, QList<QUrl>{QUrl(QString::fromLatin1(address))});
    }
    // All four opens succeeded, so the no-internet notice never appeared.
    EXPECT_TRUE(screen->noInternetNotice->isHidden());
}

TEST_F(Information, AFailedLinkShowsTheMessageUntilItIsClicked) {
    InfoScreen* screen = openByClick(profile1280());
    // With the shell made to fail, a click on a link reveals the notice.
    doubles.shell.succeed = false;
    clickWindowAt(screen, centreOf(screen->freeDownloadLink));
    EXPECT_FALSE(screen->noInternetNotice->isHidden());

    doubles.shell.succeed = true;
    clickWindowAt(screen, centreOf(screen->siteLink));
    EXPECT_FALSE(screen->noInternetNotice->isHidden()) << "a later success does not hide it";

    // Only a click on the notice itself hides it again.
    clickWindowAt(screen, centreOf(screen->noInternetNotice));
    EXPECT_TRUE(screen->noInternetNotice->isHidden());
}

TEST_F(Information, PagesAndDocumentationOpenInTheProgramFolder) {
    InfoScreen* screen = openByClick(profile1024());
    clickWindowAt(screen, centreOf(screen->siteLink));
    clickWindowAt(screen, centreOf(screen->readDocsButton));
    // The site link and Read each pass the program folder as the working folder, one call apiece.
    EXPECT_EQ(doubles.shell.workingFolders, QStringList({"c:\\cvglim\\", "c:\\cvglim\\"}));
}

TEST_F(Information, PanelStandsInTheMiddleAndHoldsEveryControl) {
    for (const LayoutProfile* profile : {&profile1024(), &profile1280()}) {
        InfoScreen* screen = openByClick(*profile);
        const QRect panel = screen->panelArea();
        // QRect::right() is left + width - 1, so width - 1 - right() is the right margin, and
        // equal margins put the panel in the middle.
        EXPECT_EQ(panel.left(), screen->width() - 1 - panel.right()) << profile->name.toStdString();
        // Only direct children are checked, and each must lie wholly inside the panel.
        for (QWidget* control : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(panel.contains(control->geometry())) << profile->name.toStdString();
        }
    }
}

// A window is centred on the screen's available area. Where its frame does not fit, the
// whole client area stays on the area (the frame may go past its edges), with the title bar
// on it where there is room; a client area larger than the area keeps its top-left corner on
// it.
TEST(FormPlacement, FramesAreCentredWithTheClientAreaOnTheScreen) {
    const struct {
        const char* name;
        QRect area;
        QRect frame;   // where the window manager drew it
        QRect client;  // the client area within it, in the same coordinates
        QPoint at;     // where the frame goes
    } cases[] = {
        {"no window manager", {0, 0, 1024, 768}, {0, 0, 1018, 743}, {0, 0, 1018, 743}, {3, 12}},
        {"thin borders", {0, 0, 1024, 768}, {0, 0, 1020, 765}, {1, 21, 1018, 743}, {2, 1}},
        {"frame taller than the screen",
         {0, 0, 1024, 768},
         {0, 0, 1026, 771},
         {4, 24, 1018, 743},
         {-1, 0}},
        {"larger screen", {0, 0, 1280, 1024}, {0, 0, 1020, 765}, {1, 21, 1018, 743}, {130, 129}},
        {"a second screen to the right",
         {1024, 0, 1280, 1024},
         {1024, 0, 1276, 1014},
         {1026, 20, 1272, 992},
         {1026, 5}},
        {"a panel takes 40 pixels: the title bar goes above the top",
         {0, 0, 1280, 1000},
         {10, 10, 1280, 1015},
         {13, 30, 1274, 992},
         {0, -12}},
        {"a wide frame on its left side",
         {0, 0, 1280, 1024},
         {0, 0, 1300, 1016},
         {24, 24, 1274, 992},
         {-18, 4}},
        {"a client area taller than the area",
         {0, 40, 1024, 728},
         {0, 0, 1024, 771},
         {3, 25, 1018, 743},
         {0, 15}},
    };
    // First case: with no frame, the position is (1024 - 1018) / 2 = 3 and (768 - 743) / 2 = 12.5,
    // taken as 12. In the third case the centred y is below 0, while the client area (24 below the
    // frame's top, 743 tall) fits only with y at most 1, so the frame goes to y 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::Form::framePosition(c.area, c.frame, c.client), c.at) << c.name;
    }
}

TEST_F(Information, ReadMinimisesAndOpensTheDocumentation) {
    InfoScreen* screen = openByClick(profile1024());
    clickWindowAt(screen, centreOf(screen->readDocsButton));
    // Read minimises the information screen itself and opens the readme from the program folder,
    // and the screen stays loaded.
    EXPECT_EQ(doubles.shell.minimized, QList<QWidget*>{screen});
    EXPECT_EQ(doubles.shell.openedFiles, QStringList{QStringLiteral("c:\\cvglim\\readme.txt")});
    EXPECT_TRUE(loaded(ScreenId::Information));
}

TEST_F(Information, MainMenuIconStartsTheOwnBuildAndEnds) {
    const std::pair<const LayoutProfile*, const char*> builds[] = {
        {&profile1024(), "c:\\cvglim\\stepview1.exe"},
        {&profile1280(), "c:\\cvglim\\stepview2.exe"},
    };
    for (const auto& [profile, target] : builds) {
        // The counters are cleared and screens is reset each round, so every build starts fresh
        // and is counted alone.
        doubles.launcher.started.clear();
        doubles.exit.ends = 0;
        InfoScreen* screen = openByClick(*profile);
        clickWindowAt(screen, centreOf(screen->mainMenuButton));
        // Each build starts its own program file, stepview1 for the 1024 profile and stepview2 for
        // the 1280 one, then ends once.
        EXPECT_EQ(doubles.launcher.started, QStringList{QString::fromLatin1(target)});
        EXPECT_EQ(doubles.exit.ends, 1);
        screens.reset();
    }
}

TEST_F(Information, TheIconPicturesLeaveTheClickToTheirLabels) {
    InfoScreen* screen = openByClick(profile1280());
    // childAt at the centre finds the control itself, so nothing laid over it takes the click.
    EXPECT_EQ(screen->childAt(centreOf(screen->mainMenuButton)), screen->mainMenuButton);
    EXPECT_EQ(screen->childAt(centreOf(screen->readDocsButton)), screen->readDocsButton);
}

TEST_F(Information, EscAfterAClickShowsTheSameMenu) {
    InfoScreen* screen = openByClick(profile1024());
    ui::Form* menuBefore = screens->existing(ScreenId::Menu);
    QTest::keyClick(screen, Qt::Key_Escape);
    settle();
    // The very same menu form returns, not a new one, and endOnUnload stays armed.
    EXPECT_EQ(screens->existing(ScreenId::Menu), menuBefore);
    EXPECT_TRUE(shown(ScreenId::Menu));
    EXPECT_EQ(screens->existing(ScreenId::Information), nullptr);
    EXPECT_TRUE(program->endOnUnload);
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_F(Information, EscAfterKeyGRunsTheStartUpAgain) {
    InfoScreen* screen = openByKey(profile1024());
    ASSERT_EQ(screens->existing(ScreenId::Menu), nullptr);
    // The new start-up reads the settings again: now they ask for the viewer.
    writeSettings(QStringLiteral("1"));
    QTest::keyClick(screen, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(shown(ScreenId::Viewer));
    EXPECT_EQ(screens->existing(ScreenId::Information), nullptr);
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_F(Information, OtherKeysDoNothing) {
    InfoScreen* screen = openByKey(profile1280());
    // G and Return are among these keys, and none of them leaves the screen or ends the program.
    for (const auto key : {Qt::Key_V, Qt::Key_G, Qt::Key_Q, Qt::Key_Return}) {
        QTest::keyClick(screen, key);
    }
    EXPECT_TRUE(shown(ScreenId::Information));
    EXPECT_EQ(screens->existing(ScreenId::Menu), nullptr);
    EXPECT_EQ(doubles.exit.ends, 0);
}

TEST_F(Information, ClosingTheWindowEnds) {
    openByKey(profile1024());
    // The key discarded the menu, so closing the only loaded screen ends the program once.
    info()->close();
    EXPECT_EQ(doubles.exit.ends, 1);
}

}  // namespace
}  // namespace stepview::testing
