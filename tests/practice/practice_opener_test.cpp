// The way from the viewer into the practice view and back.
#include <QApplication>
#include <QFile>

#include "player/scripted_media_engine.h"
#include "practice/practice_opener.h"
#include "practice/practice_window.h"
#include "tests/screens/library_viewer_fixture.h"

namespace stepview::testing {
namespace {

class PracticeOpenerTest : public LibraryViewerFixture {
protected:
    void TearDown() override {
        if (opener && opener->window()) opener->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibraryViewerFixture::TearDown();
    }

    // The viewer on three lessons, the second one on show, with the practice opener.
    void openViewer() {
        const QStringList codes{"A-0", "B-12", "C-3"};
        for (const QString& code : codes) {
            QFile video(drive.filePath("cvglim/av/" + code + ".mpg"));
            ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        }
        open(codes);
        opener = new practice::PracticeOpener(*viewer, [this] {
            auto made = std::make_unique<player::testing::ScriptedMediaEngine>();
            engine = made.get();
            return std::unique_ptr<player::MediaEngine>(std::move(made));
        });
        viewer->lessonList->setListPosition(1);
        ASSERT_EQ(shownCode(), QStringLiteral("B-12"));
        viewer->lessonList->setFocus();
        scripted->clearLog();
        spy->clear();
    }

    practice::PracticeWindow* practiceView() const { return opener->window(); }

    QPointer<practice::PracticeOpener> opener;
    player::testing::ScriptedMediaEngine* engine = nullptr;
};

TEST_P(PracticeOpenerTest, CtrlPOrF11OpenTheLessonOnShowAndClosingSelectsTheLessonOfTheView) {
    openViewer();
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_P, QKeyCombination(Qt::Key_F11)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        viewer->lessonList->setListPosition(1);
        spy->clear();
        QTest::keyClick(viewer->lessonList, keys.key(), keys.keyboardModifiers());
        ASSERT_NE(practiceView(), nullptr);
        EXPECT_EQ(practiceView()->code(), QStringLiteral("B-12"));
        EXPECT_EQ(practiceView()->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(engine->source().fileName(), QStringLiteral("B-12.mpg"));
        // The key moved nothing in the list.
        EXPECT_EQ(selectionEvents(), QList<int>{});

        // The lesson the view was on when it closed is the one the viewer selects.
        QTest::keyClick(practiceView(), Qt::Key_PageDown);
        QTest::keyClick(practiceView(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(practiceView(), nullptr);
        EXPECT_EQ(viewer->lessonList->listPosition(), 2);
        EXPECT_EQ(shownCode(), QStringLiteral("C-3"));
        EXPECT_EQ(selectionEvents(), QList<int>{2});
        EXPECT_TRUE(viewer->lessonList->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_EQ(viewer->focusWidget(), viewer->lessonList);
    }
    // Ctrl+P opens it again; closed on the same lesson, the viewer's selection stays.
    QTest::keyClick(viewer->lessonList, Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(practiceView(), nullptr);
    EXPECT_EQ(practiceView()->code(), QStringLiteral("C-3"));
    QTest::keyClick(practiceView(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selectionEvents(), QList<int>{});
}

TEST_P(PracticeOpenerTest, ADoubleClickOnTheLargePictureOrThePlayerOpensIt) {
    openViewer();
    EXPECT_EQ(viewer->lessonPicture->toolTip(),
              QStringLiteral("Practice view: Ctrl+P, F11 or a double-click"));
    QTest::mouseDClick(viewer->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       centreOf(viewer->lessonPicture));
    ASSERT_NE(practiceView(), nullptr);
    EXPECT_EQ(practiceView()->code(), QStringLiteral("B-12"));
    practiceView()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // On the player, shown where the picture was.
    viewer->player->setVisible(true);
    QTest::mouseDClick(viewer->player->widget(), Qt::LeftButton, Qt::NoModifier,
                       viewer->player->widget()->rect().center());
    ASSERT_NE(practiceView(), nullptr);
    EXPECT_EQ(practiceView()->code(), QStringLiteral("B-12"));
}

TEST_P(PracticeOpenerTest, APlayOfTheViewerEndsBeforeTheViewOpens) {
    openViewer();
    scripted->setPlaysEndAfterReads(0);
    bool openedDuringPlay = false;
    scripted->setWhilePlaying([&](int) {
        QTest::keyClick(viewer->lessonList, Qt::Key_P, Qt::ControlModifier);
        openedDuringPlay = practiceView() != nullptr;
    });
    // The play waits for the end of its video; the stop action ends it.
    clickWindowAt(viewer.get(), centreOf(viewer->playButton));
    EXPECT_TRUE(openedDuringPlay);
    EXPECT_TRUE(scripted->log().contains("stop")) << scripted->log().join(", ").toStdString();
    EXPECT_EQ(scripted->playState(), player::Stopped);
    EXPECT_EQ(viewer->videoStarted, 0);
    ASSERT_NE(practiceView(), nullptr);
}

// A view that went on to video files (dropped on it, "Practise this video") was on no
// lesson of the list when it closed: the viewer's selection stays where it was.
TEST_P(PracticeOpenerTest, AViewGoneOnToFilesLeavesTheViewersSelection) {
    openViewer();
    QTest::keyClick(viewer->lessonList, Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(practiceView(), nullptr);
    const QString outside = drive.filePath("clip.mp4");
    QFile clip(outside);
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write("a clip");
    clip.close();
    practiceView()->practiseFiles({outside});
    EXPECT_TRUE(practiceView()->practisesFiles());
    EXPECT_EQ(engine->source().toLocalFile(), outside);
    EXPECT_EQ(practiceView()->lessonIndex(), 0);
    QTest::keyClick(practiceView(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer->lessonList->listPosition(), 1);
    EXPECT_EQ(shownCode(), QStringLiteral("B-12"));
    EXPECT_EQ(selectionEvents(), QList<int>{});
}

INSTANTIATE_TEST_SUITE_P(Builds, PracticeOpenerTest,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
