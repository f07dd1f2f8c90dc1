// The practice log through the practice view: the repeats played are logged, and Ctrl+L
// shows them beside what the log held.
#include <QApplication>
#include <QDir>
#include <QLabel>

#include "practice/practice_log_view.h"
#include "store/practice_log.h"

#include "tests/practice/practice_window_fixture.h"

namespace stepview::testing {
namespace {

using PracticeLogViewTest = PracticeWindowFixture;
using practice::PracticeLogView;

// Any pixel of the widget's picture in this colour.
bool shows(QWidget* widget, const QColor& colour) {
    const QImage shot = widget->grab().toImage();
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

TEST_F(PracticeLogViewTest, CtrlLShowsWhatWasLoggedAndWhatWasJustPlayed) {
    const QDate today = store::practiceDay(QDateTime::currentDateTime());
    const QString yesterday = today.addDays(-1).toString(Qt::ISODate);
    QFile file(drive.filePath("cvglim/wd/practice-log.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"lessons": {"B-12": {"sections": {"": {"%1":
        {"ms": 1200000, "repeats": 30, "best": 0.6, "last": 0.6}}}}, "C-3": {"sections":
        {"Turn": {"%2": {"ms": 720000, "repeats": 9, "best": 0.9, "last": 0.9}}}}}})")
                   .arg(yesterday, today.toString(Qt::ISODate))
                   .toUtf8());
    file.close();

    open(1);
    engine->showFrame(0);
    press(Qt::Key_A);
    engine->showFrame(200);
    press(Qt::Key_B);
    press(Qt::Key_L);
    engine->showFrame(0);
    playFrames(3 * 6);
    ASSERT_EQ(view->loop().repeatsCompleted(), 3);

    press(Qt::Key_L, Qt::ControlModifier);
    auto* log = view->findChild<PracticeLogView*>();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    EXPECT_EQ(QApplication::activeModalWidget(), log);
    EXPECT_EQ(log->findChild<QLabel*>("headline")->text(),
              QStringLiteral("Today 12 min \u00b7 2 days in a row"));
    // The lesson on show first: yesterday's speed, then today's three repeats at 1.00x.
    const QList<practice::SectionSpeeds>& sections = log->summary().sections;
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].code, "B-12");
    EXPECT_EQ(sections[0].points,
              (QList<practice::SpeedPoint>{{today.addDays(-1), 0.6}, {today, 1.0}}));
    EXPECT_EQ(sections[1].section, "Turn");
    // Today's bar stands out in its own colour.
    EXPECT_TRUE(shows(log, QColor(0xe0, 0x8a, 0x2c)));
    QDir().mkpath(STEPVIEW_ARTIFACTS_DIR);
    log->grab().save(QStringLiteral(STEPVIEW_ARTIFACTS_DIR "/practice-log.png"));

    QTest::keyClick(log, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<PracticeLogView*>(), nullptr);
    // Keys are the view's again.
    press(Qt::Key_M);
    EXPECT_TRUE(view->mirrored());

    closeView();
    const store::PracticeLogRead onDisk = store::readPracticeLog();
    EXPECT_EQ(onDisk.lessons.value("B-12").value("").value(today).repeats, 3);
    EXPECT_EQ(onDisk.lessons.value("B-12").value("").value(today).lastSpeed, 1.0);
}

// A lesson played to its end without a loop is a repeat of the whole lesson; a garbled log
// is said in the view, which shows what was played all the same, and is set aside as the
// practice is saved.
TEST_F(PracticeLogViewTest, APlayThroughIsLoggedAndAGarbledLogIsSaid) {
    QFile file(drive.filePath("cvglim/wd/practice-log.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"lessons\": [");
    file.close();
    open(1);
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20);  // time played is counted on the clock while frames move on
        playFrames(1);
    }
    engine->reachEnd();

    press(Qt::Key_L, Qt::ControlModifier);
    auto* log = view->findChild<PracticeLogView*>();
    ASSERT_NE(log, nullptr);
    const QDate today = store::practiceDay(QDateTime::currentDateTime());
    ASSERT_EQ(log->summary().sections.size(), 1);
    EXPECT_EQ(log->summary().sections[0].points, (QList<practice::SpeedPoint>{{today, 1.0}}));
    EXPECT_EQ(log->summary().daysInARow, 1);
    EXPECT_TRUE(log->readError().contains("practice-log.json")) << log->readError().toStdString();
    log->close();
    closeView();
    EXPECT_TRUE(QFile::exists(drive.filePath("cvglim/wd/practice-log.json.bad")));
    EXPECT_EQ(store::readPracticeLog().lessons.value("B-12").value("").value(today).repeats, 1);
}

}  // namespace
}  // namespace stepview::testing
