// Pictures of the viewer window in each build, for looking at: as it opens, and with its
// messages, the delete prompt and the icon row's second states shown.
#include <QDir>
#include <QImage>

#include "viewer_fixture.h"

#ifndef STEPVIEW_ARTIFACTS_DIR
#error "STEPVIEW_ARTIFACTS_DIR must name the folder the pictures go to"
#endif

namespace stepview::testing {
namespace {

using ViewerScreenshot = ViewerFixture;

// Creates the artifacts folder if needed and saves the window's own widget rendering under the
// given name; the file name's extension sets the format. An ASSERT here ends only this helper, so
// the calling test still goes on.
void save(QWidget* window, const QString& name) {
    const QString folder = QStringLiteral(STEPVIEW_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + u'/' + name;
    ASSERT_TRUE(window->grab().save(path)) << "cannot write " << path.toStdString();
}

TEST_P(ViewerScreenshot, AtStart) {
    showViewer();
    // Names the picture after the build profile, so the two builds write separate files.
    save(viewer.get(), QStringLiteral("viewer-%1.png").arg(profileOf(GetParam()).name));
}

TEST_P(ViewerScreenshot, MessagesAndSecondStates) {
    showViewer();
    ViewerScreen& v = *viewer;
    // Twelve rows in the list's code, tabs, description form; row 2 is then selected and both
    // captions are set directly to match it.
    for (int i = 0; i < 12; ++i) {
        v.lessonList->addItem(QStringLiteral("A-%1         \t\t- Lesson number %1").arg(i));
    }
    v.lessonList->setCurrentRow(2);
    v.codeCaption->setCaption(QStringLiteral(" A-2 "));
    // Pads the description with spaces to 80 characters.
    v.descriptionCaption->setCaption(QStringLiteral("Lesson number 2").leftJustified(80));
    v.deletePrompt->setCaption(QStringLiteral("       DELETE THIS LESSON?"));
    for (QWidget* w : std::initializer_list<QWidget*>{v.deletePrompt, v.deleteYes, v.deleteNo,
                                                      v.continuePicture, v.soundOnPicture,
                                                      v.repeatExitPicture, v.advanceExitPicture}) {
        w->setVisible(true);
    }
    // The advance icon is hidden while its exit state is shown.
    v.advancePicture->setVisible(false);
    save(viewer.get(), QStringLiteral("viewer-%1-prompt.png").arg(profileOf(GetParam()).name));
    // Only the prompt is hidden before the second picture; the icons' second states stay on beside
    // the two notices.
    v.deletePrompt->setVisible(false);
    v.deleteYes->setVisible(false);
    v.deleteNo->setVisible(false);
    v.homeLessonNotice->setVisible(true);
    v.indexFullNotice->setVisible(true);
    save(viewer.get(), QStringLiteral("viewer-%1-messages.png").arg(profileOf(GetParam()).name));
}

// A library with codes of every length from 1 to 12 and pictures: the list's descriptions
// should stand in one column under "Short Description".
TEST_P(ViewerScreenshot, LessonList) {
    using store::Field;
    const QStringList codes = {"A-0",       "B-12",       "A-3",         "C-7",     "CB-2",
                               "A-10",      "D-5",        "B-12m",       "X",       "XY",
                               "B-123",     "SH-3m",      "B-1234",      "C-12345", "C-123456",
                               "C-1234567", "C-12345678", "ABCDEFGHIJKL"};
    // Removes the existing index so the records written below are the only lessons.
    QFile::remove(platform::findPath(store::kIndexPath));
    for (int i = 0; i < codes.size(); ++i) {
        // One record per call, numbered from 1 upward.
        writeIndexRecords(
            {{i + 1, record({{Field::Code, codes[i]},
                             {Field::Description,
                              QStringLiteral("Lesson %1 of the footwork course").arg(i)}})}});
    }
    // A flat 320×240 picture saved as A-0's, so the first entry has a picture to show.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x60, 0x90));
    ASSERT_TRUE(picture.save(drive.filePath(QStringLiteral("cvglim/av/A-0.jpg")), "JPG"));
    // The viewer is rebuilt after the writes so its list is loaded from the new index.
    viewer.reset();
    makeViewer();
    showViewer();
    save(viewer.get(), QStringLiteral("viewer-%1-list.png").arg(profileOf(GetParam()).name));
}

// Every test here runs once for each of the two builds.
INSTANTIATE_TEST_SUITE_P(Builds, ViewerScreenshot,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
