// Pictures of the viewer window in each build, for looking at: as it opens, and with its
// messages, the delete prompt and the icon row's second states shown.
#include <QDir>

#include "viewer_fixture.h"

#ifndef STEPVIEW_ARTIFACTS_DIR
#error "STEPVIEW_ARTIFACTS_DIR must name the folder the pictures go to"
#endif

namespace stepview::testing {
namespace {

using ViewerScreenshot = ViewerFixture;

void save(QWidget* window, const QString& name) {
    const QString folder = QStringLiteral(STEPVIEW_ARTIFACTS_DIR);
    ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString path = folder + u'/' + name;
    ASSERT_TRUE(window->grab().save(path)) << "cannot write " << path.toStdString();
}

TEST_P(ViewerScreenshot, AtStart) {
    showViewer();
    save(viewer.get(), QStringLiteral("viewer-%1.png").arg(profileOf(GetParam()).name));
}

TEST_P(ViewerScreenshot, MessagesAndSecondStates) {
    showViewer();
    FrmSpell& v = *viewer;
    for (int i = 0; i < 12; ++i) {
        v.List1->addItem(QStringLiteral("A-%1         \t\t- Lesson number %1").arg(i));
    }
    v.List1->setCurrentRow(2);
    v.Label1->setCaption(QStringLiteral(" A-2 "));
    v.Label3->setCaption(QStringLiteral("Lesson number 2").leftJustified(80));
    v.Wordel->setCaption(QStringLiteral("       DELETE THIS LESSON?"));
    for (QWidget* w : std::initializer_list<QWidget*>{v.Wordel, v.Wordelyes, v.Wordelno,
                                                      v.Pauseoffimage, v.videomuteoffimage,
                                                      v.Arepeatoffimage, v.videoautoffimage}) {
        w->setVisible(true);
    }
    v.Arepeatimage->setVisible(false);
    save(viewer.get(), QStringLiteral("viewer-%1-prompt.png").arg(profileOf(GetParam()).name));
    v.Wordel->setVisible(false);
    v.Wordelyes->setVisible(false);
    v.Wordelno->setVisible(false);
    v.WordNo->setVisible(true);
    v.datafull->setVisible(true);
    save(viewer.get(), QStringLiteral("viewer-%1-messages.png").arg(profileOf(GetParam()).name));
}

INSTANTIATE_TEST_SUITE_P(Builds, ViewerScreenshot,
                         ::testing::Values(Build::Screen1024, Build::Screen1280), buildName);

}  // namespace
}  // namespace stepview::testing
