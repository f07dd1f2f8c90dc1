// The viewer window as it opens: controls, captions, at-start state, stacking, and which
// control a real mouse click reaches.
#include <QMap>

#include "ui/look.h"
#include "viewer_fixture.h"

namespace stepview::testing {
namespace {

using ViewerWindowTest = ViewerFixture;

TEST_P(ViewerWindowTest, WindowHasBuildSizeCaptionAndEmptyState) {
    const LayoutProfile& profile = profileOf(GetParam());
    showViewer();
    EXPECT_EQ(viewer->size(), ui::toPixels(profile.windowSize));
    EXPECT_EQ(viewer->minimumSize(), viewer->maximumSize());
    const QString gap = GetParam() == Build::Screen1024 ? " " : "  ";
    EXPECT_EQ(viewer->windowTitle(), "Corvanta Dezod Glimmet v2.01" + gap + "www.corvanta.example");

    for (qint16 value : {viewer->CurrentSlot, viewer->LastSelectedSlot, viewer->PlayMode,
                         viewer->MuteOn, viewer->VideoStarted, viewer->TableScanned}) {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(viewer->CurrentRecord, store::LessonRecord());
    EXPECT_EQ(viewer->LessonTable.size(), 1000u);
    EXPECT_EQ(viewer->List1->count(), 0);
    EXPECT_TRUE(viewer->Label1->caption().isEmpty());
    EXPECT_TRUE(viewer->Label3->caption().isEmpty());
}

TEST_P(ViewerWindowTest, CaptionsOfHeaderAndMessages) {
    EXPECT_EQ(viewer->Label11->caption(), " Lessons Code               Short Description");
    EXPECT_EQ(viewer->datafull->caption(),
              "      Data base is full!!                 Please Delete some Lessons          "
              "Click Here to Continue.");
    EXPECT_EQ(viewer->WordNo->caption(), "Sorry this Page is not allowed to be deleted.");
    EXPECT_EQ(viewer->Wordelyes->caption(), "YES");
    EXPECT_EQ(viewer->Wordelno->caption(), "NO");
    EXPECT_TRUE(viewer->Wordel->caption().isEmpty());
    EXPECT_EQ(viewer->List1->toolTip(), "Click on Lesson Code to load the Lesson.");
    EXPECT_EQ(viewer->Pauseoff->toolTip(), "Continue playing video lesson");
    EXPECT_EQ(viewer->List1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_P(ViewerWindowTest, LoadingStopsDisablesAndHidesPlayer) {
    scripted->clearLog();
    viewer->showForm();
    EXPECT_EQ(scripted->log(), QStringList({"stop", "enabled=0", "visible=0", "stop"}));
    EXPECT_FALSE(scripted->enabled());
    EXPECT_FALSE(scripted->isVisible());
}

TEST_P(ViewerWindowTest, AtStartVisibility) {
    showViewer();
    FrmSpell& v = *viewer;
    const QList<QWidget*> shown = {
        v.Image2,         v.Label1,       v.Label3,      v.Label11,        v.List1,
        v.Image1,         v.Image4,       v.Label4,      v.Label5image,    v.Label5,
        v.Label6image,    v.Label6,       v.Label2image, v.Label2,         v.Pauseimage,
        v.pause,          v.Stopimage,    v.stop,        v.VideomuteImage, v.Videomute,
        v.Videoautoimage, v.Arepeatimage, v.Videoauto,   v.Label8image,    v.Label8,
        v.Label7image,    v.Label7,
    };
    const QList<QWidget*> hidden = {
        v.Image3,
        v.datafull,
        v.WordNo,
        v.Wordel,
        v.Wordelyes,
        v.Wordelno,
        v.Pauseoffimage,
        v.Pauseoff,
        v.videomuteoffimage,
        v.videomuteoff,
        v.Arepeat,
        v.Arepeatoffimage,
        v.Arepeatoff,
        v.videoautoffimage,
        v.Videoautoff,
        v.WindowsMediaPlayer1->widget(),
    };
    for (int i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i]->isVisible()) << "shown #" << i;
    for (int i = 0; i < hidden.size(); ++i) EXPECT_TRUE(hidden[i]->isHidden()) << "hidden #" << i;
}

TEST_P(ViewerWindowTest, ControlsLieInsideWindowAndIconRowBelowPictureArea) {
    const ViewerLayout& layout = profileOf(GetParam()).viewer;
    const QRect client = viewer->rect();
    for (QObject* child : viewer->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            EXPECT_TRUE(client.contains(widget->geometry())) << widget->metaObject()->className();
        }
    }
    const QRect pictureArea = viewer->Image1->geometry();
    EXPECT_EQ(viewer->WindowsMediaPlayer1->widget()->geometry(),
              ui::toPixels(layout.WindowsMediaPlayer1));
    for (QWidget* message : std::initializer_list<QWidget*>{viewer->Image3, viewer->datafull,
                                                            viewer->WordNo, viewer->Wordel}) {
        EXPECT_TRUE(pictureArea.contains(message->geometry()));
    }
    EXPECT_TRUE(viewer->Wordel->geometry().contains(viewer->Wordelyes->geometry()));
    EXPECT_TRUE(viewer->Wordel->geometry().contains(viewer->Wordelno->geometry()));

    QRect previous;
    for (int i = 0; i < kIconSlotCount; ++i) {
        const IconSlotControls slot = viewer->iconSlot(static_cast<IconSlot>(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(slot.picture->size(), QSize(59, 59));
        EXPECT_EQ(slot.clickArea->size(), QSize(57, 57));
        EXPECT_EQ(slot.clickArea->pos(), slot.picture->pos());
        if (slot.secondPicture) {
            EXPECT_EQ(slot.secondPicture->geometry(), slot.picture->geometry());
            EXPECT_EQ(slot.secondClickArea->geometry(), slot.clickArea->geometry());
        }
        EXPECT_GT(slot.picture->y(), pictureArea.bottom());
        EXPECT_GT(slot.picture->y(), viewer->WindowsMediaPlayer1->widget()->geometry().bottom());
        if (i > 0) {
            EXPECT_GT(slot.picture->x(), previous.right());
        }
        previous = slot.picture->geometry();
    }
}

TEST_P(ViewerWindowTest, StackingOfLargePictureArea) {
    FrmSpell& v = *viewer;
    // Front first.
    const QList<QWidget*> order = {v.Image3, v.datafull, v.WordNo, v.Wordelno, v.Wordel, v.Image1};
    for (int i = 0; i + 1 < order.size(); ++i) EXPECT_TRUE(inFront(order[i], order[i + 1])) << i;
    EXPECT_TRUE(inFront(v.Wordelyes, v.Wordel));
    EXPECT_TRUE(inFront(v.WordNo, v.Wordelyes));
    // The player lies in front of every picture and label of the window.
    QWidget* video = v.WindowsMediaPlayer1->widget();
    for (QObject* child : v.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != video) {
            EXPECT_TRUE(inFront(video, widget));
        }
    }
}

TEST_P(ViewerWindowTest, StackingWithinIconSlots) {
    FrmSpell& v = *viewer;
    struct Pair {
        QWidget* front;
        QWidget* back;
    };
    const Pair pairs[] = {
        {v.Pauseoff, v.pause},         {v.Pauseoffimage, v.Pauseimage},
        {v.videomuteoff, v.Videomute}, {v.videomuteoffimage, v.VideomuteImage},
        {v.Arepeatoff, v.Arepeat},     {v.Arepeatoffimage, v.Videoautoimage},
        {v.Videoautoff, v.Videoauto},  {v.Arepeatimage, v.videoautoffimage},
    };
    for (const Pair& p : pairs) EXPECT_TRUE(inFront(p.front, p.back));
}

// Real clicks at the centre of each icon slot, through the window's native handle, reach the
// front visible click area; pictures never take them.
TEST_P(ViewerWindowTest, ClickReachesFrontVisibleClickArea) {
    showViewer();
    FrmSpell& v = *viewer;
    QStringList clicks;
    QMap<ui::Label*, QString> names;
    auto watch = [&](ui::Label* label, const char* name) {
        names[label] = name;
        QObject::connect(label, &ui::Label::clicked, [&clicks, name] { clicks << name; });
    };
    watch(v.pause, "pause");
    watch(v.Pauseoff, "Pauseoff");
    watch(v.Videomute, "Videomute");
    watch(v.videomuteoff, "videomuteoff");
    watch(v.Arepeat, "Arepeat");
    watch(v.Arepeatoff, "Arepeatoff");
    watch(v.Videoauto, "Videoauto");
    watch(v.Videoautoff, "Videoautoff");

    struct Visibility {
        bool first;
        bool second;
    };
    const Visibility combos[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (IconSlot slotId :
         {IconSlot::Pause, IconSlot::Mute, IconSlot::AutoRepeat, IconSlot::AutoAdvance}) {
        const IconSlotControls slot = v.iconSlot(slotId);
        for (const Visibility& combo : combos) {
            SCOPED_TRACE(::testing::Message() << names[slot.clickArea].toStdString() << " first "
                                              << combo.first << " second " << combo.second);
            slot.clickArea->setVisible(combo.first);
            slot.secondClickArea->setVisible(combo.second);
            // Both pictures shown: neither may catch the click.
            slot.picture->setVisible(true);
            slot.secondPicture->setVisible(true);
            clicks.clear();

            clickWindowAt(&v, slot.clickArea->geometry().center());

            QStringList expected;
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
    FrmSpell& v = *viewer;
    for (IconSlot slotId : {IconSlot::Previous, IconSlot::Next, IconSlot::Play, IconSlot::Stop,
                            IconSlot::Sort, IconSlot::Delete}) {
        SCOPED_TRACE(static_cast<int>(slotId));
        const IconSlotControls slot = v.iconSlot(slotId);
        int clicked = 0;
        const auto connection =
            QObject::connect(slot.clickArea, &ui::Label::clicked, [&clicked] { ++clicked; });
        clickWindowAt(&v, slot.clickArea->geometry().center());
        EXPECT_EQ(clicked, 1);
        QObject::disconnect(connection);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerWindowTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
