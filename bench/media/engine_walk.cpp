// The long random walk through the real engine, on a loaded machine: several thousand actions
// a dancer makes in the practice view (plays, pauses, Home, seeks, steps, speeds, the loop,
// count-ins, lessons changed by Page Up and Page Down), some hard on each other, on generated
// lessons whose frames carry their number, while two busy loops keep the processor loaded.
// Prints the count of actions and of stalls: times the engine read playing while the frame on
// show stood still for more than 500 ms, and of those, plays that never went on (5 s); each
// stall with the actions that led to it.
//
//   bench_media_engine_walk [ACTIONS [SEED]]      (3000 actions, seed 29 by default)
//
// The media layer is made ready first, as the viewer does, by showing the first lesson once;
// STEPVIEW_WALK_COLD=1 leaves that out, the first action then waiting for the first load.
//
// Needs ffmpeg (STEPVIEW_FFMPEG or on the path). Frames go to the engine's own sink; the sound
// goes to a sink that discards it unless GST_PLUGIN_FEATURE_RANK says otherwise (with
// GST_PLUGIN_FEATURE_RANK=pulsesink:MAX and a sound server, through the server).
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "media/gst_media_engine.h"
#include "player/headless_media.h"
#include "tests/media/engine_walk.h"
#include "tests/media/numbered_video.h"

using namespace stepview;

namespace {

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2).trimmed();
}

// Two loops that keep two cores busy until the walk ends.
class Load {
public:
    Load() {
        for (int i = 0; i < 2; ++i)
            loops_.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~Load() {
        stop_ = true;
        for (std::thread& loop : loops_) loop.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> loops_;
};

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    QApplication app(argc, argv);
    const int actions = argc > 1 ? std::atoi(argv[1]) : 3000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 29;
    QTemporaryDir folder;
    QTemporaryDir copies;
    const QStringList names = {"long.mpg", "short.mpg", "long.mkv"};
    QStringList lessons;
    for (const QString& name : names) lessons << folder.filePath(name);
    media::testing::NumberedVideo shorter = media::testing::NumberedVideo::lasting(3);
    if (!folder.isValid() || !copies.isValid() ||
        !media::testing::makeNumberedVideo(lessons[0], media::testing::NumberedVideo::lasting(8)) ||
        !media::testing::makeNumberedVideo(lessons[1], shorter) ||
        !media::testing::makeNumberedVideo(lessons[2], media::testing::NumberedVideo::lasting(8))) {
        std::fprintf(stderr, "cannot make the lessons with ffmpeg\n");
        return 1;
    }
    media::GstMediaEngine engine(copies.path());
    if (!engine.started()) {
        std::fprintf(stderr, "the media engine cannot be started\n");
        return 1;
    }
    // As the viewer has the media layer get ready before a lesson is opened (prepare()): the
    // first load in a process also loads the demuxers, decoders and sound output, seconds on
    // a loaded machine, which no action of the walk is to blame for. The first lesson is
    // shown once, and unloaded.
    const bool warm = qEnvironmentVariable("STEPVIEW_WALK_COLD") != QLatin1String("1");
    if (warm) {
        bool shown = false;
        player::MediaEngine::Callbacks callbacks;
        callbacks.frame = [&](const QImage&) { shown = true; };
        engine.setCallbacks(callbacks);
        engine.setSource(QUrl::fromLocalFile(lessons[0]));
        engine.seek(0);
        QDeadlineTimer bound(20000);
        while (!shown && !bound.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        engine.setCallbacks({});
        engine.setSource(QUrl());
    }
    std::printf("random walk of %d actions, seed %u, two busy loops; load average before %s\n",
                actions, seed, qPrintable(loadAverage()));
    std::fflush(stdout);
    media::testing::WalkFigures figures;
    {
        Load load;
        media::testing::EngineWalk walk(engine, lessons, seed);
        figures = walk.run(actions);
        std::printf("load average at the end %s\n", qPrintable(loadAverage()));
    }
    std::printf("actions:");
    for (const auto& [kind, count] : figures.byKind) std::printf(" %s %d", qPrintable(kind), count);
    std::printf(
        "\n%d actions; stalls (playing, the frame still over %d ms): %d; plays that never "
        "went on: %d; longest still %lld ms\n",
        figures.actions, media::testing::EngineWalk::kStallMs, figures.stalls, figures.stuck,
        static_cast<long long>(figures.longestStillMs));
    for (const QString& report : figures.stallReports) std::printf("%s\n", qPrintable(report));
    return 0;
}
