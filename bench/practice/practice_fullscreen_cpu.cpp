// CPU of the practice view while a lesson plays full screen, printed only: the process's user
// and system time (all threads) per second of play, at 1.0x and at 0.5x, at 1.0x zoomed in
// 4x (the overview showing), against mpv
// (--vo=x11 --fs --ao=null) playing the same file in the same run, in alternating rounds.
// Each play is measured after 3 s of warm-up (the control bar has hidden by then), over the
// same length of time. mpv comes from the benchmarks' package group: bash scripts/setup.sh bench
//
// Run under a virtual display of 1920x1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_fullscreen_cpu [--rounds N]
//       [--seconds S] [--no-720]
// It starts openbox on the display for full screen (bash scripts/setup.sh bench installs it).
#include <QCommandLineParser>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "player/headless_media.h"
#include "practice/practice_window.h"
#include "practice/video_view.h"
#include "store/practice_memory.h"

using namespace stepview;
using bench::cpuSeconds;
using bench::wallSeconds;

namespace {

// The control bar and the pointer hide after 2 s at rest.
constexpr int kWarmUpMs = 3000;

// One play's figures; -1 marks a figure that was not measured, and the median helpers below leave
// such plays out.
struct Play {
    double cpuPerSecond = -1;
    double serverCpuPerSecond = -1;  // the X server's, meanwhile
    double framesPerSecond = -1;
};

// The CPU of the X server over a measurement.
class ServerCpu {
public:
    // Reads the server's CPU time at construction, so it has to be made right as the measured
    // interval begins; a pid of 0 or less, or an unreadable stat, makes perSecond return -1.
    explicit ServerCpu(qint64 pid)
        : pid_(pid), start_(pid > 0 ? bench::processCpuSeconds(pid) : -1) {}
    // wall is the interval's length in seconds, given by the caller; the result is CPU seconds per
    // wall second, e.g. 0.4 s of CPU over 8 s gives 0.05.
    double perSecond(double wall) const {
        if (start_ < 0) return -1;
        const double end = bench::processCpuSeconds(pid_);
        return end < 0 ? -1 : (end - start_) / wall;
    }

private:
    qint64 pid_;
    double start_;
};

// Runs one measured play at a time, either the practice view or an mpv process, sharing one clock,
// library and engine factory; each play opens and closes its own window, so plays never overlap.
class Runner {
public:
    Runner(bench::PaintClock& app, const bench::BenchLibrary& library,
           player::MediaEngineFactory makeEngine, int seconds)
        : app_(app), library_(library), makeEngine_(std::move(makeEngine)), seconds_(seconds) {}

    // The practice view, full screen, playing the lesson at speed, zoomed in by zoomSteps
    // steps of 2^(1/4).
    Play ours(const QString& code, double speed, int zoomSteps = 0) {
        Play play;
        // Drops what earlier plays left remembered, so each play starts from the same state.
        library_.forgetPractice();
        store::PracticeMemory memory;
        memory.load();
        auto* view = new practice::PracticeWindow({code}, 0, makeEngine_, memory);
        view->show();
        if (!QTest::qWaitForWindowExposed(view)) std::fprintf(stderr, "the view is not shown\n");
        view->act(practice::Action::FullScreen);
        while (view->loop().speed() > speed + 1e-9) view->act(practice::Action::Slower);
        // Eight steps of 2^(1/4) multiply the scale by 2^(8/4) = 4, the 4x zoom named in the
        // output.
        for (int i = 0; i < zoomSteps; ++i) view->act(practice::Action::ZoomIn);
        practice::VideoView* video = view->videoView();
        const int screenWidth = view->screen()->size().width();
        // Waiting until the picture spans the screen's width keeps the warm-up and measurement
        // from starting on a view that is not yet full screen.
        if (!bench::runUntil([&] { return view->isFullScreen() && video->width() == screenWidth; },
                             5000))
            std::fprintf(stderr, "the view is not full screen (%dx%d)\n", video->width(),
                         video->height());
        // The warm-up lets the control bar and pointer hide before anything is counted.
        bench::runFor(kWarmUpMs);
        int frames = 0;
        qint64 last = video->frame().cacheKey();
        // The probe always returns false, so no paint is ever accepted; it only counts paints of
        // the picture whose frame changed, comparing cache keys so repaints of the same frame are
        // not counted.
        app_.arm([&](QWidget* painted) {
            if (painted == video && video->frame().cacheKey() != last) {
                last = video->frame().cacheKey();
                ++frames;
            }
            return false;
        });
        // The server's CPU, this process's CPU and the wall clock are read together, right before
        // the measured interval.
        const ServerCpu server(serverPid_);
        const double cpu0 = cpuSeconds();
        const double wall0 = wallSeconds();
        bench::runFor(seconds_ * 1000);
        const double wall = wallSeconds() - wall0;
        play.cpuPerSecond = (cpuSeconds() - cpu0) / wall;
        play.serverCpuPerSecond = server.perSecond(wall);
        play.framesPerSecond = frames / wall;
        // Kept from the latest play so main can print the size the lesson was shown at.
        shownSize_ = video->frameRect().size();
        app_.arm({});
        if (view->engine()->state() != player::MediaEngine::State::Playing)
            std::fprintf(stderr, "the lesson stopped playing before the end of the measurement\n");
        view->close();
        // Delivers pending deferred deletions now, then runs the loop briefly so the closed view's
        // teardown ends before the next play starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::runFor(300);
        return play;
    }

    // mpv on the same file.
    Play mpv(const QString& program, const QString& file) {
        Play play;
        QProcess process;
        // mpv's output goes straight to this process's own stdout and stderr.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, {"--no-config", "--vo=x11", "--fs", "--ao=null", "--really-quiet",
                                "--no-terminal", file});
        if (!process.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return play;
        }
        bench::runFor(kWarmUpMs);
        // mpv's CPU is read from /proc by its pid, since cpuSeconds covers only this process.
        const qint64 pid = process.processId();
        const ServerCpu server(serverPid_);
        const double cpu0 = bench::processCpuSeconds(pid);
        const double wall0 = wallSeconds();
        bench::runFor(seconds_ * 1000);
        const double cpu1 = bench::processCpuSeconds(pid);
        const double wall = wallSeconds() - wall0;
        play.serverCpuPerSecond = server.perSecond(wall);
        // A missing reading or an mpv that has exited leaves cpuPerSecond at -1, so cpuMedian
        // skips this round; the server figure is still kept.
        if (process.state() != QProcess::Running || cpu0 < 0 || cpu1 < 0) {
            std::fprintf(stderr, "mpv ended before the end of the measurement\n");
        } else {
            play.cpuPerSecond = (cpu1 - cpu0) / wall;
        }
        // SIGTERM first, then SIGKILL if mpv has not ended within 10 s.
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
        bench::runFor(300);
        return play;
    }

    QSize shownSize() const { return shownSize_; }

private:
    bench::PaintClock& app_;
    const bench::BenchLibrary& library_;
    player::MediaEngineFactory makeEngine_;
    int seconds_;
    // Looked up once when the Runner is made, after the application exists; -1 when no Xvfb serves
    // DISPLAY, which makes every server figure -1.
    qint64 serverPid_ = bench::displayServerPid();
    QSize shownSize_;
};

// Medians over only the plays that measured the figure, as in serverMedian and fpsMedian below;
// with none, bench::median gives -1.
double cpuMedian(const std::vector<Play>& plays) {
    std::vector<double> values;
    for (const Play& p : plays)
        if (p.cpuPerSecond >= 0) values.push_back(p.cpuPerSecond);
    return bench::median(values);
}

double serverMedian(const std::vector<Play>& plays) {
    std::vector<double> values;
    for (const Play& p : plays)
        if (p.serverCpuPerSecond >= 0) values.push_back(p.serverCpuPerSecond);
    return bench::median(values);
}

double fpsMedian(const std::vector<Play>& plays) {
    std::vector<double> values;
    for (const Play& p : plays)
        if (p.framesPerSecond >= 0) values.push_back(p.framesPerSecond);
    return bench::median(values);
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    // The window manager is started before the application object so the application sees what it
    // supports; windowManager is declared before app, so it is destroyed after it and openbox is
    // stopped last.
    bench::WindowManager windowManager;
    // hasOption reads argv directly because the option parser needs the application object, which
    // has to come after the window manager.
    if (!bench::hasOption(argc, argv, "--no-window-manager")) windowManager.start();
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("CPU of the practice view playing full screen, and mpv's.");
    options.addHelpOption();
    options.addOption({"no-window-manager",
                       "Start no window manager (the display has one; full screen needs one)."});
    options.addOption({"rounds", "Rounds of each play.", "n", "5"});
    options.addOption({"seconds", "Seconds measured in each play.", "s", "8"});
    options.addOption({"no-720", "Only the 640x480 lesson."});
    options.process(app);
    // Values below 1, or text that is not a number (toInt gives 0), are raised to 1.
    const int rounds = qMax(1, options.value("rounds").toInt());
    const int seconds = qMax(1, options.value("seconds").toInt());

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    // The 640x480 lesson is always measured; at the default 8 s each lesson is made 3 + 8 + 4 = 15
    // s long, past the 11 s a 1.0x play needs before its measurement ends.
    QList<QPair<QString, QSize>> lessons{{"S-480", QSize(640, 480)}};
    if (!options.isSet("no-720")) lessons.append({"S-720", QSize(1280, 720)});
    // Longer than the warm-up and the measurement at 1.0x: no play reaches the end.
    for (const auto& [code, size] : lessons)
        if (!library.makeLesson(code, size, kWarmUpMs / 1000 + seconds + 4)) return 1;
    library.writeIndex({"S-480", "S-720"});

    // Without mpv only the practice view is measured, and the mpv and ratio lines are left out.
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty())
        std::fprintf(stderr, "mpv is not installed (bash scripts/setup.sh bench): ours only\n");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf(
        "full screen play, screen %dx%d, %d rounds of %d s, CPU-s per s of play "
        "(process user+sys, all threads)\n",
        screen.width(), screen.height(), rounds, seconds);

    // Each call to the factory makes a fresh engine whose practice copies go to the run's
    // temporary folder.
    Runner runner(app, library, bench::benchEngineFactory(copies.path()), seconds);
    // One untimed play first: GStreamer's start-up falls outside the figures.
    runner.ours(lessons.front().first, 1.0);
    for (const auto& [code, size] : lessons) {
        std::vector<Play> ours1, ours05, zoomed4, theirs;
        // Within each round the kinds of play alternate, so a change of load on the machine
        // affects all of them alike rather than one batch.
        for (int round = 0; round < rounds; ++round) {
            ours1.push_back(runner.ours(code, 1.0));
            zoomed4.push_back(runner.ours(code, 1.0, 8));
            if (!mpv.isEmpty()) theirs.push_back(runner.mpv(mpv, library.lessonFile(code)));
            ours05.push_back(runner.ours(code, 0.5));
        }
        // shownSize comes from the latest practice-view play of this lesson, the 0.5x one.
        std::printf("%dx%d MPEG-1, 25 fps, shown at %dx%d (%s):\n", size.width(), size.height(),
                    runner.shownSize().width(), runner.shownSize().height(),
                    qPrintable(bench::loadAverage()));
        std::printf("  practice view 1.0x  %.3f CPU-s/s  (%.1f frames painted/s; X server %.3f)\n",
                    cpuMedian(ours1), fpsMedian(ours1), serverMedian(ours1));
        if (!mpv.isEmpty()) {
            std::printf("  mpv --vo=x11 --fs   %.3f CPU-s/s  (X server %.3f)\n", cpuMedian(theirs),
                        serverMedian(theirs));
            // The ratio of the two medians: for example 0.30 against 0.25 CPU-s/s prints 1.20,
            // above the target.
            std::printf("  practice view / mpv %.2f  (target <= 1.00)\n",
                        cpuMedian(ours1) / cpuMedian(theirs));
        }
        std::printf("  practice view 0.5x  %.3f CPU-s/s  (%.1f frames painted/s; X server %.3f)\n",
                    cpuMedian(ours05), fpsMedian(ours05), serverMedian(ours05));
        std::printf("  1.0x zoomed 4x      %.3f CPU-s/s  (%.1f frames painted/s; X server %.3f)\n",
                    cpuMedian(zoomed4), fpsMedian(zoomed4), serverMedian(zoomed4));
        // The cost of zoom as a ratio of medians: 0.33 against 0.30 CPU-s/s prints 1.10, the limit
        // of the target.
        std::printf("  zoomed 4x / 1x      %.2f  (target <= 1.10)\n",
                    cpuMedian(zoomed4) / cpuMedian(ours1));
    }
    return 0;
}
