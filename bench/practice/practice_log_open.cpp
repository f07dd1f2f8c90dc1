// Figures of the practice log over a year of daily practice (365 days, 4 lessons of 5
// sections each, every section practised every day), printed only, medians over rounds:
//  - Ctrl+L in the practice view to the log's view shown and painted (the file read, the
//    figures worked out, the charts drawn), on a scripted media engine;
//  - its parts: reading the file, and working out the figures;
//  - a save of one more repeat into that file, as the view makes it while the lesson plays.
// Runs on Qt's offscreen platform unless another is set:
//   bench_practice_log_open [--rounds N]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/clocks.h"
#include "player/scripted_media_engine.h"
#include "practice/practice_log_model.h"
#include "practice/practice_log_view.h"
#include "practice/practice_window.h"
#include "store/practice_log.h"
#include "store/practice_memory.h"

using namespace stepview;
using stepview::bench::wallSeconds;

namespace {

const QStringList kLessons{"B-1", "B-2", "B-3", "B-4"};
const QStringList kSections{"", "Turn", "Basic", "Spin", "Shines"};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* what, const std::vector<double>& ms) {
    std::printf("%-52s median %7.1f ms  max %7.1f ms  (%zu rounds)\n", what, median(ms),
                *std::max_element(ms.begin(), ms.end()), ms.size());
}

// A year of practice up to today: each section every day, its speed creeping from 0.60x.
bool writeYear(QDate today) {
    store::PracticeLog log;
    for (int ago = 364; ago >= 0; --ago) {
        const double speed = 0.6 + 0.4 * (364 - ago) / 364.0;
        for (const QString& code : kLessons) {
            for (const QString& section : kSections)
                log.add(code, section, today.addDays(-ago), 4 * 60000, 12, speed);
        }
    }
    QString error;
    if (!log.save(&error)) {
        std::fprintf(stderr, "cannot write the log: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"rounds", "rounds to take the median of", "N", "15"});
    options.process(app);
    const int rounds = std::max(1, options.value("rounds").toInt());

    QTemporaryDir drive;
    if (!drive.isValid()) return 1;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive.path()));
    QDir(drive.path()).mkpath("cvglim/wd");
    QDir(drive.path()).mkpath("cvglim/av");
    for (const QString& code : kLessons) {
        QFile video(drive.filePath("cvglim/av/" + code + ".mpg"));
        if (!video.open(QIODevice::WriteOnly)) return 1;
        video.write("not decoded");
    }
    const QDate today = store::practiceDay(QDateTime::currentDateTime());
    if (!writeYear(today)) return 1;
    std::printf("the log: %d days x %lld sections, %lld bytes\n", 365,
                qint64(kLessons.size() * kSections.size()),
                QFileInfo(drive.filePath("cvglim/wd/practice-log.json")).size());

    store::PracticeMemory memory;
    memory.load();
    auto* view = new practice::PracticeWindow(
        kLessons, 0, [] { return std::make_unique<player::testing::ScriptedMediaEngine>(); },
        memory);
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) return 1;

    std::vector<double> open, read, figures, save;
    for (int round = 0; round < rounds; ++round) {
        const double start = wallSeconds();
        QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
        QPointer<practice::PracticeLogView> log = view->findChild<practice::PracticeLogView*>();
        if (!log || !QTest::qWaitForWindowExposed(log)) return 1;
        // Painted: the whole window's picture made, as the screen is given it.
        QCoreApplication::processEvents();
        log->repaint();
        open.push_back((wallSeconds() - start) * 1000);
        if (log->summary().sections.size() != kLessons.size() * kSections.size() ||
            log->summary().daysInARow != 365) {
            std::fprintf(stderr, "the view does not show the year\n");
            return 1;
        }
        log->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        double t = wallSeconds();
        const store::PracticeLogRead whole = store::readPracticeLog();
        read.push_back((wallSeconds() - t) * 1000);
        t = wallSeconds();
        const practice::LogSummary summary = practice::summarizeLog(whole.lessons, today, "B-1");
        figures.push_back((wallSeconds() - t) * 1000);
        if (summary.daysInARow != 365) return 1;

        store::PracticeLog more;
        more.add("B-1", "Turn", today, 3000, 1, 1.0);
        t = wallSeconds();
        if (!more.save()) return 1;
        save.push_back((wallSeconds() - t) * 1000);
    }
    print("Ctrl+L to the log's view shown and painted", open);
    print("  reading the file", read);
    print("  working out the figures", figures);
    print("a save of one repeat into the year's log", save);
    view->close();
    return 0;
}
