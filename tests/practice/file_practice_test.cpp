// The practice view on video files from outside the library (stepview FILE...).
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

#include "library/index_image.h"
#include "practice/file_practice.h"
#include "practice/notice_overlay.h"
#include "practice/video_drop.h"
#include "store/content_key.h"
#include "tests/practice/practice_window_fixture.h"
#include "tests/support/stand_in_checks.h"

namespace stepview::testing {
namespace {

class FilePracticeTest : public PracticeWindowFixture {
protected:
    void TearDown() override {
        closeView();
        practice.reset();
    }

    // A file outside the library, its content its own.
    QString writeOutside(const QString& name, const QByteArray& content) {
        const QString path = outside.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    void openFiles(const QStringList& files) {
        closeView();
        practice.reset();
        practice = std::make_unique<practice::FilePractice>(
            files, factory(), [] { return std::make_unique<StandInChecks>(); });
        practice->askLesson = [this](QWidget*, const QString&, QString* code,
                                     QString* description) {
            proposed << *code;
            if (!answerCode.isEmpty()) *code = answerCode;
            *description = QStringLiteral("From class");
            return true;
        };
        practice->open();
        view = practice->window();
        ASSERT_TRUE(view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }

    // Ctrl+I, and the add run to its end.
    void addToLibrary() {
        press(Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!practice->adding(), 20000);
    }

    QJsonObject memoryOnDisk() const {
        QFile file(drive.filePath("cvglim/wd/practice.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("lessons").toObject();
    }

    QTemporaryDir outside;
    std::unique_ptr<practice::FilePractice> practice;
    QStringList proposed;
    QString answerCode;
};

// The view opens on the file, named by it, and Page Down goes to the next; what is set for a
// file comes back after a restart, also when the file has moved, and is kept apart from
// the lessons' entries.
TEST_F(FilePracticeTest, AFileIsShownByItsNameAndRememberedByWhatItHolds) {
    const QString first = writeOutside("Suzie Q (slow).mp4", "video one");
    const QString second = writeOutside("second.mp4", "video two");
    openFiles({first, second});
    EXPECT_TRUE(view->windowTitle().startsWith("Suzie Q (slow).mp4 \u2013 Practice"))
        << view->windowTitle().toStdString();
    EXPECT_EQ(engine->source(), QUrl::fromLocalFile(first));
    EXPECT_TRUE(view->controlBar()->addToLibraryButton()->isVisible());
    for (int i = 0; i < 4; ++i) press(Qt::Key_BracketLeft);
    press(Qt::Key_PageDown);
    EXPECT_TRUE(view->windowTitle().startsWith("second.mp4")) << view->windowTitle().toStdString();
    EXPECT_EQ(engine->source(), QUrl::fromLocalFile(second));
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
    press(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.8);
    closeView();

    QString error;
    const QString key = store::contentKey(first, &error);
    ASSERT_TRUE(store::isContentKey(key)) << error.toStdString();
    EXPECT_DOUBLE_EQ(memoryOnDisk().value(key).toObject().value("speed").toDouble(), 0.8);

    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath("renamed.mp4");
    ASSERT_TRUE(QFile::rename(first, moved));
    openFiles({moved});
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.8);
    // Another file of the same name is another file.
    closeView();
    writeOutside("Suzie Q (slow).mp4", "video three");
    openFiles({first});
    EXPECT_DOUBLE_EQ(view->loop().speed(), 1.0);
}

// Videos dropped on a view on files open there at once, in place of the files it had: there
// is no lesson to compare them with, so nothing is asked; the speed set for a file stays its.
TEST_F(FilePracticeTest, VideosDroppedOnAViewOnFilesOpenThereWithoutAQuestion) {
    const QString first = writeOutside("first.mp4", "video one");
    const QString dropped = writeOutside("dropped.mov", "video dropped");
    const QString next = writeOutside("next.mkv", "video next");
    openFiles({first});
    press(Qt::Key_BracketLeft);
    bool asked = false;
    view->drops()->setQuestion([&](QWidget*, const QStringList&, const QString&) {
        asked = true;
        return practice::DropChoice::Cancel;
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(next)});
    QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(view->rect().center()), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(engine->source(), QUrl::fromLocalFile(dropped));
    EXPECT_TRUE(view->windowTitle().startsWith("dropped.mov")) << view->windowTitle().toStdString();
    EXPECT_TRUE(view->controlBar()->addToLibraryButton()->isVisible());
    press(Qt::Key_PageDown);
    EXPECT_EQ(engine->source(), QUrl::fromLocalFile(next));
    closeView();
    openFiles({first});
    EXPECT_DOUBLE_EQ(view->loop().speed(), 0.95);
}

// "Add to library" on a drive root with no library yet: the library is made, the file goes
// in under the code proposed from its name, and what was remembered for it goes to the
// lesson. A second file whose name gives that code is proposed a free one; a taken code
// given anyway is refused, said on the view, and the file stays a file.
TEST_F(FilePracticeTest, AddToLibraryMakesTheFileALessonAndItsSettingsFollow) {
    ASSERT_TRUE(QDir(drive.filePath("cvglim/av")).removeRecursively());
    const QString first = writeOutside("Basic step (slow).mp4", "video basic");
    const QString second = writeOutside("Basic step.mp4", "video basic again");
    openFiles({first, second});
    press(Qt::Key_M);
    // Kept under the file's key until it is added.
    press(Qt::Key_PageDown);
    press(Qt::Key_PageUp);
    QString error;
    const QString key = store::contentKey(first, &error);
    EXPECT_TRUE(memoryOnDisk().value(key).toObject().value("mirror").toBool());
    addToLibrary();
    EXPECT_EQ(proposed, QStringList{"Basic-step"});
    EXPECT_EQ(view->code(), "Basic-step");
    EXPECT_TRUE(view->windowTitle().startsWith("Basic-step \u2013 Practice"));
    EXPECT_FALSE(view->controlBar()->addToLibraryButton()->isVisible());
    EXPECT_TRUE(view->videoView()->notices()->text().startsWith(
        "Added to the library as lesson Basic-step (slot 1); the library was made"))
        << view->videoView()->notices()->text().toStdString();
    library::IndexImage index;
    ASSERT_TRUE(index.load(&error)) << error.toStdString();
    EXPECT_EQ(index.slotOf("Basic-step"), 1);
    EXPECT_EQ(index.record(1).description().trimmed(), "From class");
    QFile copied(drive.filePath("cvglim/av/Basic-step.mpg"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "video basic");
    const QJsonObject remembered = memoryOnDisk();
    EXPECT_TRUE(remembered.value("Basic-step").toObject().value("mirror").toBool());
    EXPECT_FALSE(remembered.contains(key));
    // Ctrl+I on the lesson does nothing more.
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(practice->adding());
    EXPECT_EQ(proposed.size(), 1);

    press(Qt::Key_PageDown);
    EXPECT_TRUE(view->controlBar()->addToLibraryButton()->isVisible());
    answerCode = "basic-step";
    addToLibrary();
    EXPECT_EQ(proposed.last(), "Basic-step-2");
    EXPECT_TRUE(view->videoView()->notices()->text().contains("exists already"))
        << view->videoView()->notices()->text().toStdString();
    EXPECT_TRUE(store::isContentKey(view->code()));
    EXPECT_TRUE(view->controlBar()->addToLibraryButton()->isVisible());
}

// With no library at all, the view says that nothing is kept until the file is added; the
// add makes the library, and from then on the lesson's settings are kept.
TEST_F(FilePracticeTest, WithoutALibraryNothingIsKeptUntilTheFileIsAdded) {
    ASSERT_TRUE(QDir(drive.filePath("cvglim")).removeRecursively());
    openFiles({writeOutside("Cumbia.mp4", "video cumbia")});
    EXPECT_TRUE(view->videoView()->notices()->text().startsWith("No lesson library yet"))
        << view->videoView()->notices()->text().toStdString();
    press(Qt::Key_M);
    press(Qt::Key_PageDown);  // no other file: stays
    EXPECT_FALSE(QFileInfo::exists(drive.filePath("cvglim")));
    addToLibrary();
    EXPECT_EQ(view->code(), "Cumbia");
    EXPECT_TRUE(memoryOnDisk().value("Cumbia").toObject().value("mirror").toBool());
}

}  // namespace
}  // namespace stepview::testing
