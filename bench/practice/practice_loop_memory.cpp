// Resident memory of the process while the practice view loops a 2-s section of a lesson for
// a long time (10 minutes unless told), printed only: at the view's opening, after a warm-up
// (the practice copy in use, the first repeats done), its highest after that, at the end, and
// a sample each minute. The growth from the warm-up to the end should stay below 5 MB.
//
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_loop_memory [--seconds S]
#include <malloc.h>

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "media/gst_media_engine.h"
#include "player/headless_media.h"
#include "practice/practice_window.h"
#include "store/practice_memory.h"

using namespace stepview;
using bench::wallSeconds;

namespace {

// What the process's heap holds in use (all arenas, mapped blocks included), in MiB: apart
// from the resident memory, which also counts pages that the heap holds free.
double heapInUseMiB() {
    // mallinfo2 reports size_t fields: uordblks counts bytes handed out from the heap's arenas,
    // and hblkhd counts bytes in blocks the allocator mapped on its own for large requests.
    const struct mallinfo2 heap = mallinfo2();
    // Bytes are divided by 1 048 576, so 3 145 728 bytes in use reads as 3.00 MiB.
    return double(heap.uordblks + heap.hblkhd) / (1 << 20);
}

// The engine alone loops from 2 s to 4 s: at the first frame from B on, a seek back to A.
int engineLoop(const QString& file, const QString& copies, int seconds, int warmUp) {
    // The factory is called once here, and the unique_ptr owns the engine until the function
    // returns.
    std::unique_ptr<player::MediaEngine> engine = bench::benchEngineFactory(copies)();
    // The frame callback reaches the engine through this plain pointer. It stays valid because the
    // callbacks are cleared before the engine goes.
    player::MediaEngine* e = engine.get();
    int loops = 0;
    player::MediaEngine::Callbacks callbacks;
    // Each frame at or past B (4000 ms) sends the engine back to A (2000 ms) and counts one loop.
    callbacks.frame = [&](const QImage&) {
        if (e->frameTime() >= 4000) {
            e->seek(2000);
            ++loops;
        }
    };
    engine->setCallbacks(callbacks);
    engine->setSource(QUrl::fromLocalFile(file));
    // Seeking to A before play makes the first pass start inside the section.
    engine->seek(2000);
    engine->play();
    std::printf("engine alone, A-B loop 2.0-4.0 s for %d s (%s)\n", seconds,
                qPrintable(bench::loadAverage()));
    std::vector<double> resident, heap;
    QTimer sampler;
    sampler.setInterval(1000);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        resident.push_back(bench::residentMiB());
        heap.push_back(heapInUseMiB());
        // With one sample a second, every 60th sample prints a line, once a minute.
        if (resident.size() % 60 == 0)
            std::printf("  %3zu min  %.1f MiB resident, %.2f MiB heap in use  %d loops\n",
                        resident.size() / 60, resident.back(), heap.back(), loops);
        // Flushing shows progress at once even when stdout goes to a file or pipe.
        std::fflush(stdout);
    });
    sampler.start();
    // Sampling stops after the requested number of one-second ticks, or after the time limit of
    // seconds plus 30 s. For 600 s, that limit is 630 000 ms.
    bench::runUntil([&] { return int(resident.size()) >= seconds; }, (seconds + 30) * 1000);
    sampler.stop();
    // The callbacks are cleared before stop, so the frame lambda, which refers to this function's
    // locals, is no longer called.
    engine->setCallbacks({});
    engine->stop();
    // Sample n is taken after n seconds and stored at index n-1. A 20 s warm-up reads index 19,
    // and a 0 s warm-up reads index 0.
    const size_t warmAt = size_t(qMax(0, warmUp - 1));
    std::printf(
        "after %d s: %.1f MiB resident, %.2f MiB heap; end %.1f (%+.2f), %.2f (%+.2f); "
        "%d loops (%s)\n",
        warmUp, resident[warmAt], heap[warmAt], resident.back(), resident.back() - resident[warmAt],
        heap.back(), heap.back() - heap[warmAt], loops, qPrintable(bench::loadAverage()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription("Memory of the practice view over a long A-B loop.");
    options.addHelpOption();
    options.addOption({"seconds", "How long the loop plays.", "s", "600"});
    options.addOption({"warm-up", "Seconds before the starting figure is taken.", "s", "20"});
    options.addOption(
        {"play-through", "No loop: the lesson plays on from its start, for comparison."});
    options.addOption({"engine-only",
                       "The media engine alone, without the view, seeking from B back to A, "
                       "for comparison."});
    options.process(app);
    const int seconds = qMax(1, options.value("seconds").toInt());
    // The warm-up is bounded to 0..seconds, so the sample after the warm-up lies within a full
    // run's samples.
    const int warmUp = qBound(0, options.value("warm-up").toInt(), seconds);
    const bool loopOn = !options.isSet("play-through");

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString code = QStringLiteral("L-1");
    // For a loop, 8 s is enough to hold the 2–4 s section. For a play-through, the lesson must
    // outlast the run plus its 30 s limit.
    if (!library.makeLesson(code, QSize(640, 480), loopOn ? 8 : seconds + 30)) return 1;
    library.writeIndex({code});
    {
        // This memory only writes the A-B section and is then dropped. The view gets a fresh
        // PracticeMemory loaded from what was saved here.
        store::PracticeMemory memory;
        memory.load();
        store::LessonPractice loop;
        loop.a = 2000;
        loop.b = 4000;
        loop.loop = loopOn;
        memory.remember(code, loop);
        QString error;
        if (!memory.save(&error)) {
            std::fprintf(stderr, "cannot write the practice memory: %s\n", qPrintable(error));
            return 1;
        }
    }

    // In engine-only mode, the run leaves before any view is made.
    if (options.isSet("engine-only"))
        return engineLoop(library.lessonFile(code), copies.path(), seconds, warmUp);

    media::GstMediaEngine* engine = nullptr;
    store::PracticeMemory memory;
    memory.load();
    // This is taken before the view exists, as a baseline for the opening figure.
    const double atStart = bench::residentMiB();
    auto* view = new practice::PracticeWindow(
        {code}, 0, bench::benchEngineFactory(copies.path(), &engine), memory);
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) {
        std::fprintf(stderr, "the practice view is not shown\n");
        return 1;
    }
    std::printf("%s of a 640x480 MPEG-1 lesson for %d s, view %dx%d (%s)\n",
                loopOn ? "A-B loop 2.0-4.0 s" : "play from the start", seconds, view->width(),
                view->height(), qPrintable(bench::loadAverage()));

    std::vector<double> samples;  // one a second
    std::vector<double> heap;
    QTimer sampler;
    sampler.setInterval(1000);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        samples.push_back(bench::residentMiB());
        heap.push_back(heapInUseMiB());
        const int elapsed = int(samples.size());
        if (elapsed % 60 == 0)
            std::printf("  %3d min  %.1f MiB resident, %.2f MiB heap in use  %d loops  (%s)\n",
                        elapsed / 60, samples.back(), heap.back(), view->loop().repeatsCompleted(),
                        qPrintable(bench::loadAverage()));
        std::fflush(stdout);
    });
    // This is taken after the view is shown and exposed, before any sampling.
    const double opened = bench::residentMiB();
    sampler.start();
    bench::runUntil([&] { return int(samples.size()) >= seconds; }, (seconds + 30) * 1000);
    sampler.stop();
    const int loops = view->loop().repeatsCompleted();
    const QString played = engine ? engine->playedFile() : QString();
    view->close();
    // Delivering deferred deletions frees the closed view's objects before the figures are
    // printed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Samples are empty only if the time limit passed before the first tick.
    if (samples.empty()) return 1;
    const size_t warmAt = size_t(qMax(0, warmUp - 1));
    const double warm = samples[warmAt];
    // The maximum after the warm-up is taken from the same index as warm onward.
    const std::vector<double> after(samples.begin() + qMax(0, warmUp - 1), samples.end());
    const double end = samples.back();
    std::printf(
        "resident memory (MiB): before the view %.1f, open %.1f, after %d s %.1f, "
        "max after that %.1f, end %.1f\n",
        atStart, opened, warmUp, warm, bench::maximum(after), end);
    std::printf(
        "growth after the warm-up: %+.2f MiB at the end, %+.2f MiB at most "
        "(target < 5 MB, 4.77 MiB); from the opening %+.2f MiB\n",
        end - warm, bench::maximum(after) - warm, end - opened);
    std::printf("heap in use (MiB): after %d s %.2f, end %.2f (%+.2f)\n", warmUp, heap[warmAt],
                heap.back(), heap.back() - heap[warmAt]);
    std::printf("loops completed %d in %zu s; played from %s (%s)\n", loops, samples.size(),
                played.endsWith(".mkv") ? "the practice copy" : "the lesson file",
                qPrintable(bench::loadAverage()));
    return 0;
}
