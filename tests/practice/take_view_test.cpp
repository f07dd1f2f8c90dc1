// The dancer's takes beside the lesson in the practice view: opened with O or a drop, copied
// in on a thread of their own, laid out, focused, heard, hidden and remembered, on scripted
// engines.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSemaphore>
#include <QToolButton>

#include <atomic>

#include "practice/outside_files.h"
#include "practice/take_side.h"
#include "practice/video_drop.h"

#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {
namespace {

using practice::TakePair;

class TakeViewTest : public PracticeWindowFixture {
protected:
    // A video of the dancer's own outside the library.
    QString ownVideo(const QString& name) {
        const QString path = drive.filePath("home/" + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a take, not decoded: " + name.toUtf8());
        return path;
    }

    // Opens the video at path with O, as the file dialog would give it, and lets the copy
    // run to its end.
    void openWithO(const QString& path) {
        startWithO(path);
        waitForCopy();
    }
    void startWithO(const QString& path) {
        view->takes()->setChooser([path](QWidget*) { return path; });
        press(Qt::Key_O);
    }
    void waitForCopy() { QTRY_VERIFY_WITH_TIMEOUT(!takes().copying(), 20000); }

    // Drops the files on the view as a file manager would; the drop is answered once the
    // drag has ended.
    void drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint middle = view->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dropped);
        QCoreApplication::processEvents();
    }

    // A copier that holds until released (or told to stop), then copies as the store does.
    struct HeldCopier {
        QSemaphore release;
        std::atomic<bool> stopped{false};
        QString error;  // set: the copy fails with it

        practice::TakeCopy::Copier copier() {
            return [this](const QString& code, const QString& source, store::Take* take,
                          QString* failure, const store::KeepGoing& keepGoing) {
                while (!release.tryAcquire(1, 20)) {
                    if (!keepGoing()) {
                        stopped = true;
                        *failure = "stopped";
                        return false;
                    }
                }
                if (!error.isEmpty()) {
                    *failure = error;
                    return false;
                }
                return store::addTake(code, source, take, failure, keepGoing);
            };
        }
    };

    practice::TakeSide& takes() { return *view->takes(); }
    practice::VideoView* lessonView() { return view->videoView(); }
    practice::VideoView* takeView() { return takes().takeView(); }
    // Where a view's picture lies in the window.
    QRect inWindow(practice::VideoView* side) {
        const QRect frame = side->frameRect();
        return frame.translated(side->mapTo(view, QPoint()));
    }
    QStringList takeFiles(const QString& code) {
        return QDir(drive.filePath("cvglim/takes/" + code)).entryList(QDir::Files);
    }
};

TEST_F(TakeViewTest, OOpensAVideoAsATakeBesideTheLesson) {
    open(1);
    openWithO(ownVideo("salsa.mp4"));
    ASSERT_EQ(takes().takes().size(), 1);
    EXPECT_EQ(takeFiles("B-12"), QStringList{takes().takeOnShow()});
    EXPECT_TRUE(takes().takeOnShow().endsWith(".mp4"));
    ASSERT_NE(takeEngine, nullptr);
    EXPECT_EQ(takeEngine->source().toLocalFile(), takes().takes().first().hostPath);
    EXPECT_TRUE(takeView()->isVisible());
    EXPECT_FALSE(takeView()->frame().isNull()) << "the take shows its frame at the lesson's";
    EXPECT_TRUE(lessonView()->notice().contains("salsa.mp4 added as a take"));

    // A dialog closed without a file leaves everything as it was.
    view->takes()->setChooser([](QWidget*) { return QString(); });
    press(Qt::Key_O);
    EXPECT_EQ(takes().takes().size(), 1);
}

TEST_F(TakeViewTest, AFileThatCannotBeCopiedIsNamedInANoticeAndNothingOpens) {
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing", drive.filePath("home/gone.mp4")},
        {"empty",
         [&] {
             const QString path = ownVideo("empty.mov");
             QFile(path).resize(0);
             return path;
         }()},
        {"a folder",
         [&] {
             QDir().mkpath(drive.filePath("home/folder.mp4"));
             return drive.filePath("home/folder.mp4");
         }()},
    };
    open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openWithO(c.path);
        EXPECT_TRUE(lessonView()->notice().contains(QFileInfo(c.path).fileName()))
            << lessonView()->notice().toStdString();
        EXPECT_TRUE(takes().takes().isEmpty());
        EXPECT_TRUE(takes().takeOnShow().isEmpty());
        EXPECT_FALSE(takeView()->isVisible());
        EXPECT_TRUE(takeFiles("B-12").isEmpty());
    }
}

// Over a lesson of the library, the dancer is asked what a dropped video is for: each answer
// does what it says, and nothing else.
TEST_F(TakeViewTest, AVideoDroppedOnALessonAsksWhetherToPractiseOrCompareIt) {
    open(1);
    {
        QMimeData notes;
        notes.setUrls({QUrl::fromLocalFile(ownVideo("notes.txt"))});
        QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &notes, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        EXPECT_FALSE(enter.isAccepted()) << "not a video";
    }
    const QString first = ownVideo("Bachata Take.MOV");
    const QString second = ownVideo("second.mp4");
    const QString lessonSource = engine->source().toLocalFile();
    QStringList askedAbout;
    QString askedLesson;
    practice::DropChoice answer = practice::DropChoice::Cancel;
    view->drops()->setQuestion([&](QWidget*, const QStringList& videos, const QString& lesson) {
        askedAbout = videos;
        askedLesson = lesson;
        return answer;
    });

    // Cancel: the lesson stays, no take.
    drop({first});
    EXPECT_EQ(askedAbout, QStringList{first});
    EXPECT_EQ(askedLesson, "B-12");
    EXPECT_EQ(engine->source().toLocalFile(), lessonSource);
    EXPECT_TRUE(takes().takes().isEmpty());
    EXPECT_FALSE(view->practisesFiles());

    // Compare: the first video dropped is copied in as a take of the lesson.
    answer = practice::DropChoice::Compare;
    drop({first});
    waitForCopy();
    ASSERT_EQ(takes().takes().size(), 1);
    EXPECT_FALSE(takes().takeOnShow().isEmpty());
    EXPECT_TRUE(takeView()->isVisible());
    EXPECT_EQ(engine->source().toLocalFile(), lessonSource);

    // Practise: the videos play in the view as files from outside the library, one after the
    // other with Page Down; from then on a drop opens there without asking.
    answer = practice::DropChoice::Practise;
    drop({first, second});
    EXPECT_TRUE(view->practisesFiles());
    EXPECT_EQ(engine->source().toLocalFile(), first);
    EXPECT_TRUE(view->windowTitle().startsWith("Bachata Take.MOV"))
        << view->windowTitle().toStdString();
    EXPECT_TRUE(takes().takeOnShow().isEmpty()) << "a file from outside has no takes";
    EXPECT_TRUE(takes().lessonCode().isEmpty());
    press(Qt::Key_PageDown);
    EXPECT_EQ(engine->source().toLocalFile(), second);
    EXPECT_EQ(view->practiceNow().take, QString());

    askedAbout.clear();
    const QString third = ownVideo("third.webm");
    drop({third});
    EXPECT_TRUE(askedAbout.isEmpty()) << "nothing to compare with: no question";
    EXPECT_EQ(engine->source().toLocalFile(), third);
    EXPECT_EQ(takeFiles("B-12").size(), 1);
}

TEST_F(TakeViewTest, TheNewestTakeOpensTheOthersAreListedChosenAndRemoved) {
    open(1);
    openWithO(ownVideo("first.mp4"));
    const QString first = takes().takeOnShow();
    openWithO(ownVideo("second.mp4"));
    const QString second = takes().takeOnShow();
    ASSERT_NE(first, second);

    // Closed and opened again, the newest shows.
    closeView();
    open(1);
    EXPECT_EQ(takes().takeOnShow(), second);

    // The menu at the take's corner lists both, the one on show ticked.
    QMenu* menu = takes().takesButton()->menu();
    emit menu->aboutToShow();
    QStringList ticked;
    int listed = 0;
    for (QAction* item : menu->actions()) {
        if (!item->isCheckable()) continue;
        ++listed;
        if (item->isChecked()) ticked << item->text();
    }
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(ticked.size(), 1);

    takes().chooseTake(first);
    EXPECT_EQ(takes().takeOnShow(), first);
    EXPECT_TRUE(takeEngine->source().toLocalFile().endsWith(first));

    // Removing the one on show deletes its file and opens the one left.
    takes().removeTake(first);
    EXPECT_EQ(takeFiles("B-12"), QStringList{second});
    EXPECT_EQ(takes().takeOnShow(), second);
    takes().removeTake(second);
    EXPECT_TRUE(takeFiles("B-12").isEmpty());
    EXPECT_TRUE(takes().takeOnShow().isEmpty());
    EXPECT_FALSE(takeView()->isVisible());
}

// Each side at its true proportions, the two as large as the picture allows, in each layout.
TEST_F(TakeViewTest, VAndHLayTheTwoOutAtTheirTrueProportions) {
    setUpEngine = [this](Engine& made) {
        if (engine) made.fileDisplaySize = {180, 320};  // the take: a phone held upright
    };
    open(1);
    engine->showFrame(0);
    view->resize(1000, 700);
    QCoreApplication::processEvents();
    openWithO(ownVideo("upright.mp4"));
    const auto aspect = [](const QRect& r) { return double(r.width()) / r.height(); };
    const auto check = [&](TakePair::Layout layout) {
        const QRect lesson = inWindow(lessonView());
        const QRect take = inWindow(takeView());
        const QRect room = takes().picture()->geometry();
        EXPECT_NEAR(aspect(lesson), 320.0 / 240, 0.02);
        EXPECT_NEAR(aspect(take), 180.0 / 320, 0.02);
        switch (layout) {
            case TakePair::Layout::SideBySide:
                EXPECT_LE(lesson.right(), take.left());
                EXPECT_NEAR(lesson.height(), take.height(), 1);
                EXPECT_TRUE(lesson.height() >= room.height() - 1 ||
                            lesson.width() + take.width() >= room.width() - 1);
                break;
            case TakePair::Layout::Stacked:
                EXPECT_LE(lesson.bottom(), take.top());
                EXPECT_NEAR(lesson.width(), take.width(), 1);
                EXPECT_TRUE(lesson.width() >= room.width() - 1 ||
                            lesson.height() + take.height() >= room.height() - 1);
                break;
            case TakePair::Layout::Over:
                EXPECT_LE((lesson.center() - take.center()).manhattanLength(), 1);
                EXPECT_DOUBLE_EQ(takeView()->opacity(), 0.5);
                break;
        }
        EXPECT_EQ(takes().layout(), layout);
    };
    const struct {
        int key;
        TakePair::Layout layout;
    } steps[] = {
        {0, TakePair::Layout::SideBySide},         {Qt::Key_V, TakePair::Layout::Stacked},
        {Qt::Key_V, TakePair::Layout::SideBySide}, {Qt::Key_H, TakePair::Layout::Over},
        {Qt::Key_V, TakePair::Layout::Stacked},    {Qt::Key_H, TakePair::Layout::Over},
        {Qt::Key_H, TakePair::Layout::SideBySide},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.layout));
        if (s.key) press(s.key);
        check(s.layout);
    }
    EXPECT_DOUBLE_EQ(takeView()->opacity(), 1.0);
}

// Tab outlines the other side; the looks and the counts then act on it alone.
TEST_F(TakeViewTest, TheKeysOfTheSideWithTheFocusActOnItAlone) {
    open(1);
    engine->showFrame(400);
    openWithO(ownVideo("take.mp4"));
    const auto outlined = [&](practice::VideoView* side) {
        const QImage shot = side->grab().toImage();
        const QRect frame = side->frameRect();
        return shot.pixelColor(frame.left() + 1, frame.center().y()) == QColor(255, 200, 0);
    };
    EXPECT_FALSE(takes().takeFocused());
    EXPECT_TRUE(outlined(lessonView()));
    EXPECT_FALSE(outlined(takeView()));

    press(Qt::Key_Tab);
    EXPECT_TRUE(takes().takeFocused());
    EXPECT_TRUE(outlined(takeView()));
    EXPECT_FALSE(outlined(lessonView()));
    press(Qt::Key_M);
    press(Qt::Key_Plus);
    press(Qt::Key_1);
    press(Qt::Key_Period, Qt::AltModifier);
    EXPECT_TRUE(takeView()->mirrored());
    EXPECT_FALSE(lessonView()->mirrored());
    EXPECT_FALSE(view->mirrored());
    EXPECT_GT(takeView()->zoom().factor(), 1.0);
    EXPECT_DOUBLE_EQ(lessonView()->zoom().factor(), 1.0);
    EXPECT_EQ(view->practiceNow().one, -1) << "the lesson's one is left alone";
    EXPECT_EQ(view->practiceNow().takes.value(takes().takeOnShow()).one, 400 + 40);
    EXPECT_TRUE(lessonView()->notice().startsWith("Take: 1 at"))
        << lessonView()->notice().toStdString();

    // The two play on: a tap is the take's.
    press(Qt::Key_T);
    EXPECT_EQ(lessonView()->notice(), "Take: Tap on");

    press(Qt::Key_Tab);
    EXPECT_FALSE(takes().takeFocused());
    press(Qt::Key_M);
    press(Qt::Key_1);
    EXPECT_TRUE(view->mirrored());
    EXPECT_TRUE(takeView()->mirrored());
    EXPECT_EQ(view->practiceNow().one, 400);
}

TEST_F(TakeViewTest, WithoutATakeItsKeysSaySoAndTheLessonsKeysStayItsOwn) {
    open(1);
    for (const int key : {Qt::Key_Tab, Qt::Key_U}) {
        press(key);
        EXPECT_EQ(lessonView()->notice(), "Open a take first (O)");
    }
    EXPECT_FALSE(takes().takeFocused());
    press(Qt::Key_M);
    EXPECT_TRUE(view->mirrored());
    EXPECT_EQ(takeEngine, nullptr) << "no engine for a take before one opens";
}

TEST_F(TakeViewTest, USwitchesTheSoundBetweenLessonAndTakeNeverBoth) {
    open(1);
    openWithO(ownVideo("take.mp4"));
    const struct {
        bool lessonMuted;
        bool takeMuted;
    } expected[] = {{false, true}, {true, false}, {false, true}};
    for (const auto& e : expected) {
        EXPECT_EQ(engine->isMuted(), e.lessonMuted);
        EXPECT_EQ(takeEngine->isMuted(), e.takeMuted);
        press(Qt::Key_U);
    }
    EXPECT_TRUE(takes().takeSounds());
    takes().removeTake(takes().takeOnShow());
    EXPECT_FALSE(engine->isMuted()) << "without a take the lesson sounds";
}

TEST_F(TakeViewTest, TheTakePlaysPausesAndMovesWithTheLesson) {
    open(1);
    press(Qt::Key_Space);  // the lesson opened playing: paused
    engine->showFrame(1000);
    openWithO(ownVideo("take.mp4"));
    EXPECT_EQ(takeEngine->frameTime(), 1000);

    press(Qt::Key_Space);
    EXPECT_EQ(takeEngine->state(), player::MediaEngine::State::Playing);
    press(Qt::Key_Space);
    EXPECT_EQ(takeEngine->state(), player::MediaEngine::State::Paused);
    press(Qt::Key_Right);
    EXPECT_EQ(takeEngine->frameTime(), engine->frameTime());
    press(Qt::Key_Period);
    EXPECT_EQ(takeEngine->frameTime(), 2040);
    EXPECT_TRUE(takes().rateNote().isEmpty());
}

TEST_F(TakeViewTest, ATakeDancedFasterHasItsRateNoted) {
    open(1);
    press(Qt::Key_Space);
    openWithO(ownVideo("take.mp4"));
    const QString take = takes().takeOnShow();
    store::LessonPractice practice = view->practiceNow();
    practice.bpm = 100;
    practice.takes[take].bpm = 104;
    closeView();
    memory = std::make_unique<store::PracticeMemory>();
    memory->load();
    memory->lesson("B-12");
    memory->remember("B-12", practice);
    memory->save();

    open(1);
    EXPECT_EQ(takes().rateNote(), QString::fromUtf8("take at 0.96× to stay on the count"));
    EXPECT_TRUE(takeEngine->log.contains("rate 0.96")) << takeEngine->log.join(", ").toStdString();
}

TEST_F(TakeViewTest, TheTakesLooksTheLayoutAndTheSoundAreRememberedWithTheLesson) {
    open(1);
    engine->showFrame(200);
    openWithO(ownVideo("older.mp4"));
    const QString older = takes().takeOnShow();
    press(Qt::Key_Tab);
    press(Qt::Key_M);
    press(Qt::Key_Z);
    press(Qt::Key_1);
    openWithO(ownVideo("newer.mp4"));
    // The older take chosen again: what was set for it comes back.
    takes().chooseTake(older);
    EXPECT_TRUE(takeView()->mirrored());
    press(Qt::Key_V);
    press(Qt::Key_U);
    closeView();

    const QJsonObject onDisk = lessonOnDisk("B-12");
    EXPECT_EQ(onDisk.value("take").toString(), older);
    EXPECT_EQ(onDisk.value("takeLayout").toString(), "stacked");

    open(1);
    EXPECT_EQ(takes().takeOnShow(), older) << "the take left on show, not the newest";
    EXPECT_EQ(takes().layout(), TakePair::Layout::Stacked);
    EXPECT_TRUE(takes().takeSounds());
    EXPECT_TRUE(engine->isMuted());
    EXPECT_TRUE(takeView()->mirrored());
    EXPECT_DOUBLE_EQ(takeView()->zoom().factor(), 2.0);
    EXPECT_EQ(view->practiceNow().takes.value(older).one, 200);
    EXPECT_FALSE(view->mirrored());
    EXPECT_FALSE(takes().takeFocused()) << "a lesson opens with the focus on it";
}

// The copy runs on a thread of its own: the view answers keys meanwhile, says what it copies,
// and opens the take once it is in; a copy that fails names the file.
TEST_F(TakeViewTest, ATakeIsCopiedWhileTheViewGoesOnAnswering) {
    open(1);
    HeldCopier held;
    takes().setCopier(held.copier());
    startWithO(ownVideo("salsa.mp4"));
    EXPECT_TRUE(takes().copying());
    EXPECT_EQ(lessonView()->notice(), QString::fromUtf8("Copying take salsa.mp4…"));
    press(Qt::Key_M);
    EXPECT_TRUE(view->mirrored()) << "keys work while the take copies";
    EXPECT_TRUE(takes().takes().isEmpty());
    EXPECT_TRUE(takes().takeOnShow().isEmpty());
    QMenu* menu = takes().takesButton()->menu();
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* item : menu->actions()) items << item->text();
    EXPECT_TRUE(items.contains(QString::fromUtf8("Copying salsa.mp4…")))
        << items.join(", ").toStdString();

    // One copy at a time.
    startWithO(ownVideo("other.mp4"));
    EXPECT_TRUE(lessonView()->notice().startsWith("Still copying salsa.mp4"));

    held.release.release();
    waitForCopy();
    ASSERT_EQ(takes().takes().size(), 1);
    EXPECT_EQ(takes().takeOnShow(), takes().takes().first().name);
    EXPECT_TRUE(takeView()->isVisible());
    EXPECT_EQ(lessonView()->notice(), "salsa.mp4 added as a take");

    // Another lesson on show by the time the copy ends: the take waits with its own.
    startWithO(ownVideo("later.mp4"));
    press(Qt::Key_PageDown);
    held.release.release();
    waitForCopy();
    EXPECT_EQ(lessonView()->notice(), "later.mp4 added as a take of B-12");
    EXPECT_TRUE(takes().takes().isEmpty()) << "C-3 has no takes";
    EXPECT_EQ(takeFiles("B-12").size(), 2);

    held.error = drive.filePath("cvglim/takes/C-3") + ": disk full";
    startWithO(ownVideo("full.mp4"));
    held.release.release();
    waitForCopy();
    EXPECT_TRUE(lessonView()->notice().startsWith("Cannot add full.mp4 as a take:"))
        << lessonView()->notice().toStdString();
    EXPECT_TRUE(takeFiles("C-3").isEmpty());
}

// A view closed while a take copies: the copy is told to stop and waited for, and the takes
// folder holds the whole take or nothing, never part of one.
TEST_F(TakeViewTest, AViewClosedWhileATakeCopiesLeavesNoPartOfIt) {
    open(1);
    HeldCopier held;
    takes().setCopier(held.copier());
    startWithO(ownVideo("held.mp4"));
    closeView();
    EXPECT_TRUE(held.stopped);
    EXPECT_TRUE(QDir(drive.filePath("cvglim/takes/B-12"))
                    .entryList(QDir::Files | QDir::Hidden | QDir::System)
                    .isEmpty());

    // The store's own copy, closed at once: done or undone, whole.
    open(1);
    const QString video = ownVideo("quick.mp4");
    startWithO(video);
    closeView();
    const QFileInfoList left = QDir(drive.filePath("cvglim/takes/B-12"))
                                   .entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_LE(left.size(), 1);
    for (const QFileInfo& file : left) {
        EXPECT_FALSE(file.fileName().startsWith('.')) << file.fileName().toStdString();
        EXPECT_EQ(file.size(), QFileInfo(video).size());
    }
}

// Hidden from the takes menu, the take leaves the lesson all the room and is not removed;
// the menu moves to the lesson's corner to show it again, and a hidden take stays hidden
// when the lesson opens again.
TEST_F(TakeViewTest, ATakeHiddenFromTheMenuStaysAndShowsAgain) {
    open(1);
    openWithO(ownVideo("take.mp4"));
    const QString take = takes().takeOnShow();
    const auto choose = [this](const QString& text) {
        QMenu* menu = takes().takesButton()->menu();
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (item->text() == text) return item->trigger(), true;
        }
        return false;
    };
    ASSERT_TRUE(choose("Hide the take"));
    EXPECT_TRUE(takes().takeHidden());
    EXPECT_FALSE(takeView()->isVisible());
    EXPECT_TRUE(takes().takeOnShow().isEmpty());
    EXPECT_EQ(takeFiles("B-12"), QStringList{take});
    EXPECT_EQ(takes().takesButton()->parentWidget(), lessonView());
    EXPECT_TRUE(takes().takesButton()->isVisible());
    EXPECT_EQ(lessonView()->size(), takes().picture()->size()) << "the lesson has all the room";
    press(Qt::Key_U);
    EXPECT_EQ(lessonView()->notice(), "The take is hidden: Takes menu, Show the take");
    closeView();
    EXPECT_TRUE(lessonOnDisk("B-12").value("takeHidden").toBool());
    EXPECT_EQ(lessonOnDisk("B-12").value("take").toString(), take);

    open(1);
    EXPECT_TRUE(takes().takeHidden());
    EXPECT_FALSE(takeView()->isVisible());
    ASSERT_TRUE(choose("Show the take"));
    EXPECT_FALSE(takes().takeHidden());
    EXPECT_EQ(takes().takeOnShow(), take);
    EXPECT_TRUE(takeView()->isVisible());
    EXPECT_EQ(takes().takesButton()->parentWidget(), takeView());
    closeView();
    EXPECT_FALSE(lessonOnDisk("B-12").value("takeHidden").toBool());
}

// With the take over the lesson, the lesson's notices show whole above it, not dimmed by it.
TEST_F(TakeViewTest, OverTheLessonTheNoticesShowAboveTheTake) {
    open(1);
    engine->showFrame(0);
    openWithO(ownVideo("take.mp4"));
    press(Qt::Key_H);
    ASSERT_EQ(takes().layout(), TakePair::Layout::Over);
    lessonView()->notices()->pass("Over the take", 60000);
    QCoreApplication::processEvents();
    const QRect area = lessonView()->noticeArea();
    const QRect box =
        lessonView()
            ->notices()
            ->boxIn(area, practice::NoticeOverlay::fontFor(area, lessonView()->font()))
            .translated(lessonView()->pos());
    ASSERT_FALSE(box.isEmpty());
    const QImage shot = takes().picture()->grab().toImage();
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() >= 245 && c.green() >= 245 && c.blue() >= 245) ++white;
        }
    }
    EXPECT_GT(white, 20) << "the notice's letters are white, not dimmed by the take";
}

}  // namespace
}  // namespace stepview::testing
