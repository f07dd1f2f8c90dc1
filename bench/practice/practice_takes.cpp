// Figures of a take beside its lesson in the practice view, printed only, medians over
// interleaved rounds, with the real media engine:
//  - a take chosen (the takes menu, or a lesson opened with its take) to its first frame
//    painted in the take's picture, the engine already made; and the first take of a view,
//    whose engine is made then;
//  - the CPU of the lesson and a take playing side by side against each of them playing
//    alone in the same view (process user+sys time, all threads, per second of play).
//
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_takes [--rounds N] [--seconds S]
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "player/headless_media.h"
#include "practice/practice_window.h"
#include "practice/take_side.h"
#include "practice/video_view.h"
#include "store/practice_memory.h"

using namespace stepview;
using bench::cpuSeconds;
using bench::wallSeconds;

namespace {

constexpr int kWarmUpMs = 3000;
constexpr int kShowTimeoutMs = 20000;

class Runner {
public:
    Runner(bench::PaintClock& app, const bench::BenchLibrary& library,
           player::MediaEngineFactory makeEngine)
        : app_(app), library_(library), makeEngine_(std::move(makeEngine)) {}

    practice::PracticeWindow* open(const QString& code) {
        memory_ = std::make_unique<store::PracticeMemory>();
        memory_->load();
        auto* view = new practice::PracticeWindow({code}, 0, makeEngine_, *memory_);
        view->show();
        if (!QTest::qWaitForWindowExposed(view)) std::fprintf(stderr, "the view is not shown\n");
        return view;
    }
    static void close(practice::PracticeWindow* view) {
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::runFor(300);
    }

    // From the call of choose to the first paint of a new frame in the take's picture, in ms.
    double toFirstTakeFrame(practice::PracticeWindow* view, const std::function<void()>& choose) {
        practice::VideoView* take = view->takes()->takeView();
        app_.arm([take](QWidget* painted) { return painted == take && !take->frame().isNull(); });
        const double start = wallSeconds();
        choose();
        const double shown = app_.waitShown(kShowTimeoutMs);
        app_.arm({});
        if (shown < 0) {
            std::fprintf(stderr, "no frame of the take shown\n");
            return -1;
        }
        return (shown - start) * 1000;
    }

    // The CPU per second of play of the view on code, with its take on show or none.
    double playCpu(const QString& code, int seconds) {
        // From the start: no play reaches the end.
        library_.forgetPractice();
        auto* view = open(code);
        // The view opens playing.
        const auto playing = [view] {
            return view->engine()->state() == player::MediaEngine::State::Playing;
        };
        if (!bench::runUntil(playing, 5000)) {
            view->act(practice::Action::PlayPause);
            bench::runUntil(playing, 5000);
        }
        bench::runFor(kWarmUpMs);
        if (std::getenv("BENCH_DEBUG"))
            std::fprintf(stderr, "%s: state %d at %lld ms of %lld\n", qPrintable(code),
                         int(view->engine()->state()), view->engine()->position(),
                         view->engine()->duration());
        const double cpu0 = cpuSeconds();
        const double wall0 = wallSeconds();
        bench::runFor(seconds * 1000);
        const double perSecond = (cpuSeconds() - cpu0) / (wallSeconds() - wall0);
        if (view->engine()->state() != player::MediaEngine::State::Playing)
            std::fprintf(stderr, "%s stopped playing before the end\n", qPrintable(code));
        close(view);
        return perSecond;
    }

private:
    bench::PaintClock& app_;
    const bench::BenchLibrary& library_;
    player::MediaEngineFactory makeEngine_;
    std::unique_ptr<store::PracticeMemory> memory_;
};

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("A take beside its lesson: its first frame and the CPU.");
    options.addHelpOption();
    options.addOption({"rounds", "Rounds of each measurement.", "n", "5"});
    options.addOption({"seconds", "Seconds of play measured.", "s", "8"});
    options.process(app);
    const int rounds = qMax(1, options.value("rounds").toInt());
    const int seconds = qMax(1, options.value("seconds").toInt());

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const int length = kWarmUpMs / 1000 + seconds + 4;
    // The lesson, and the dancer's takes: an upright phone video, as a lesson of its own too
    // to measure it alone.
    if (!library.makeLesson("L-1", QSize(640, 480), length) ||
        !library.makeLesson("P-1", QSize(640, 480), length) ||
        !library.makeLesson("T-1", QSize(360, 640), length) ||
        !library.makeLesson("T-2", QSize(360, 640), length))
        return 1;
    library.writeIndex({"L-1", "P-1", "T-1", "T-2"});

    Runner runner(app, library, bench::benchEngineFactory(copies.path()));
    std::vector<double> firstTake, chosen;
    {
        // The takes copied in; GStreamer's start-up falls outside the figures.
        auto* view = runner.open("P-1");
        view->act(practice::Action::PlayPause);
        for (const char* take : {"T-1", "T-2"}) view->takes()->addTake(library.lessonFile(take));
        Runner::close(view);
    }
    for (int round = 0; round < rounds; ++round) {
        library.forgetPractice();
        // The first take of a view: its engine is made.
        auto* view = runner.open("L-1");
        view->act(practice::Action::PlayPause);
        bench::runFor(500);
        firstTake.push_back(runner.toFirstTakeFrame(
            view, [&] { view->takes()->addTake(library.lessonFile("T-1")); }));
        // Another take chosen from the menu.
        view->takes()->addTake(library.lessonFile("T-2"));
        for (int i = 0; i < 4; ++i) {
            bench::runFor(300);
            QString other;
            for (const store::Take& take : view->takes()->takes())
                if (take.name != view->takes()->takeOnShow()) other = take.name;
            chosen.push_back(
                runner.toFirstTakeFrame(view, [&] { view->takes()->chooseTake(other); }));
        }
        Runner::close(view);
        QDir(library.path("cvglim/takes/L-1")).removeRecursively();
    }
    std::printf("A take beside a 640x480 lesson (%d rounds; %s):\n", rounds,
                qPrintable(bench::loadAverage()));
    std::printf(
        "  first take of the view, copied and opened, to its first frame painted: "
        "median %.0f ms, max %.0f ms\n",
        bench::median(firstTake), bench::maximum(firstTake));
    std::printf(
        "  another take chosen to its first frame painted: median %.0f ms, max %.0f ms "
        "(target <= 300)\n",
        bench::median(chosen), bench::maximum(chosen));

    std::vector<double> lessonAlone, takeAlone, both;
    library.forgetPractice();
    runner.playCpu("L-1", 1);  // untimed
    for (int round = 0; round < rounds; ++round) {
        lessonAlone.push_back(runner.playCpu("L-1", seconds));
        both.push_back(runner.playCpu("P-1", seconds));
        takeAlone.push_back(runner.playCpu("T-1", seconds));
    }
    const double sum = bench::median(lessonAlone) + bench::median(takeAlone);
    std::printf(
        "  CPU-s per s of play, %d s each: lesson alone %.3f, take alone %.3f, "
        "side by side %.3f\n",
        seconds, bench::median(lessonAlone), bench::median(takeAlone), bench::median(both));
    std::printf("  side by side / (lesson + take alone) %.2f  (target <= 1.20)\n",
                bench::median(both) / sum);
    return 0;
}
