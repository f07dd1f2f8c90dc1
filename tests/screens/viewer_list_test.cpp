// The lesson list and the selection of lessons: the list's entries, its starting position,
// the selection event, Enter, Previous and Next, the full index, and libraries with no
// lesson, missing pictures or unsafe codes.

#include <sys/stat.h>

#include <QHelpEvent>
#include <QToolTip>

#include "library_viewer_fixture.h"
#include "store/lesson_table.h"

namespace stepview::testing {
namespace {

using store::Field;
using ViewerListTest = LibraryViewerFixture;

// Each entry pads the code to 12 characters and the description part to 82: "A-0" gets 9 blanks
// and two tabs, while "B-12m" (5+7) and "C-123456" (8+4) get one tab; "- About A-0" is 11
// characters plus 71 blanks, and "- About B-12m" is 13 plus 69.
TEST_P(ViewerListTest, EntriesFollowTheIndexInSlotOrder) {
    open({"A-0", "B-12m", "1", "C-123456"});
    // Four codes give three entries: the table holds "1" in slots 3 and 5, but the list shows no
    // entry for it.
    ASSERT_EQ(viewer->lessonList->count(), 3);
    EXPECT_EQ(viewer->lessonList->item(0)->text(),
              "A-0" + QString(9, u' ') + "\t\t- About A-0" + QString(71, u' '));
    EXPECT_EQ(viewer->lessonList->item(1)->text(),
              "B-12m" + QString(7, u' ') + "\t- About B-12m" + QString(69, u' '));
    EXPECT_TRUE(viewer->lessonList->item(2)->text().startsWith("C-123456    \t- About C-123456"));
    EXPECT_EQ(viewer->lessonTable[3].trimmedCode, "1");
    EXPECT_EQ(viewer->lessonTable[4].trimmedCode, "C-123456");
    EXPECT_EQ(viewer->lessonTable[4].codeLength, 8);
    EXPECT_EQ(viewer->lessonTable[5].trimmedCode, "1");
}

// Record one's valueB picks the starting entry out of ten: 1 to 9 end on that entry, 10 and "1E1"
// on entry 9, and 0, 11, -5, "x" and the empty value on entry 0.
TEST_P(ViewerListTest, StartingPositionFromValueBOfRecordOne) {
    // Each case lists the selection events in order; the last one is where the list ends. "2.5"
    // ends on 2 and "3.5" on 4, so halves go to the even neighbour.
    const struct {
        const char* valueB;
        QList<int> events;
    } cases[] = {
        {"", {0}},       {"0", {0}},      {"3", {2, 3}}, {"10", {9}}, {"11", {0}},   {"-5", {0}},
        {"2.5", {1, 2}}, {"3.5", {3, 4}}, {"1E1", {9}},  {"x", {0}},  {"9", {8, 9}}, {"1", {0, 1}},
    };
    for (const auto& c : cases) {
        // Each case opens a fresh viewer, so the events of one case never mix with the next.
        open(lessonCodes(10), QString::fromLatin1(c.valueB));
        EXPECT_EQ(selectionEvents(), c.events) << "ValueB \"" << c.valueB << '"';
        const int selected = c.events.last();
        EXPECT_EQ(viewer->lessonList->listPosition(), selected);
        // Slots count from 1 while list positions count from 0, so entry 3 is slot 4.
        EXPECT_EQ(viewer->currentSlot, selected + 1);
        EXPECT_EQ(viewer->lastSelectedSlot, selected + 1);
        EXPECT_EQ(shownCode(), QStringLiteral("L-%1").arg(selected));
        EXPECT_EQ(shownDescription(), QStringLiteral("About L-%1").arg(selected));
        // One open scans the lesson table exactly once.
        EXPECT_EQ(viewer->tableScanned, 1);
    }
}

// A valueB that can't be used as an offset leaves the offset of the last load in place.
TEST_P(ViewerListTest, OffsetThatDoesNotFitKeepsThePreviousOne) {
    open(lessonCodes(10), "3");
    viewer->tableScanned = 1;
    writeLessons(lessonCodes(10), "99999");  // the 4-byte field holds "9999"
    writeLessons(lessonCodes(10), "1E99");
    spy->clear();
    // Only "1E99" is on disk at this load; it is too large, so listOffset stays 3 and the
    // selection again runs 2 then 3, as it did at the open.
    viewer->loadLessons();
    EXPECT_EQ(viewer->listOffset, 3);
    EXPECT_EQ(selectionEvents(), QList<int>({2, 3}));
}

// Previous on the first entry moves through 1 and back to 0, and Next on the last entry emits
// nothing. With a single entry, Previous leaves the list at -1.
TEST_P(ViewerListTest, PreviousAndNextAtTheEndsOfTheList) {
    enum Button { Previous, Next };
    const struct {
        const char* name;
        int entries;
        int start;
        Button button;
        QList<int> events;
        int end;
    } cases[] = {
        {"previous in the middle", 5, 2, Previous, {1}, 1},
        {"next in the middle", 5, 2, Next, {3}, 3},
        {"previous on the first", 5, 0, Previous, {1, 0}, 0},
        {"next on the first", 5, 0, Next, {1}, 1},
        {"previous on the last", 5, 4, Previous, {3}, 3},
        {"next on the last", 5, 4, Next, {}, 4},
        {"previous with none selected", 5, -1, Previous, {1, 0}, 0},
        {"next with none selected", 5, -1, Next, {0}, 0},
        {"previous on the only one", 1, 0, Previous, {-1}, -1},
        {"next on the only one", 1, 0, Next, {}, 0},
    };
    // Each case first sets videoStarted to 1, so every button is shown to clear it, hide the
    // player and show the picture, even where the position doesn't move.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(lessonCodes(c.entries));
        viewer->lessonList->setListPosition(c.start);
        viewer->videoStarted = 1;
        spy->clear();
        clickWindowAt(viewer.get(),
                      centreOf(c.button == Previous ? viewer->previousButton : viewer->nextButton));
        EXPECT_EQ(selectionEvents(), c.events);
        EXPECT_EQ(viewer->lessonList->listPosition(), c.end);
        EXPECT_EQ(viewer->videoStarted, 0);
        EXPECT_FALSE(scripted->isVisible());
        EXPECT_TRUE(viewer->lessonPicture->isVisible());
        // The lesson on show: the one selected, or the only one.
        EXPECT_EQ(shownCode(), QStringLiteral("L-%1").arg(qMax(c.end, 0)));
    }
}

// Next in Advance mode leaves advancePicture hidden, while Previous in Repeat mode shows it.
// Neither button changes playMode.
TEST_P(ViewerListTest, NextInAdvanceModeKeepsTheRotateAllPictureHidden) {
    open(lessonCodes(3));
    viewer->playMode = PlayMode::Advance;
    clickWindowAt(viewer.get(), centreOf(viewer->nextButton));
    EXPECT_TRUE(viewer->advancePicture->isHidden());
    EXPECT_EQ(viewer->playMode, PlayMode::Advance);
    viewer->playMode = PlayMode::Repeat;
    clickWindowAt(viewer.get(), centreOf(viewer->previousButton));
    EXPECT_TRUE(viewer->advancePicture->isVisible());
    EXPECT_EQ(viewer->playMode, PlayMode::Repeat);
}

TEST_P(ViewerListTest, ClicksAndArrowKeysSelect) {
    open(lessonCodes(4));
    EXPECT_TRUE(viewer->lessonList->hasFocus());
    // The result is dropped so that the check below sees only the two key presses, not the events
    // from opening.
    selectionEvents();
    QTest::keyClick(viewer->lessonList, Qt::Key_Down);
    QTest::keyClick(viewer->lessonList, Qt::Key_Down);
    EXPECT_EQ(selectionEvents(), QList<int>({1, 2}));
    EXPECT_EQ(shownCode(), "L-2");
    QListWidget* list = viewer->lessonList;
    const QRect entry = list->visualItemRect(list->item(0));
    // A click on the first row selects it just as the arrow keys do, and sets lastSelectedSlot to
    // its slot, 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
    EXPECT_EQ(selectionEvents(), QList<int>({0}));
    EXPECT_EQ(shownCode(), "L-0");
    EXPECT_EQ(viewer->lastSelectedSlot, 1);
}

// Every widget starts in the state a selection has to undo. The first call the player gets after
// the selection is "stop".
TEST_P(ViewerListTest, SelectionStopsAndHidesThePlayerAndClosesMessages) {
    open(lessonCodes(3));
    scripted->setVisible(true);
    viewer->sortButton->setVisible(false);
    viewer->splash->setVisible(true);
    viewer->homeLessonNotice->setVisible(true);
    viewer->deletePrompt->setVisible(true);
    scripted->clearLog();
    viewer->lessonList->setListPosition(2);
    EXPECT_EQ(scripted->log().first(), "stop");
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_TRUE(viewer->sortButton->isVisible());
    EXPECT_TRUE(viewer->splash->isHidden());
    EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
    EXPECT_TRUE(viewer->deletePrompt->isHidden());
}

TEST_P(ViewerListTest, EnterShowsTheSelectedLessonAgainAndLeavesPlaybackAlone) {
    open(lessonCodes(3));
    viewer->lessonList->setListPosition(1);
    // The record changes on disk; Enter reads it again.
    writeIndexRecords({{2, record({{Field::Code, "L-1"}, {Field::Description, "Changed"}})}});
    scripted->setVisible(true);
    scripted->clearLog();
    // 7 is a marker: Enter re-reads the current record but keeps lastSelectedSlot, sends no call
    // to the player and emits no selection event.
    viewer->lastSelectedSlot = 7;
    viewer->homeLessonNotice->setVisible(true);
    selectionEvents();
    QTest::keyClick(viewer->lessonList, Qt::Key_Return);
    EXPECT_EQ(shownDescription(), "Changed");
    EXPECT_EQ(viewer->currentSlot, 2);
    EXPECT_EQ(viewer->lastSelectedSlot, 7);
    EXPECT_TRUE(scripted->log().isEmpty());
    EXPECT_TRUE(scripted->isVisible());
    EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
    EXPECT_TRUE(selectionEvents().isEmpty());
}

// 998 lessons leave the notice hidden and 999 show it. All 999 are still listed, and the first one
// is on show.
TEST_P(ViewerListTest, FullIndexShowsTheNotice) {
    open(lessonCodes(998));
    EXPECT_TRUE(viewer->indexFullNotice->isHidden());
    open(lessonCodes(999));
    EXPECT_TRUE(viewer->indexFullNotice->isVisible());
    EXPECT_EQ(viewer->lessonList->count(), 999);
    EXPECT_EQ(shownCode(), "L-0");
}

TEST_P(ViewerListTest, PicturesFollowTheLessonAndAMissingOneLeavesThemEmpty) {
    writePicture(drive, "L-0", Qt::red);
    writePicture(drive, "L-2", Qt::blue);
    open(lessonCodes(3));
    // The check uses the red value 254, read from the stored picture.
    EXPECT_EQ(viewer->lessonPicture->picture().toImage().pixelColor(5, 5).red(), 254);
    EXPECT_FALSE(viewer->smallPicture->picture().isNull());
    // A lesson with no picture file empties both the large and the small picture; it doesn't keep
    // the previous lesson's picture.
    viewer->lessonList->setListPosition(1);  // L-1 has no picture
    EXPECT_EQ(shownCode(), "L-1");
    EXPECT_TRUE(viewer->lessonPicture->picture().isNull());
    EXPECT_TRUE(viewer->smallPicture->picture().isNull());
    viewer->lessonList->setListPosition(2);
    EXPECT_GT(viewer->smallPicture->picture().toImage().pixelColor(5, 5).blue(), 200);

    // The first lesson without a picture: empty pictures at once.
    QFile::remove(drive.filePath("cvglim/av/L-0.jpg"));
    open(lessonCodes(3));
    EXPECT_TRUE(viewer->lessonPicture->picture().isNull());
    EXPECT_EQ(shownCode(), "L-0");
}

TEST_P(ViewerListTest, APictureFileReplacedWhileShownIsReadAgain) {
    writePicture(drive, "L-0", Qt::red);
    open(lessonCodes(2));
    EXPECT_EQ(viewer->lessonPicture->picture().toImage().pixelColor(5, 5).red(), 254);

    // Enter shows the same lesson again: its file is read again only once it has changed.
    QTest::keyClick(viewer->lessonList, Qt::Key_Return);
    EXPECT_EQ(viewer->lessonPicture->picture().toImage().pixelColor(5, 5).red(), 254);
    // The file's content changes under the same name, so the next Enter must read it again instead
    // of reusing the red picture.
    writePicture(drive, "L-0", Qt::green);
    QTest::keyClick(viewer->lessonList, Qt::Key_Return);
    EXPECT_GT(viewer->lessonPicture->picture().toImage().pixelColor(5, 5).green(), 200);
    EXPECT_GT(viewer->smallPicture->picture().toImage().pixelColor(5, 5).green(), 200);
}

TEST_P(ViewerListTest, UnsafeCodeShowsButLoadsNoFile) {
    // The code "../x/y" resolves from cvglim/av into cvglim/x, so a real picture file exists
    // there. It still must not be loaded.
    ASSERT_TRUE(QDir(drive.path()).mkpath("cvglim/x"));
    writePicture(drive, "../x/y", Qt::green);
    open({"A-0", "../x/y"});
    viewer->lessonList->setListPosition(1);
    EXPECT_EQ(shownCode(), "../x/y");
    // The code is still listed and captioned exactly as stored.
    EXPECT_TRUE(viewer->lessonList->item(1)->text().startsWith("../x/y"));
    EXPECT_TRUE(viewer->lessonPicture->picture().isNull());
}

TEST_P(ViewerListTest, IndexWithNoLessonOpensEmptyAndButtonsDoNoHarm) {
    writeLessons({});
    // The index bytes are saved so the checks below can show that no button or key wrote to the
    // index.
    const QByteArray before = indexBytes();
    viewer.reset();
    makeViewer();
    showViewer();
    EXPECT_EQ(viewer->lessonList->count(), 0);
    EXPECT_TRUE(shownCode().isEmpty());
    EXPECT_TRUE(shownDescription().isEmpty());
    EXPECT_TRUE(viewer->lessonPicture->picture().isNull());
    // Every button is clicked with nothing to act on; none may show a lesson or end the program.
    for (QWidget* button : {viewer->previousButton, viewer->nextButton, viewer->playButton,
                            viewer->stopButton, viewer->sortButton, viewer->deleteButton}) {
        clickWindowAt(viewer.get(), centreOf(button));
    }
    QTest::keyClick(viewer->lessonList, Qt::Key_Return);
    QTest::keyClick(viewer->lessonList, Qt::Key_Down);
    EXPECT_TRUE(shownCode().isEmpty());
    EXPECT_EQ(indexBytes(), before);
    // doubles.exit.failures empty means no action ended the program with a failure line.
    EXPECT_TRUE(doubles.exit.failures.isEmpty());
}

TEST_P(ViewerListTest, DescriptionsStartInOneColumnUnderTheirHeading) {
    QStringList codes = {"A-0", "B-12", "A-3", "C-7",  "CB-2", "A-10", "D-5",
                         "A-1", "C-11", "B-4", "SH-3", "B-2",  "E-8"};
    const QString sample = QStringLiteral("ABC-123456789");
    // Prefixes of "ABC-123456789" from 1 to 12 characters cover every code length the padding has
    // to handle.
    for (int length = 1; length <= 12; ++length) codes << sample.left(length);
    // Wide (W, m) and narrow (i) letters check that the column is aligned in pixels, not just in
    // characters.
    codes << "B-12m"
          << "WWWWW"
          << "mmmmm"
          << "iiiiii"
          << "WWWWWWW";
    open(codes);
    const ui::ListBox& list = *viewer->lessonList;
    const int column = list.secondColumnOffset(list.item(0)->text());
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.secondColumnOffset(list.item(i)->text()), column) << codes[i].toStdString();
    }
    // Under the heading: the header's "Short Description" starts within a pixel or two.
    const ui::Label& heading = *viewer->listHeader;
    // The heading's text starts at heading.x(); the advance of the caption up to "Short" gives the
    // x where that word begins.
    const int headingX =
        heading.x() + heading.fontMetrics().horizontalAdvance(
                          heading.caption().left(heading.caption().indexOf("Short")));
    const int listX = list.x() + list.visualItemRect(list.item(0)).x();
    // A 4-pixel tolerance allows for the rounding between the two fonts.
    EXPECT_NEAR(listX + column, headingX, 4);
}

TEST_P(ViewerListTest, ControlCharactersShowAsBlanks) {
    // A description holding a line end stays on its own row and caption.
    writeLessons({"A-0"});
    store::RecordFile index;
    store::LessonRecord home;
    // Record 1 is changed directly through the record file, then a fresh viewer reads it.
    ASSERT_TRUE(index.open(store::kIndexPath, nullptr) && index.read(1, home, nullptr));
    home.setField(store::Field::Description, QStringLiteral("Two\r\nlines"));
    ASSERT_TRUE(index.write(1, home, nullptr));
    index.close();
    viewer.reset();
    makeViewer();
    showViewer();
    // "\r\n" becomes two blanks, so the entry stays on one row: "Two  lines".
    EXPECT_FALSE(viewer->lessonList->item(0)->text().contains(u'\n'));
    EXPECT_TRUE(viewer->lessonList->item(0)->text().contains(QStringLiteral("- Two  lines")));
    EXPECT_TRUE(viewer->descriptionCaption->caption().startsWith(QStringLiteral("Two  lines")));
}

TEST_P(ViewerListTest, APictureThatIsNoPlainFileIsRefusedNeverWaitedFor) {
    // A FIFO in the picture's place would hold the viewer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive.filePath("cvglim/av/A-0.jpg")).constData(), 0600),
              0);
    // The open has to return at all: reading a FIFO would block until a writer appears.
    open({"A-0"});
    EXPECT_EQ(shownCode(), "A-0");
    EXPECT_TRUE(viewer->lessonPicture->picture().isNull());
    EXPECT_TRUE(viewer->smallPicture->picture().isNull());
}

TEST_P(ViewerListTest, AVeryLargePictureShowsScaled) {
    // 8190 by 8190 in RGB888 is 201,228,300 bytes of pixels.
    QImage large(8190, 8190, QImage::Format_RGB888);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(drive.filePath("cvglim/av/A-0.jpg"), "JPG"));
    // The large buffer is released before the viewer loads its own copy of the picture.
    large = QImage();
    open({"A-0"});
    const QPixmap shown = viewer->lessonPicture->picture();
    ASSERT_FALSE(shown.isNull());
    // The picture on show is at most 4096 wide, yet is still red, so it was scaled down and not
    // dropped.
    EXPECT_LE(shown.width(), 4096);
    EXPECT_EQ(shown.toImage().pixelColor(10, 10).red() > 200, true);
}

// A description too long for the list ends in an ellipsis, and the entry's tooltip shows it
// whole; a description that fits (its padding blanks included) is shown as it is, under the
// list's own tooltip.
TEST_P(ViewerListTest, LongDescriptionIsCutWithAnEllipsisAndShownWholeInTheTooltip) {
    // Row 1 is too long to fit, while row 2 fits with its padding included.
    const QString longText =
        "Cross-body lead into an inside turn, a hammerlock and a wrap, then a copa";
    const QString shortText = "Basic step";
    open({"A-0", "B-1", "C-2"});
    writeIndexRecords({{2, record({{Field::Code, "B-1"}, {Field::Description, longText}})},
                       {3, record({{Field::Code, "C-2"}, {Field::Description, shortText}})}});
    viewer->loadLessons();
    ui::ListBox* list = viewer->lessonList;
    const struct {
        int row;
        bool cut;
        QString tip;
    } cases[] = {
        {1, true, longText},
        {2, false, "Click on Lesson Code to load the Lesson."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(list->isCutShort(c.row), c.cut);
        const QRect entry = list->visualRect(list->model()->index(c.row, 0));
        // A ToolTip help event at the row's centre is sent to the viewport, as a hover would send
        // it.
        QHelpEvent help(QEvent::ToolTip, entry.center(),
                        list->viewport()->mapToGlobal(entry.center()));
        QCoreApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::text().toStdString(), c.tip.toStdString());
        // The tooltip is hidden so that the next case reads only its own text.
        QToolTip::hideText();
    }
}

// Each test runs once for the 1024 build and once for the 1280 build.
INSTANTIATE_TEST_SUITE_P(Builds, ViewerListTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
