// The sort and delete buttons of the viewer: the list reloaded in code order, the delete
// prompt, NO, the home lesson's message, YES, and what a deletion leaves on disk.
#include "library_viewer_fixture.h"
#include "store/deletion.h"
#include "store/rebuild.h"

namespace stepview::testing {
namespace {

using SortDeleteTest = LibraryViewerFixture;

QStringList listedCodes(const ViewerScreen& viewer) {
    QStringList codes;
    for (int i = 0; i < viewer.lessonList->count(); ++i) {
        codes << viewer.lessonList->item(i)->text().section(u'\t', 0, 0).trimmed();
    }
    return codes;
}

QString storedListIndex() {
    store::RecordFile index;
    store::LessonRecord settings;
    if (!index.open(store::kIndexPath, nullptr) ||
        !index.read(store::kSettingsRecordNo, settings, nullptr)) {
        return {};
    }
    return settings.field(store::Field::ValueB);
}

TEST_P(SortDeleteTest, SortReloadsTheListInCodeOrder) {
    open({"A-0", "C-7", "B-12", "a-1", "B-2"});
    viewer->lessonList->setListPosition(3);
    selectionEvents();
    clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "a-1", "B-12", "B-2", "C-7"}));
    // A fresh load: the first entry (ValueB of record 1 is blank), one selection event.
    EXPECT_EQ(selectionEvents(), QList<int>({0}));
    EXPECT_EQ(shownCode(), "A-0");
    EXPECT_EQ(viewer->tableScanned, 1);
    EXPECT_TRUE(viewer->sortButton->isVisible());
    EXPECT_TRUE(viewer->lessonList->hasFocus());
    EXPECT_TRUE(viewer->problemNotice->isHidden());
}

TEST_P(SortDeleteTest, SortStopsPlaybackFirst) {
    open({"B-1", "A-0"});
    viewer->videoStarted = 1;
    viewer->playMode = PlayMode::Repeat;
    scripted->setVisible(true);
    clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
    EXPECT_EQ(viewer->videoStarted, 0);
    EXPECT_EQ(viewer->playMode, PlayMode::Normal);
    EXPECT_FALSE(scripted->isVisible());
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1"}));
}

TEST_P(SortDeleteTest, FailedSortSaysWhyAndLeavesTheIndex) {
    open({"B-1", "A-0"});
    // A folder where the working copy belongs: the rebuild cannot write it.
    ASSERT_TRUE(QDir(drive.path()).mkpath("cvglim/wd/wc.ddt"));
    const QByteArray before = indexBytes();
    clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
    EXPECT_EQ(indexBytes(), before);
    EXPECT_TRUE(viewer->problemNotice->isVisible());
    EXPECT_TRUE(viewer->problemNotice->caption().contains("wc.ddt"))
        << viewer->problemNotice->caption().toStdString();
    EXPECT_EQ(listedCodes(*viewer), QStringList({"B-1", "A-0"}));
    clickWindowAt(viewer.get(), centreOf(viewer->problemNotice));
    EXPECT_TRUE(viewer->problemNotice->isHidden());
}

TEST_P(SortDeleteTest, DeleteOpensThePromptAndNoClosesIt) {
    open({"A-0", "B-1", "C-2"});
    viewer->lessonList->setListPosition(1);
    scripted->setVisible(true);
    scripted->clearLog();
    const QByteArray before = indexBytes();
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    EXPECT_EQ(scripted->log().value(0), "stop");
    EXPECT_TRUE(scripted->isVisible()) << "the delete button leaves the player shown";
    EXPECT_TRUE(viewer->deletePrompt->isVisible());
    EXPECT_EQ(viewer->deletePrompt->caption(), "       DELETE THIS LESSON?");
    EXPECT_TRUE(viewer->deleteYes->isVisible());
    EXPECT_TRUE(viewer->deleteNo->isVisible());
    EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
    EXPECT_EQ(shownCode(), "B-1");

    // The prompt lies in front of the player.
    clickWindowAt(viewer.get(), centreOf(viewer->deleteNo));
    for (QWidget* w : {viewer->deletePrompt, viewer->deleteYes, viewer->deleteNo}) {
        EXPECT_TRUE(w->isHidden());
    }
    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1", "C-2"}));
}

// The prompt says how many of the dancer's takes would go with the lesson.
TEST_P(SortDeleteTest, ThePromptCountsTheLessonsTakes) {
    const struct {
        int takes;
        QString caption;
    } cases[] = {
        {0, "       DELETE THIS LESSON?"},
        {1, "       DELETE THIS LESSON?\n       AND ITS TAKE"},
        {2, "       DELETE THIS LESSON?\n       AND ITS 2 TAKES"},
    };
    open({"A-0", "B-1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takes);
        QDir(drive.filePath("cvglim/takes/B-1")).removeRecursively();
        for (int i = 0; i < c.takes; ++i) {
            ASSERT_TRUE(QDir(drive.path()).mkpath("cvglim/takes/B-1"));
            QFile take(drive.filePath(QStringLiteral("cvglim/takes/B-1/20261214-2000%1-000.mp4")
                                          .arg(i, 2, 10, QChar('0'))));
            ASSERT_TRUE(take.open(QIODevice::WriteOnly));
            take.write("a take");
        }
        viewer->lessonList->setListPosition(1);
        clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
        EXPECT_EQ(viewer->deletePrompt->caption(), c.caption);
        clickWindowAt(viewer.get(), centreOf(viewer->deleteNo));
    }
}

TEST_P(SortDeleteTest, EveryRowSelectsItsOwnSlotAcrossAnEmptySlot) {
    // Slot 2 is empty (blanks, then "1"): the list leaves it out, and the rows after it
    // still select their own lessons, for showing and for deleting.
    open({"A-0", "   1", "B-1", "C-1"});
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1", "C-1"}));
    viewer->lessonList->setListPosition(2);
    EXPECT_EQ(shownCode(), "C-1");
    EXPECT_EQ(shownDescription(), "About C-1");
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    clickWindowAt(viewer.get(), centreOf(viewer->deleteYes));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1"}));
    // The sort keeps the home lesson first.
    clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1"}));
}

TEST_P(SortDeleteTest, HomeLessonShowsItsMessageInstead) {
    open({"A-0", "a-0"});
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    EXPECT_TRUE(viewer->homeLessonNotice->isVisible());
    EXPECT_TRUE(viewer->deletePrompt->isHidden());
    EXPECT_TRUE(viewer->deleteYes->isHidden());
    clickWindowAt(viewer.get(), centreOf(viewer->homeLessonNotice));
    EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
    // The same code with a lower-case letter is not protected.
    viewer->lessonList->setListPosition(1);
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    EXPECT_TRUE(viewer->deletePrompt->isVisible());
    EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
}

// The prompt and the home lesson's message lie in front of whatever shows over the picture
// area when they open: the player after a play (or during one), a notice of a failure, the
// full index's notice. They take the clicks there; Esc answers NO.
TEST_P(SortDeleteTest, PromptAndMessageLieInFrontAndTakeTheClicks) {
    enum Situation { AfterPlay, DuringPlay, AfterFailure, IndexFull };
    const std::pair<Situation, const char*> situations[] = {
        {AfterPlay, "after a play"},
        {DuringPlay, "delete clicked during a play"},
        {AfterFailure, "over a failure notice"},
        {IndexFull, "over the full index's notice"},
    };
    const auto takesClicksAt = [this](QWidget* control, QPoint at) {
        return viewer->childAt(control->mapTo(viewer.get(), at)) == control;
    };
    for (const auto& [situation, name] : situations) {
        for (const QString& code : {QStringLiteral("B-1"), QStringLiteral("A-0")}) {
            SCOPED_TRACE(std::string(name) + ", " + code.toStdString());
            QStringList codes = {"A-0", "B-1", "C-2"};
            if (situation == IndexFull) {
                for (int i = 3; i < store::kSlotCount; ++i) codes << QStringLiteral("L-%1").arg(i);
            }
            open(codes);
            viewer->lessonList->setListPosition(codes.indexOf(code));
            const QString blocker = drive.filePath("cvglim/wd/wc.ddt");
            const auto clickDelete = [this] {
                clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
            };
            switch (situation) {
                case AfterPlay:
                    clickWindowAt(viewer.get(), centreOf(viewer->playPicture));
                    ASSERT_TRUE(scripted->isVisible());
                    clickDelete();
                    break;
                case DuringPlay:
                    scripted->setPlaysEndAfterReads(0);
                    scripted->setWhilePlaying([&](int) { clickDelete(); });
                    clickWindowAt(viewer.get(), centreOf(viewer->playPicture));
                    scripted->setWhilePlaying({});
                    scripted->setPlaysEndAfterReads(1);
                    ASSERT_TRUE(scripted->isVisible());
                    break;
                case AfterFailure:
                    // A folder where the working copy belongs: the sort fails and says so.
                    QFile::remove(blocker);
                    ASSERT_TRUE(QDir().mkpath(blocker));
                    clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
                    ASSERT_TRUE(viewer->problemNotice->isVisible());
                    ASSERT_TRUE(QDir().rmdir(blocker));
                    // The reload selected the first entry again.
                    viewer->lessonList->setListPosition(codes.indexOf(code));
                    ASSERT_TRUE(viewer->problemNotice->isVisible());
                    clickDelete();
                    break;
                case IndexFull:
                    ASSERT_TRUE(viewer->indexFullNotice->isVisible());
                    clickDelete();
                    break;
            }
            const QByteArray before = indexBytes();
            if (code == "A-0") {
                ASSERT_TRUE(viewer->homeLessonNotice->isVisible());
                const QRect message = viewer->homeLessonNotice->rect();
                for (QPoint at : {message.center(), message.topLeft() + QPoint(4, 4),
                                  message.bottomRight() - QPoint(4, 4)}) {
                    EXPECT_TRUE(takesClicksAt(viewer->homeLessonNotice, at));
                }
                clickWindowAt(viewer.get(), centreOf(viewer->homeLessonNotice));
                EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
                clickDelete();
                QTest::keyClick(viewer->lessonList, Qt::Key_Escape);
                EXPECT_TRUE(viewer->homeLessonNotice->isHidden());
                EXPECT_EQ(indexBytes(), before);
                continue;
            }
            ASSERT_TRUE(viewer->deletePrompt->isVisible());
            EXPECT_TRUE(takesClicksAt(viewer->deleteYes, viewer->deleteYes->rect().center()));
            EXPECT_TRUE(takesClicksAt(viewer->deleteNo, viewer->deleteNo->rect().center()));
            const QRect prompt = viewer->deletePrompt->rect();
            for (QPoint at :
                 {prompt.topLeft() + QPoint(4, 4), prompt.bottomRight() - QPoint(4, 4)}) {
                EXPECT_TRUE(takesClicksAt(viewer->deletePrompt, at));
            }
            // Esc answers NO.
            QTest::keyClick(viewer->lessonList, Qt::Key_Escape);
            for (QWidget* w : {viewer->deletePrompt, viewer->deleteYes, viewer->deleteNo}) {
                EXPECT_TRUE(w->isHidden());
            }
            EXPECT_EQ(indexBytes(), before);
            // Open again: YES is clicked where it shows, and deletes the lesson.
            clickDelete();
            clickWindowAt(viewer.get(), centreOf(viewer->deleteYes));
            EXPECT_FALSE(listedCodes(*viewer).contains("B-1"));
            EXPECT_EQ(listedCodes(*viewer).size(), codes.size() - 1);
            EXPECT_TRUE(doubles.launcher.started.isEmpty());
            EXPECT_TRUE(doubles.exit.failures.isEmpty());
        }
    }
}

TEST_P(SortDeleteTest, OtherActionsCloseThePrompt) {
    const std::pair<const char*, std::function<void(ViewerScreen&)>> actions[] = {
        {"selection", [](ViewerScreen& v) { v.lessonList->setListPosition(2); }},
        {"previous", [](ViewerScreen& v) { clickWindowAt(&v, centreOf(v.previousButton)); }},
        {"next", [](ViewerScreen& v) { clickWindowAt(&v, centreOf(v.nextButton)); }},
        {"enter", [](ViewerScreen& v) { QTest::keyClick(v.lessonList, Qt::Key_Return); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        open({"A-0", "B-1", "C-2"});
        viewer->lessonList->setListPosition(1);
        clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
        ASSERT_TRUE(viewer->deletePrompt->isVisible());
        act(*viewer);
        EXPECT_TRUE(viewer->deletePrompt->isHidden());
        EXPECT_TRUE(viewer->deleteYes->isHidden());
        EXPECT_TRUE(viewer->deleteNo->isHidden());
    }
}

TEST_P(SortDeleteTest, YesDeletesTheLessonItsFilesAndReloads) {
    writePicture(drive, "B-1", Qt::red);
    writePicture(drive, "B-1.5", Qt::blue);
    open({"A-0", "C-2", "B-1", "B-1.5"});
    viewer->lessonList->setListPosition(2);
    ASSERT_EQ(shownCode(), "B-1");
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    clickWindowAt(viewer.get(), centreOf(viewer->deleteYes));

    EXPECT_FALSE(QFile::exists(drive.filePath("cvglim/av/B-1.jpg")));
    EXPECT_TRUE(QFile::exists(drive.filePath("cvglim/av/B-1.5.jpg")));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1.5", "C-2"}));
    EXPECT_EQ(storedListIndex(), "-1  ");
    // Reloaded as a fresh viewer: the first entry, every icon slot offered again.
    EXPECT_EQ(shownCode(), "A-0");
    EXPECT_EQ(viewer->lessonList->listPosition(), 0);
    for (QWidget* w : {viewer->sortButton, viewer->deleteButton, viewer->muteButton,
                       viewer->advanceOnButton, viewer->repeatOnButton}) {
        EXPECT_TRUE(w->isVisible());
    }
    for (QWidget* w :
         {viewer->deletePrompt, viewer->deleteYes, viewer->deleteNo, viewer->problemNotice}) {
        EXPECT_TRUE(w->isHidden());
    }
    EXPECT_TRUE(doubles.launcher.started.isEmpty());
}

TEST_P(SortDeleteTest, LessonGoneFromTheIndexMeansNothingIsDeleted) {
    writePicture(drive, "B-1", Qt::red);
    open({"A-0", "B-1"});
    viewer->lessonList->setListPosition(1);
    clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
    // Another program rewrote the index since the list was loaded.
    writeLessons({"A-0", "C-2"});
    const QByteArray before = indexBytes();
    clickWindowAt(viewer.get(), centreOf(viewer->deleteYes));
    EXPECT_EQ(indexBytes(), before);
    EXPECT_TRUE(QFile::exists(drive.filePath("cvglim/av/B-1.jpg")));
    EXPECT_EQ(doubles.launcher.started, QStringList({"c:\\cvglim\\stepview1.exe"}));
    EXPECT_EQ(doubles.exit.ends, 1);
}

// Another program changes the index while the viewer is open: a remove packs and sorts the
// lessons that are left, a sort puts them in code order. The next choice in the
// list, Next or Enter shows the lesson that the chosen entry named, with its own
// description, on the list as the index holds it now; a chosen lesson that is gone gives way
// to the one now at its place. The viewer then stands on that lesson's slot (for a play, a
// deletion).
TEST_P(SortDeleteTest, ChangeFromOutsideReloadsTheListOnTheSameCode) {
    enum Act { Choose, Next, Enter };
    struct Case {
        const char* name;
        QString removed;  // empty: the index is sorted instead
        int before;       // list position before the change
        Act act;
        int chosen;  // the row chosen (Choose)
        QString shown;
        QStringList listed;
    };
    const Case cases[] = {
        {"remove, then a later entry chosen",
         "B-1",
         0,
         Choose,
         3,
         "C-2",
         {"A-0", "C-2", "D-3", "E-4"}},
        {"remove, then an earlier entry chosen",
         "C-2",
         4,
         Choose,
         1,
         "D-3",
         {"A-0", "B-1", "D-3", "E-4"}},
        {"remove of the entry Next goes to",
         "D-3",
         0,
         Next,
         0,
         "B-1",
         {"A-0", "B-1", "C-2", "E-4"}},
        {"remove before the lesson on show, then Enter",
         "D-3",
         4,
         Enter,
         0,
         "E-4",
         {"A-0", "B-1", "C-2", "E-4"}},
        {"sort, then an entry chosen",
         QString(),
         0,
         Choose,
         1,
         "D-3",
         {"A-0", "B-1", "C-2", "D-3", "E-4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({"A-0", "D-3", "B-1", "C-2", "E-4"});
        viewer->lessonList->setListPosition(c.before);
        selectionEvents();
        if (c.removed.isEmpty()) {
            ASSERT_TRUE(store::rebuildIndex().ok);
        } else {
            ASSERT_EQ(store::deleteLesson(c.removed).outcome,
                      store::DeletionResult::Outcome::Deleted);
        }
        switch (c.act) {
            case Choose:
                viewer->lessonList->setListPosition(c.chosen);
                break;
            case Next:
                clickWindowAt(viewer.get(), centreOf(viewer->nextPicture));
                break;
            case Enter:
                QTest::keyClick(viewer->lessonList, Qt::Key_Return);
                break;
        }
        EXPECT_EQ(shownCode(), c.shown);
        EXPECT_EQ(shownDescription(), "About " + c.shown);
        EXPECT_EQ(listedCodes(*viewer), c.listed);
        EXPECT_EQ(viewer->lessonList->listPosition(), c.listed.indexOf(c.shown));
        const auto onShow = store::entryOf(viewer->lessonTable, viewer->currentSlot);
        EXPECT_EQ(onShow ? onShow->trimmedCode : QString(), c.shown);
        // The reload itself raises no selection event: one per choice, none for Enter.
        EXPECT_EQ(selectionEvents().size(), c.act == Enter ? 0 : 1);
    }
}

// The URLs the player was given to play, by lesson code.
QStringList lessonsPlayed(const QStringList& log) {
    QStringList codes;
    for (const QString& entry : log) {
        if (entry.startsWith("URL=c:")) codes << entry.section(u'\\', -1).chopped(4);
    }
    return codes;
}

TEST_P(SortDeleteTest, SortClickedDuringAPlayEndsThatPlayFirst) {
    open({"B-1", "A-0"});
    scripted->setPlaysEndAfterReads(0);
    int plays = 0;
    scripted->setWhilePlaying([&](int play) {
        plays = play;
        clickWindowAt(viewer.get(), centreOf(viewer->sortPicture));
    });
    scripted->clearLog();
    clickWindowAt(viewer.get(), centreOf(viewer->playPicture));
    // The play of B-1 ended by the sort's stop action; the reload played nothing.
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(lessonsPlayed(scripted->log()), QStringList({"B-1"}));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "B-1"}));
    EXPECT_EQ(viewer->videoStarted, 0);
    EXPECT_EQ(scripted->playState(), player::Stopped);
}

TEST_P(SortDeleteTest, DeletionAfterPlayPlaysTheReloadedLessonsBeforeTheFinalStop) {
    open({"A-0", "B-1", "C-2"});
    viewer->lessonList->setListPosition(1);
    // The delete and YES are clicked inside the first play; the second ends by itself.
    scripted->setPlaysEndAfterReads(0);
    scripted->setWhilePlaying([&](int play) {
        if (play != 1) {
            scripted->finishPlay();
            return;
        }
        clickWindowAt(viewer.get(), centreOf(viewer->deletePicture));
        clickWindowAt(viewer.get(), centreOf(viewer->deleteYes));
    });
    scripted->clearLog();
    clickWindowAt(viewer.get(), centreOf(viewer->playPicture));
    // B-1 played, was deleted; the reload selected A-0, which videoStarted played, and only
    // then did the deletion's last stop action run.
    EXPECT_EQ(lessonsPlayed(scripted->log()), QStringList({"B-1", "A-0"}));
    EXPECT_EQ(listedCodes(*viewer), QStringList({"A-0", "C-2"}));
    EXPECT_EQ(viewer->videoStarted, 0);
    EXPECT_EQ(scripted->log().last(), "URL=");
}

INSTANTIATE_TEST_SUITE_P(Builds, SortDeleteTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
