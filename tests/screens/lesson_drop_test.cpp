// Video files dropped on the viewer's lesson list become lessons, by the library tool's
// import rules, and the list reloads showing the first one added.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "library_viewer_fixture.h"

namespace stepview::testing {
namespace {

using LessonDrop = LibraryViewerFixture;

TEST_P(LessonDrop, DroppedVideosBecomeLessonsAndTheFirstAddedIsShown) {
    open({"A-0", "B-1"});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(STEPVIEW_TEST_VIDEO), folder.filePath("Turn 7.mpg")));
    QFile notes(folder.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Steps to practise\n");
    notes.close();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("notes.txt")),
                  QUrl::fromLocalFile(folder.filePath("Turn 7.mpg"))});
    QWidget* target = viewer->lessonList->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());

    EXPECT_EQ(viewer->lessonList->count(), 3);
    // The lesson shown is the one added, by the code its file's name gave.
    EXPECT_EQ(shownCode(), QStringLiteral("Turn-7"));
    EXPECT_TRUE(QFile::exists(drive.filePath(QStringLiteral("cvglim/av/Turn-7.mpg"))));
    const QString report = viewer->problemNotice->caption();
    EXPECT_TRUE(viewer->problemNotice->isVisibleTo(viewer.get()));
    EXPECT_TRUE(report.contains(QStringLiteral("added Turn-7"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("skipped notes.txt"))) << report.toStdString();
}

// A drag that carries no files is not taken.
TEST_P(LessonDrop, TextIsNotTaken) {
    open({"A-0"});
    QMimeData data;
    data.setText(QStringLiteral("C-7"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(viewer->lessonList->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

INSTANTIATE_TEST_SUITE_P(Builds, LessonDrop,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
