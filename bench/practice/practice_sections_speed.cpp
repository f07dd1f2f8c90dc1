// Figures of the practice view's sections and routines, printed only, medians over rounds:
//  - Ctrl+Down / Ctrl+Up to the next or previous section: from the key to the first paint
//    of the section's first frame reaching the display;
//  - a routine's step that changes lessons (Page Down while it runs): from the key to the
//    first paint of the next lesson's section's first frame;
//  - a section renamed with 200 sections in the library: the time on the screen's thread
//    (the file is written on the saver's thread), and the write itself.
// The media engine is the programs' own (GstMediaEngine, linked in).
//
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_sections_speed [--rounds N]
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "media/gst_media_engine.h"
#include "player/headless_media.h"
#include "practice/practice_sections.h"
#include "practice/practice_window.h"
#include "practice/sections_panel.h"
#include "practice/video_view.h"
#include "store/practice_memory.h"
#include "store/routines.h"
#include "store/sections.h"

using namespace stepview;
using bench::wallSeconds;

namespace {

constexpr int kLessonSeconds = 30;
constexpr int kShowTimeoutMs = 20000;

store::Section section(const QString& name, qint64 a) {
    return {.name = name, .a = a, .b = a + 2000, .repeats = store::kEndless};
}

void print(const char* what, const std::vector<double>& ms, double target = 0) {
    std::printf("%-58s median %7.1f ms  max %7.1f ms  (", what, bench::median(ms),
                bench::maximum(ms));
    if (target > 0) std::printf("target %.0f ms, ", target);
    std::printf("%zu rounds)\n", ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Speed of the practice view's sections and routines.");
    options.addHelpOption();
    options.addOption({"rounds", "Timed rounds (after one untimed round).", "n", "15"});
    options.process(app);
    const int rounds = qMax(1, options.value("rounds").toInt());

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QStringList codes{"A-0", "B-12", "C-3"};
    for (const QString& code : codes) {
        if (!library.makeLesson(code, QSize(640, 480), kLessonSeconds)) return 1;
    }
    library.writeIndex(codes);
    if (!store::saveSections("B-12", {section("One", 2000), section("Two", 12000)}) ||
        !store::saveSections("C-3", {section("Three", 6000)})) {
        std::fprintf(stderr, "cannot save the sections\n");
        return 1;
    }

    media::GstMediaEngine* engine = nullptr;
    store::PracticeMemory memory;
    memory.load();
    auto* view = new practice::PracticeWindow(
        codes, 1, bench::benchEngineFactory(copies.path(), &engine), memory);
    view->resize(1280, 800);
    view->show();
    if (!QTest::qWaitForWindowExposed(view) || !engine) {
        std::fprintf(stderr, "the practice view is not shown\n");
        return 1;
    }
    bench::runFor(500);

    // The first frame of the section starting at a, painted, in the lesson code.
    const auto firstFrameOf = [&](const QString& code, qint64 a) {
        return [&, code, a](QWidget* painted) {
            const qint64 frame = engine->frameTime();
            return painted == view->videoView() && view->code() == code && frame >= a - 40 &&
                   frame < a + 200;
        };
    };
    const auto timeKey = [&](int key, Qt::KeyboardModifiers modifiers,
                             bench::PaintClock::Probe probe) {
        app.arm(std::move(probe));
        const double start = wallSeconds();
        QTest::keyClick(view, Qt::Key(key), modifiers);
        const double shown = app.waitShown(kShowTimeoutMs);
        app.arm({});
        bench::runFor(300);  // it plays a little, as a dancer would see it
        return shown < 0 ? -1 : (shown - start) * 1000;
    };

    std::vector<double> sectionMs;
    timeKey(Qt::Key_Down, Qt::ControlModifier, firstFrameOf("B-12", 2000));  // untimed
    for (int round = 0; round < rounds; ++round) {
        const double next = timeKey(Qt::Key_Down, Qt::ControlModifier, firstFrameOf("B-12", 12000));
        const double back = timeKey(Qt::Key_Up, Qt::ControlModifier, firstFrameOf("B-12", 2000));
        if (next < 0 || back < 0) {
            std::fprintf(stderr, "a section's first frame did not show\n");
            return 1;
        }
        sectionMs.push_back(next);
        sectionMs.push_back(back);
    }

    store::Routine routine{.name = "Bench", .steps = {}};
    for (int n = 0; n <= rounds + 1; ++n) {
        routine.steps << store::RoutineStep{.lesson = n % 2 ? "C-3" : "B-12",
                                            .section = n % 2 ? "Three" : "One",
                                            .repeats = store::kEndless};
    }
    view->sections()->routineRunner().start(routine);
    app.arm(firstFrameOf("B-12", 2000));
    app.waitShown(kShowTimeoutMs);
    app.arm({});
    std::vector<double> stepMs;
    for (int n = 1; n <= rounds; ++n) {
        const bool toC = n % 2;
        const double ms = timeKey(Qt::Key_PageDown, Qt::NoModifier,
                                  firstFrameOf(toC ? "C-3" : "B-12", toC ? 6000 : 2000));
        if (ms < 0) {
            std::fprintf(stderr, "the routine's next step did not show\n");
            return 1;
        }
        stepMs.push_back(ms);
    }
    view->sections()->routineRunner().stop();

    // 200 sections in the library: B-12 and 9 other lessons of 20 each.
    QList<store::Section> many;
    for (int n = 0; n < 20; ++n) many << section(QStringLiteral("Section %1").arg(n), n * 3000);
    for (int lesson = 0; lesson < 9; ++lesson)
        store::saveSections(QStringLiteral("L-%1").arg(lesson), many);
    store::saveSections("B-12", many);
    QTest::keyClick(view, Qt::Key_PageUp);  // the lessons' sections read again
    QTest::keyClick(view, Qt::Key_PageDown);
    std::vector<double> renameMs;
    for (int n = 0; n < rounds * 4; ++n) {
        const double start = wallSeconds();
        emit view->sections()->sectionsPanel()->renamed(0, QStringLiteral("Renamed %1").arg(n));
        renameMs.push_back((wallSeconds() - start) * 1000);
        view->sections()->waitForSaves();
    }
    if (view->sections()->sections().sections().value(0).name !=
        QStringLiteral("Renamed %1").arg(rounds * 4 - 1)) {
        std::fprintf(stderr, "the renames did not take\n");
        return 1;
    }
    view->close();

    QList<store::Section> changed = store::readSections().lessons.value("L-0");
    std::vector<double> saveMs;
    for (int n = 0; n < rounds * 4; ++n) {
        changed[0].speed = n % 2 ? 0.75 : 0.8;
        const double start = wallSeconds();
        QString error;
        if (!store::saveSections("L-0", changed, &error, 0)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        saveMs.push_back((wallSeconds() - start) * 1000);
    }

    std::printf("%s\n", qPrintable(bench::loadAverage()));
    print("next/previous section: key to its first frame on screen", sectionMs, 100);
    print("routine step to another lesson: key to its first frame", stepMs, 150);
    print("section renamed, 200 in the library: screen's thread", renameMs, 20);
    print("  its write and flush, on the saver's thread", saveMs);
    return 0;
}
