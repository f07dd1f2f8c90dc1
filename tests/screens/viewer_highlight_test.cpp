// The entry highlighted in the lesson list is the lesson on show, whatever plays meanwhile:
// clicks on entries during a play (one inside another), in normal, repeat and advance mode;
// the keys and buttons then go on from the entry highlighted. A click on the entry already
// selected raises the selection event too.
#include <map>

#include "library_viewer_fixture.h"

namespace stepview::testing {
namespace {

class HighlightTest : public LibraryViewerFixture {
protected:
    // The row of the one entry highlighted; -1 for none, -2 for more than one.
    int highlighted() const {
        const QList<QListWidgetItem*> items = viewer->lessonList->selectedItems();
        if (items.size() > 1) return -2;
        return items.isEmpty() ? -1 : viewer->lessonList->row(items.first());
    }

    // "highlight 2, position 2, shows L-2": the three agree when all is right.
    QString state() const {
        return QStringLiteral("highlight %1, position %2, shows %3")
            .arg(highlighted())
            .arg(viewer->lessonList->listPosition())
            .arg(shownCode());
    }
    static QString agreeing(int row) {
        return QStringLiteral("highlight %1, position %1, shows L-%1").arg(row);
    }

    // A real click on an entry of the list.
    void clickEntry(int row) {
        QListWidget* list = viewer->lessonList;
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }

    void act(const QString& name) {
        if (name.startsWith("entry ")) {
            clickEntry(name.mid(6).toInt());
            return;
        }
        const std::map<QString, ui::Label*> buttons = {
            {"play", viewer->playButton},
            {"stop", viewer->stopButton},
            {"repeat on", viewer->repeatOnButton},
            {"repeat off", viewer->repeatOffButton},
            {"advance on", viewer->advanceOnButton},
            {"advance off", viewer->advanceOffButton},
        };
        clickWindowAt(viewer.get(), centreOf(buttons.at(name)));
    }
};

// The lesson each play of a run played, in order.
QStringList urlsPlayed(const QStringList& log) {
    QStringList codes;
    for (const QString& entry : log) {
        if (entry.startsWith("URL=c:")) codes << entry.section(u'\\', -1).chopped(4);
    }
    return codes;
}

// Each case opens the lessons L-0 ... L-5 with `start` selected, makes the clicks of
// `first`, and inside the wait of play n the clicks given for it. In every play the state is
// read before its clicks: the entry highlighted, the list position and the lesson on show
// must agree throughout, and at the end; Down then moves on from the entry highlighted.
TEST_P(HighlightTest, HighlightFollowsTheLessonOnShowThroughNestedPlays) {
    const struct {
        const char* name;
        int start;
        QStringList first;
        std::map<int, QStringList> during;
        QStringList played;
        int end;
    } cases[] = {
        // clang-format off
        {"a click after a play", 0, {"play", "entry 3"}, {},
         {"L-0", "L-3"}, 3},
        {"a click during a play", 0, {"play"}, {{1, {"entry 3"}}},
         {"L-0", "L-3"}, 3},
        {"a second click during that play", 1, {"play"}, {{1, {"entry 4"}}, {2, {"entry 2"}}},
         {"L-1", "L-4", "L-2"}, 2},
        {"clicks during a repeat", 0, {"repeat on"},
         {{2, {"entry 4"}}, {3, {"entry 1"}}, {5, {"repeat off"}}},
         {"L-0", "L-0", "L-4", "L-1", "L-1"}, 1},
        {"a click during auto-advance", 0, {"advance on"}, {{2, {"entry 4"}}},
         {"L-0", "L-1", "L-4", "L-5"}, 5},
        {"clicks during auto-advance, one inside the other", 0, {"advance on"},
         {{1, {"entry 3"}}, {2, {"entry 1"}}, {4, {"advance off"}}},
         {"L-0", "L-3", "L-1", "L-2"}, 2},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(lessonCodes(6));
        viewer->lessonList->setListPosition(c.start);
        scripted->clearLog();
        QStringList seen;
        QStringList expected;
        int plays = 0;
        scripted->setWhilePlaying([&](int) {
            seen << state();
            expected << agreeing(viewer->lessonList->listPosition());
            if (const auto at = c.during.find(++plays); at != c.during.end()) {
                for (const QString& name : at->second) act(name);
            }
        });
        for (const QString& name : c.first) act(name);
        scripted->setWhilePlaying({});

        EXPECT_EQ(urlsPlayed(scripted->log()), c.played) << scripted->log().join(' ').toStdString();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(state(), agreeing(c.end));
        act("stop");
        QTest::keyClick(viewer->lessonList, Qt::Key_Up);
        EXPECT_EQ(state(), agreeing(c.end - 1));
        QTest::keyClick(viewer->lessonList, Qt::Key_Down);
        EXPECT_EQ(state(), agreeing(c.end));
        EXPECT_TRUE(doubles.exit.failures.isEmpty());
    }
}

TEST_P(HighlightTest, NextAndEnterGoOnFromTheEntryClickedDuringAPlay) {
    open(lessonCodes(6));
    scripted->setWhilePlaying([&](int play) {
        if (play == 1) clickEntry(4);
        if (play == 2) clickEntry(2);
    });
    act("play");
    scripted->setWhilePlaying({});
    ASSERT_EQ(state(), agreeing(2));

    clickWindowAt(viewer.get(), centreOf(viewer->nextButton));
    EXPECT_EQ(state(), agreeing(3));
    QTest::keyClick(viewer->lessonList, Qt::Key_Return);
    EXPECT_EQ(state(), agreeing(3));
    EXPECT_EQ(shownDescription(), "About L-3");
}

// A click on the entry already selected raises the selection event again: the lesson is
// read and shown again, and after Play the continuation of playback plays it again.
TEST_P(HighlightTest, AClickOnTheSelectedEntryIsASelectionToo) {
    open(lessonCodes(3));
    viewer->lessonList->setListPosition(1);
    selectionEvents();

    // Nothing plays: the record is read again.
    writeIndexRecords(
        {{2, record({{store::Field::Code, "L-1"}, {store::Field::Description, "Changed"}})}});
    clickEntry(1);
    EXPECT_EQ(selectionEvents(), QList<int>({1}));
    EXPECT_EQ(shownDescription(), "Changed");
    EXPECT_TRUE(urlsPlayed(scripted->log()).isEmpty());

    // After Play, the lesson plays again.
    act("play");
    scripted->clearLog();
    clickEntry(1);
    EXPECT_EQ(urlsPlayed(scripted->log()), QStringList({"L-1"}));
    EXPECT_EQ(state(), agreeing(1));

    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builds, HighlightTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
