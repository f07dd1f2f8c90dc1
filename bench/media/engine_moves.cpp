// Figures of the media engine's moves, from the numbers that the frames of generated lessons
// carry in their picture, printed only:
//  - speed changes while playing: the time until the picture moves on, the jump (frames
//    skipped past the next one) and the longest time the picture stands still in the second
//    after the change (from the change to its first move, and between its moves after);
//  - 50 random seeks in a 30-s MPEG-1 lesson: the frame shown against the frame asked for,
//    and the time until it shows, in the lesson itself (key frames only) and once its
//    practice copy is in use; 30 frame steps forward and 30 back;
//  - the first frame after Play, in a new engine and in one that played before.
//
// Needs ffmpeg (STEPVIEW_FFMPEG or on the path). Frames go to the engine's own sink, sound to
// a sink that discards it: QT_QPA_PLATFORM=offscreen bench_media_engine_moves does; the run
// target runs it under xvfb-run like the other media benchmarks.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "media/gst_media_engine.h"
#include "media/practice_copy.h"
#include "player/headless_media.h"
#include "tests/media/numbered_video.h"

using namespace stepview;
using media::testing::frameNumber;

namespace {

constexpr int kFrameMs = 40;  // the lessons' 25 frames a second

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maxOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2).trimmed();
}

bool runUntil(const std::function<bool()>& done, int boundMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

// An engine and every frame it handed over: when (ms on a clock of its own) and its number.
struct Watched {
    explicit Watched(const QString& copies) : engine(copies) {
        clock.start();
        engine.setCallbacks({.changed = {},
                             .failed = [this] { failed = true; },
                             .frame =
                                 [this](const QImage& image) {
                                     times.push_back(clock.nsecsElapsed() / 1e6);
                                     numbers.push_back(frameNumber(image));
                                 },
                             .ended = [this] { ended = true; }});
    }
    int number() const { return numbers.empty() ? -1 : numbers.back(); }
    double now() const { return clock.nsecsElapsed() / 1e6; }
    size_t count() const { return numbers.size(); }
    // Waits for a frame after the frame counted first; its number.
    int next(size_t first) {
        runUntil([&] { return count() > first || failed; });
        return count() > first ? numbers[first] : -1;
    }

    media::GstMediaEngine engine;
    QElapsedTimer clock;
    std::vector<double> times;
    std::vector<int> numbers;
    bool failed = false;
    bool ended = false;
};

void rateChanges(const QString& lesson) {
    Watched w{QString()};
    w.engine.setSource(QUrl::fromLocalFile(lesson));
    w.engine.seek(1000);
    w.next(0);
    runFor(300);
    const double rates[] = {0.5, 1.0, 2.0, 1.0, 0.75, 1.25, 0.5, 1.5, 1.0, 0.25, 1.0, 2.0};
    std::vector<double> movesOn, jumps, freezes, normalGap;
    w.engine.play();
    runFor(800);
    for (double rate : rates) {
        if (w.engine.frameTime() > 24000) {  // room for the next change
            w.engine.seek(1000);
            runFor(800);
        }
        const size_t first = w.count();
        const int before = w.number();
        const double at = w.now();
        w.engine.setRate(rate);
        runFor(1000);
        // Still: from the call to the picture's first change, and between its changes after.
        double moved = -1;
        int jump = 0;
        double longest = 0;
        int shown = before;
        double since = at;
        for (size_t i = first; i < w.count(); ++i) {
            if (w.numbers[i] == shown) continue;
            if (moved < 0) {
                moved = w.times[i] - at;
                jump = w.numbers[i] - before - 1;
            }
            longest = std::max(longest, w.times[i] - since);
            since = w.times[i];
            shown = w.numbers[i];
        }
        movesOn.push_back(moved);
        jumps.push_back(jump);
        freezes.push_back(longest);
        normalGap.push_back(kFrameMs / rate);
        std::printf(
            "  %.2fx: moves on after %5.1f ms, jump %+d frames, longest still %5.1f ms "
            "(a frame lasts %.0f ms at this speed)\n",
            rate, moved, jump, longest, kFrameMs / rate);
    }
    std::vector<double> absJumps;
    std::vector<double> overFrame;
    for (size_t i = 0; i < jumps.size(); ++i) {
        absJumps.push_back(std::abs(jumps[i]));
        overFrame.push_back(freezes[i] - normalGap[i]);
    }
    std::printf(
        "  median / worst: moves on %.1f / %.1f ms, |jump| %.0f / %.0f frames, longest "
        "still %.1f / %.1f ms (beyond a frame's own time: %.1f / %.1f ms)\n",
        median(movesOn), maxOf(movesOn), median(absJumps), maxOf(absJumps), median(freezes),
        maxOf(freezes), median(overFrame), maxOf(overFrame));
}

struct SeekFigures {
    int exact = 0;  // within one frame
    std::vector<double> errors;
    std::vector<double> times;
};

SeekFigures seeks(Watched& w, const std::vector<int>& targets) {
    SeekFigures f;
    for (int ms : targets) {
        const size_t first = w.count();
        const double at = w.now();
        w.engine.seek(ms);
        w.next(first);
        runFor(150);  // the seek lands whole before the next; paused, its frame stays
        const int shown = w.number();
        // The time until that frame first showed.
        double time = -1;
        for (size_t i = first; i < w.count() && time < 0; ++i)
            if (w.numbers[i] == shown) time = w.times[i] - at;
        f.times.push_back(time);
        const int error = shown - ms / kFrameMs;
        f.errors.push_back(error);
        f.exact += std::abs(error) <= 1;
    }
    return f;
}

void printSeeks(const char* name, const SeekFigures& f) {
    std::vector<double> absErrors;
    for (double e : f.errors) absErrors.push_back(std::abs(e));
    std::printf(
        "  %s: %d of %zu within one frame; |error| median %.0f, worst %.0f frames "
        "(%+.0f ... %+.0f); time to the frame median %.1f ms, worst %.1f ms\n",
        name, f.exact, f.errors.size(), median(absErrors), maxOf(absErrors),
        *std::min_element(f.errors.begin(), f.errors.end()),
        *std::max_element(f.errors.begin(), f.errors.end()), median(f.times), maxOf(f.times));
}

void seeksAndSteps(const QString& lesson) {
    std::mt19937 random(18);
    std::uniform_int_distribution<int> at(0, 29 * 1000);
    std::vector<int> targets;
    for (int i = 0; i < 50; ++i) targets.push_back(at(random));

    {
        Watched original{QString()};  // no copies: the lesson itself
        original.engine.setSource(QUrl::fromLocalFile(lesson));
        original.engine.seek(0);
        original.next(0);
        runFor(200);
        printSeeks("in the lesson (.mpg, no copy)", seeks(original, targets));
    }

    QTemporaryDir cache;
    Watched w(cache.path());
    w.engine.setSource(QUrl::fromLocalFile(lesson));
    QElapsedTimer made;
    made.start();
    w.engine.seek(0);  // asks for the copy
    w.next(0);
    if (!runUntil([&] { return !QDir(cache.path()).entryList({"*.mkv"}).isEmpty(); }, 120000)) {
        std::printf("  no practice copy was made\n");
        return;
    }
    std::printf("  practice copy ready %.2f s after the first seek\n", made.elapsed() / 1000.0);
    const size_t first = w.count();
    w.engine.seek(600);  // takes the copy up
    w.next(first);
    runFor(300);
    printSeeks("in the practice copy (.mkv)", seeks(w, targets));

    const size_t before = w.count();
    w.engine.seek(12000);
    w.next(before);
    runFor(200);
    int exact[2] = {0, 0};
    std::vector<double> times[2];
    for (int direction : {1, -1}) {
        const int d = direction > 0 ? 0 : 1;
        for (int i = 0; i < 30; ++i) {
            const int from = w.number();
            const size_t count = w.count();
            const double t = w.now();
            w.engine.step(direction);
            const int shown = w.next(count);
            times[d].push_back(w.times.size() > count ? w.times[count] - t : -1);
            exact[d] += shown == from + direction;
            runFor(30);
        }
    }
    std::printf("  30 steps forward: %d showed the next frame, median %.1f ms each (worst %.1f)\n",
                exact[0], median(times[0]), maxOf(times[0]));
    std::printf("  30 steps back: %d showed the frame before, median %.1f ms each (worst %.1f)\n",
                exact[1], median(times[1]), maxOf(times[1]));
}

void firstFrames(const QString& lesson) {
    std::vector<double> fresh, again;
    double firstOfProcess = -1;
    for (int round = 0; round < 9; ++round) {
        Watched w{QString()};
        double at = w.now();
        w.engine.setSource(QUrl::fromLocalFile(lesson));
        w.engine.play();
        w.next(0);
        const double one = w.times.empty() ? -1 : w.times[0] - at;
        if (firstOfProcess < 0) {
            firstOfProcess = one;
        } else {
            fresh.push_back(one);
        }
        runFor(300);
        w.engine.stop();
        const size_t count = w.count();
        at = w.now();
        w.engine.setSource(QUrl::fromLocalFile(lesson));
        w.engine.play();
        w.next(count);
        again.push_back(w.times.size() > count ? w.times[count] - at : -1);
        w.engine.stop();
    }
    std::printf(
        "  first of the process %.1f ms; a new engine median %.1f ms (worst %.1f); the "
        "same engine again median %.1f ms (worst %.1f)\n",
        firstOfProcess, median(fresh), maxOf(fresh), median(again), maxOf(again));
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString lesson = folder.filePath("lesson.mpg");
    const QString copy = folder.filePath("lesson.mkv");
    const QString played = folder.filePath("play.mpg");
    media::testing::NumberedVideo video = media::testing::NumberedVideo::lasting(30);
    media::testing::NumberedVideo small = media::testing::NumberedVideo::lasting(5);
    small.size = QStringLiteral("640x480");
    const std::atomic<bool> cancel{false};
    if (!media::testing::makeNumberedVideo(lesson, video) ||
        !media::testing::makeNumberedVideo(played, small) ||
        !media::copyToMatroska(lesson, copy, cancel).isEmpty()) {
        std::fprintf(stderr, "cannot make the lessons (ffmpeg)\n");
        return 1;
    }

    std::printf("First frame after Play, 5-s 640x480 MPEG-1 lesson (load %s)\n",
                qPrintable(loadAverage()));
    firstFrames(played);

    std::printf("Speed changes while playing, 30-s 320x240 lesson's practice copy (load %s)\n",
                qPrintable(loadAverage()));
    rateChanges(copy);

    std::printf("50 random seeks, 30-s 320x240 MPEG-1 lesson, 25 frames/s (load %s)\n",
                qPrintable(loadAverage()));
    seeksAndSteps(lesson);
    std::printf("(load at the end %s)\n", qPrintable(loadAverage()));
    return 0;
}
