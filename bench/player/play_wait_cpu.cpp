// CPU time of the process while a lesson video plays, for three ways of waiting for its
// end: the application's play wait, a bare event loop that is told when the play stops,
// and a loop that processes events without ever sleeping. Prints figures only.
//
// Run under a virtual display: xvfb-run -a -s "-screen 0 1280x1024x24" bench_play_wait_cpu
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/support/clocks.h"
#include "media/gst_media_engine.h"
#include "player/headless_media.h"
#include "player/play_wait.h"
#include "player/qt_video_player.h"

using namespace stepview::player;

using stepview::bench::cpuSeconds;
using stepview::bench::wallSeconds;

namespace {

const QString kLesson = QStringLiteral("c:\\cvglim\\av\\BENCH.mpg");
constexpr int kSeconds = 5;
constexpr int kRounds = 3;

void playWait(QtVideoPlayer& player) {
    waitUntilStopped(player);
}

void bareLoop(QtVideoPlayer& player) {
    QEventLoop loop;
    QObject::connect(&player, &QtVideoPlayer::playStateChanged, &loop, [&loop](int state) {
        if (state == Stopped) loop.quit();
    });
    if (player.playState() != Stopped) loop.exec();
}

void busyLoop(QtVideoPlayer& player) {
    while (player.playState() != Stopped) QCoreApplication::processEvents();
}

struct Way {
    const char* name;
    std::function<void(QtVideoPlayer&)> wait;
    std::vector<double> cpu;
    std::vector<double> wall;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    testing::prepareHeadlessMedia();
    QApplication app(argc, argv);

    QTemporaryDir drive;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive.path()));
    QDir().mkpath(drive.filePath("cvglim/av"));
    if (!testing::makeLessonVideo(drive.filePath("cvglim/av/BENCH.mpg"), kSeconds)) {
        std::fprintf(stderr, "cannot make the lesson video (ffmpeg)\n");
        return 1;
    }

    QWidget window;
    window.resize(1000, 800);
    window.show();
    QtVideoPlayer player(&window, stepview::media::linkedMediaEngine());
    player.setVisible(true);
    player.setWidth(10575);  // the smaller build's player size
    player.setHeight(8475);

    // One play first, so that the media layer's start-up costs fall outside the figures.
    player.setURL(kLesson);
    bareLoop(player);

    std::vector<Way> ways = {{"bare event loop", bareLoop, {}, {}},
                             {"play wait", playWait, {}, {}},
                             {"busy processEvents", busyLoop, {}, {}}};
    for (int round = 0; round < kRounds; ++round) {
        for (Way& way : ways) {
            player.setURL(kLesson);
            player.controls().play();
            const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
            way.wait(player);
            way.cpu.push_back(cpuSeconds() - cpu0);
            way.wall.push_back(wallSeconds() - wall0);
        }
    }

    std::printf("%d-second lesson, %d rounds, medians (process CPU incl. media threads)\n",
                kSeconds, kRounds);
    const double base = median(ways[0].cpu);
    for (const Way& way : ways) {
        std::printf("  %-20s cpu %6.3f s  wall %6.3f s  cpu/bare %5.2f  (runs:", way.name,
                    median(way.cpu), median(way.wall), median(way.cpu) / base);
        for (double c : way.cpu) std::printf(" %.3f", c);
        std::printf(")\n");
    }
    return 0;
}
