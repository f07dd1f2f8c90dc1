// The viewer window as it opens: controls, captions, at-start state, stacking, and which
// control a real mouse click reaches.
#include <QMap>

#include "assets/viewer_panel.h"
#include "ui/look.h"
#include "viewer_fixture.h"

namespace stepview::testing {
namespace {

using ViewerWindowTest = ViewerFixture;

// The checks before showViewer read the form as constructed, before any load has filled it. All
// five slot and flag fields are read through qint16 in one loop, so any of them left nonzero at
// construction fails here.
TEST_P(ViewerWindowTest, WindowHasBuildSizeCaptionAndEmptyState) {
    // As created, before its load fills it.
    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    for (qint16 value : {viewer->currentSlot, viewer->lastSelectedSlot, viewer->muteOn,
                         viewer->videoStarted, viewer->tableScanned}) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(viewer->currentRecord, store::LessonRecord());
    // The lesson table already has 1000 entries before any lesson is read, while the list widget
    // and both captions stay empty until a load fills them.
    EXPECT_EQ(viewer->lessonTable.size(), 1000u);
    EXPECT_EQ(viewer->lessonList->count(), 0);
    EXPECT_TRUE(viewer->codeCaption->caption().isEmpty());
    EXPECT_TRUE(viewer->descriptionCaption->caption().isEmpty());

    const LayoutProfile& profile = profileOf(GetParam());
    // Size and title are checked only after the form is shown, unlike the field checks above.
    showViewer();
    EXPECT_EQ(viewer->size(), ui::toPixels(profile.windowSize));
    // Equal minimum and maximum sizes keep the window at the build's fixed size, so it cannot be
    // resized.
    EXPECT_EQ(viewer->minimumSize(), viewer->maximumSize());
    // The title differs between builds only in the gap before the web address: one space for
    // Screen1024, two for Screen1280.
    const QString gap = GetParam() == Build::Screen1024 ? " " : "  ";
    EXPECT_EQ(viewer->windowTitle(), "Corvanta Dezod Glimmet v2.01" + gap + "www.corvanta.example");
}

// Captions are compared character for character, leading and inner spaces included, so the padding
// that lays them out in the label is part of what this test holds fixed.
TEST_P(ViewerWindowTest, CaptionsOfHeaderAndMessages) {
    EXPECT_EQ(viewer->listHeader->caption(), " Lessons Code               Short Description");
    EXPECT_EQ(viewer->indexFullNotice->caption(),
              "      Data base is full!!                 Please Delete some Lessons          "
              "Click Here to Continue.");
    EXPECT_EQ(viewer->homeLessonNotice->caption(), "Sorry this Page is not allowed to be deleted.");
    EXPECT_EQ(viewer->deleteYes->caption(), "YES");
    EXPECT_EQ(viewer->deleteNo->caption(), "NO");
    // Unlike its YES and NO buttons, the delete prompt has no caption of its own when the window
    // opens.
    EXPECT_TRUE(viewer->deletePrompt->caption().isEmpty());
    EXPECT_EQ(viewer->lessonList->toolTip(), "Click on Lesson Code to load the Lesson.");
    EXPECT_EQ(viewer->continueButton->toolTip(), "Continue playing video lesson");
    EXPECT_EQ(viewer->lessonList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_P(ViewerWindowTest, LoadingStopsDisablesAndHidesPlayer) {
    // Clearing the log first leaves in it only the calls made by showForm. mid(0, 4) then holds
    // the first four calls to this exact order and ignores any later ones.
    scripted->clearLog();
    viewer->showForm();
    // The load begins so; the first lesson's selection stops and hides the player again.
    EXPECT_EQ(scripted->log().mid(0, 4), QStringList({"stop", "enabled=0", "visible=0", "stop"}));
    // The end state is checked as well as the log: whatever follows the first four calls, the
    // player must end disabled and hidden.
    EXPECT_FALSE(scripted->enabled());
    EXPECT_FALSE(scripted->isVisible());
}

TEST_P(ViewerWindowTest, AtStartVisibility) {
    showViewer();
    ViewerScreen& v = *viewer;
    const QList<QWidget*> shown = {
        v.smallPicture,    v.codeCaption,    v.descriptionCaption, v.listHeader,
        v.lessonList,      v.lessonPicture,  v.mainMenuPicture,    v.mainMenuButton,
        v.previousPicture, v.previousButton, v.nextPicture,        v.nextButton,
        v.playPicture,     v.playButton,     v.pausePicture,       v.pauseButton,
        v.stopPicture,     v.stopButton,     v.soundOffPicture,    v.muteButton,
        v.repeatPicture,   v.advancePicture, v.advanceOnButton,    v.sortPicture,
        v.sortButton,      v.deletePicture,  v.deleteButton,       v.repeatOnButton,
    };
    const QList<QWidget*> hidden = {
        v.splash,
        v.indexFullNotice,
        v.homeLessonNotice,
        v.deletePrompt,
        v.deleteYes,
        v.deleteNo,
        v.continuePicture,
        v.continueButton,
        v.soundOnPicture,
        v.unmuteButton,
        v.repeatExitPicture,
        v.repeatOffButton,
        v.advanceExitPicture,
        v.advanceOffButton,
        v.player->widget(),
    };
    // isVisible needs the widget and all its ancestors shown, hence showViewer. isHidden reads
    // only the widget's own hidden flag, so each control in the second list must have been hidden
    // itself. The number in each message is the widget's index in its list.
    for (int i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i]->isVisible()) << "shown #" << i;
    for (int i = 0; i < hidden.size(); ++i) EXPECT_TRUE(hidden[i]->isHidden()) << "hidden #" << i;
}

// The grey panels the background draws behind the large picture area and the right column
// lie inside the window, around their controls.
TEST_P(ViewerWindowTest, PanelsBehindThePictureAreaAndTheRightColumnFitTheWindow) {
    const ViewerLayout& layout = profileOf(GetParam()).viewer;
    const QRect picture = ui::toPixels(layout.lessonPicture);
    const QRect column = ui::toPixels(layout.rightColumn());
    // The window is a QRectF at the origin so that a panel with fractional edges is compared
    // without rounding.
    const QRectF window(QPointF(), QSizeF(viewer->size()));
    for (const QRect& around : {picture, column}) {
        // The same call is made once for the picture area and once for the right column. Each
        // panel must fit inside the window and must enclose the rectangle it is drawn around.
        const QRectF panel = assets::viewerPanel(viewer->size(), around, picture, column);
        EXPECT_TRUE(window.contains(panel)) << panel.right() << " of " << window.right();
        EXPECT_TRUE(panel.contains(QRectF(around)));
    }
}

TEST_P(ViewerWindowTest, ControlsLieInsideWindowAndIconRowBelowPictureArea) {
    const ViewerLayout& layout = profileOf(GetParam()).viewer;
    const QRect client = viewer->rect();
    // children() lists only direct children, and qobject_cast skips any that are not widgets. The
    // class name in the message identifies the widget that spills out of the client area.
    for (QObject* child : viewer->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            EXPECT_TRUE(client.contains(widget->geometry())) << widget->metaObject()->className();
        }
    }
    const QRect pictureArea = viewer->lessonPicture->geometry();
    EXPECT_EQ(viewer->player->widget()->geometry(), ui::toPixels(layout.player));
    for (QWidget* message :
         std::initializer_list<QWidget*>{viewer->splash, viewer->indexFullNotice,
                                         viewer->homeLessonNotice, viewer->deletePrompt}) {
        EXPECT_TRUE(pictureArea.contains(message->geometry()));
    }
    // The YES and NO buttons must lie within the prompt's rectangle, so the prompt frames both.
    EXPECT_TRUE(viewer->deletePrompt->geometry().contains(viewer->deleteYes->geometry()));
    EXPECT_TRUE(viewer->deletePrompt->geometry().contains(viewer->deleteNo->geometry()));

    QRect previous;
    for (int i = 0; i < kIconSlotCount; ++i) {
        const IconSlotControls slot = viewer->iconSlot(static_cast<IconSlot>(i));
        SCOPED_TRACE(i);
        // With a 59 by 59 picture and a 57 by 57 click area at the same top-left, the click area
        // covers all but the last two pixel columns and rows of the picture.
        EXPECT_EQ(slot.picture->size(), QSize(59, 59));
        EXPECT_EQ(slot.clickArea->size(), QSize(57, 57));
        EXPECT_EQ(slot.clickArea->pos(), slot.picture->pos());
        // Only two-state slots have a second picture and click area; for one-state slots these are
        // null, hence the check. A second state must sit exactly where the first does, so that
        // swapping them moves nothing.
        if (slot.secondPicture) {
            EXPECT_EQ(slot.secondPicture->geometry(), slot.picture->geometry());
            EXPECT_EQ(slot.secondClickArea->geometry(), slot.clickArea->geometry());
        }
        // bottom() is the last pixel row inside a rectangle, so a strictly greater y means the
        // icon row begins below both the picture area and the player, with no shared row.
        EXPECT_GT(slot.picture->y(), pictureArea.bottom());
        EXPECT_GT(slot.picture->y(), viewer->player->widget()->geometry().bottom());
        // Slots must run left to right in enum order without overlap. previous is set only after
        // the check, so slot 0 has no left neighbour to compare with.
        if (i > 0) {
            EXPECT_GT(slot.picture->x(), previous.right());
        }
        previous = slot.picture->geometry();
    }
}

TEST_P(ViewerWindowTest, StackingOfLargePictureArea) {
    ViewerScreen& v = *viewer;
    // Front first.
    const QList<QWidget*> order = {v.splash,   v.indexFullNotice, v.homeLessonNotice,
                                   v.deleteNo, v.deletePrompt,    v.lessonPicture};
    // Each adjacent pair of the list is checked, front to back. deleteYes is not in the chain: the
    // two checks below place it between homeLessonNotice and deletePrompt, and leave its order
    // against deleteNo open.
    for (int i = 0; i + 1 < order.size(); ++i) EXPECT_TRUE(inFront(order[i], order[i + 1])) << i;
    EXPECT_TRUE(inFront(v.deleteYes, v.deletePrompt));
    EXPECT_TRUE(inFront(v.homeLessonNotice, v.deleteYes));
    // The player lies in front of every picture and label of the window.
    QWidget* video = v.player->widget();
    // Every direct child widget other than the player's own widget must lie behind it.
    for (QObject* child : v.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != video) {
            EXPECT_TRUE(inFront(video, widget));
        }
    }
}

TEST_P(ViewerWindowTest, StackingWithinIconSlots) {
    ViewerScreen& v = *viewer;
    struct Pair {
        QWidget* front;
        QWidget* back;
    };
    // In each pair the first control is expected in front of the second. For auto-advance the
    // picture pair does not follow its button pair: advanceOffButton is in front of
    // advanceOnButton, but advancePicture is in front of advanceExitPicture.
    const Pair pairs[] = {
        {v.continueButton, v.pauseButton},       {v.continuePicture, v.pausePicture},
        {v.unmuteButton, v.muteButton},          {v.soundOnPicture, v.soundOffPicture},
        {v.repeatOffButton, v.repeatOnButton},   {v.repeatExitPicture, v.repeatPicture},
        {v.advanceOffButton, v.advanceOnButton}, {v.advancePicture, v.advanceExitPicture},
    };
    for (const Pair& p : pairs) EXPECT_TRUE(inFront(p.front, p.back));
}

// Real clicks at the centre of each icon slot, through the window's native handle, reach the
// front visible click area; pictures never take them.
TEST_P(ViewerWindowTest, ClickReachesFrontVisibleClickArea) {
    showViewer();
    ViewerScreen& v = *viewer;
    QStringList clicks;
    QMap<ui::Label*, QString> names;
    // watch records each label's name for the expected lists and trace messages. Removing every
    // connection from the label's clicked signal to the viewer keeps the slot states this loop
    // sets from being changed by the viewer's own handlers.
    auto watch = [&](ui::Label* label, const char* name) {
        names[label] = name;
        // Only where the click lands counts here, not what the viewer then does.
        QObject::disconnect(label, &ui::Label::clicked, &v, nullptr);
        QObject::connect(label, &ui::Label::clicked, [&clicks, name] { clicks << name; });
    };
    watch(v.pauseButton, "pause");
    watch(v.continueButton, "continueButton");
    watch(v.muteButton, "muteButton");
    watch(v.unmuteButton, "unmuteButton");
    watch(v.repeatOnButton, "repeatOnButton");
    watch(v.repeatOffButton, "repeatOffButton");
    watch(v.advanceOnButton, "advanceOnButton");
    watch(v.advanceOffButton, "advanceOffButton");

    struct Visibility {
        bool first;
        bool second;
    };
    // All four visibility pairs of the two click areas are tried in each two-state slot.
    const Visibility combos[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (IconSlot slotId :
         {IconSlot::Pause, IconSlot::Mute, IconSlot::AutoRepeat, IconSlot::AutoAdvance}) {
        const IconSlotControls slot = v.iconSlot(slotId);
        for (const Visibility& combo : combos) {
            SCOPED_TRACE(::testing::Message() << names[slot.clickArea].toStdString() << " first "
                                              << combo.first << " second " << combo.second);
            // Every control is set on each pass, so no state carries over from the previous
            // combination.
            slot.clickArea->setVisible(combo.first);
            slot.secondClickArea->setVisible(combo.second);
            // Both pictures shown: neither may catch the click.
            slot.picture->setVisible(true);
            slot.secondPicture->setVisible(true);
            clicks.clear();

            // The click lands at the centre of the first click area. The second click area shares
            // its geometry, so one point tests both.
            clickWindowAt(&v, slot.clickArea->geometry().center());

            QStringList expected;
            // With both click areas visible, only the second must get the click, so it has to lie
            // in front. With both hidden, the expected list is empty, even though both pictures
            // are shown at that point. For example, {true, true} expects just the second name, and
            // {false, false} expects none.
            if (combo.second) {
                expected << names[slot.secondClickArea];
            } else if (combo.first) {
                expected << names[slot.clickArea];
            }
            EXPECT_EQ(clicks, expected);
        }
    }
}

TEST_P(ViewerWindowTest, ClickOnOneStateSlotsReachesItsClickArea) {
    showViewer();
    ViewerScreen& v = *viewer;
    for (IconSlot slotId : {IconSlot::Previous, IconSlot::Next, IconSlot::Play, IconSlot::Stop,
                            IconSlot::Sort, IconSlot::Delete}) {
        SCOPED_TRACE(static_cast<int>(slotId));
        const IconSlotControls slot = v.iconSlot(slotId);
        int clicked = 0;
        // The viewer's own connections stay in place here, so each click also runs its real
        // action; only the count is checked.
        const auto connection =
            QObject::connect(slot.clickArea, &ui::Label::clicked, [&clicked] { ++clicked; });
        clickWindowAt(&v, slot.clickArea->geometry().center());
        EXPECT_EQ(clicked, 1);
        // clicked is local to the loop body. Without the disconnect, a later click on this label
        // would reach a lambda that refers to a variable that no longer exists.
        QObject::disconnect(connection);
    }
}

// Every test in this file runs once for each build, named through buildName.
INSTANTIATE_TEST_SUITE_P(Builds, ViewerWindowTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
