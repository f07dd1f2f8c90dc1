// Figures of the viewer's playback, printed only:
//  - an auto-advance run over 999 lessons with the scripted player: time, stack per lesson
//    and in all, resident memory before, after and at its peak;
//  - process CPU while a 5-second lesson plays in the viewer, against a minimal program that
//    plays the same file with the same player and the same wait (median of 5, alternating);
//  - process CPU for 5 seconds of auto-repeat on a missing video, against the idle viewer.
//
// Run under a virtual display: xvfb-run -a -s "-screen 0 1280x1024x24" bench_viewer_playback
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/screens.h"
#include "bench/support/clocks.h"
#include "bench/support/lesson_index.h"
#include "media/gst_media_engine.h"
#include "platform/testing/recording_services.h"
#include "player/headless_media.h"
#include "player/play_wait.h"
#include "player/qt_video_player.h"
#include "player/scripted_player.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/main_stack.h"
#include "viewer/viewer_screen.h"

using namespace stepview;

using stepview::bench::cpuSeconds;
using stepview::bench::wallSeconds;

namespace {

constexpr int kSeconds = 5;
constexpr int kRounds = 5;
constexpr int kLessons = 999;

double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1 << 20) : 0;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void click(QWidget* window, QWidget* area) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      area->mapTo(window, area->rect().center()));
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Viewer {
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<Screens> screens;
    ViewerScreen* screen = nullptr;

    explicit Viewer(PlayerFactory makePlayer) {
        program = std::make_unique<Program>(Program{.profile = profile1024(),
                                                    .os = doubles.services(),
                                                    .makePlayer = std::move(makePlayer)});
        screens = std::make_unique<Screens>(*program);
        screen = &static_cast<ViewerScreen&>(screens->form(ScreenId::Viewer));
        screen->showForm();
        if (!QTest::qWaitForWindowExposed(screen))
            std::fprintf(stderr, "the viewer is not shown\n");
    }
};

void autoAdvanceRun() {
    QStringList codes;
    for (int i = 0; i < kLessons; ++i) codes << QStringLiteral("L-%1").arg(i);
    bench::writeLessonIndex(codes);
    player::ScriptedPlayer* scripted = nullptr;
    Viewer viewer([&](QWidget* window) -> std::unique_ptr<player::VideoPlayer> {
        auto made = std::make_unique<player::ScriptedPlayer>(window);
        scripted = made.get();
        return made;
    });
    scripted->setPlaysEndAfterReads(1);
    std::vector<const char*> depth;
    depth.reserve(kLessons);
    scripted->setWhilePlaying([&](int) {
        char here;
        depth.push_back(&here);
    });
    const double before = residentMiB();
    const double wall0 = wallSeconds();
    click(viewer.screen, viewer.screen->advanceOnButton);
    const double wall = wallSeconds() - wall0;
    const double after = residentMiB();
    const std::ptrdiff_t all = depth.empty() ? 0 : depth.front() - depth.back();
    std::printf("auto-advance over %d lessons (scripted player): %zu plays in %.3f s\n", kLessons,
                depth.size(), wall);
    std::printf("  stack: %td bytes per lesson, %td bytes in all; reserved %zu bytes (%.1fx)\n",
                all / (kLessons - 1), all, kMainStackBytes, double(kMainStackBytes) / double(all));
    std::printf("  resident: %.1f MiB before, %.1f MiB after (growth %.1f MiB), peak %.1f MiB\n",
                before, after, after - before, peakResidentMiB());
}

}  // namespace

int main(int argc, char** argv) {
    reserveMainStack();
    player::testing::prepareHeadlessMedia();
    QApplication app(argc, argv);
    QTemporaryDir drive;
    qputenv("STEPVIEW_DRIVE_C", QFile::encodeName(drive.path()));
    QDir().mkpath(drive.filePath("cvglim/wd"));
    QDir().mkpath(drive.filePath("cvglim/av"));

    autoAdvanceRun();

    if (!player::testing::makeLessonVideo(drive.filePath("cvglim/av/A-0.mpg"), kSeconds)) {
        std::fprintf(stderr, "cannot make the lesson video (ffmpeg)\n");
        return 1;
    }
    bench::writeLessonIndex({"A-0", "M-1"});  // M-1 has no video

    // The minimal program: the same player on a plain window, the same wait.
    QWidget window;
    window.resize(1000, 800);
    window.show();
    player::QtVideoPlayer bare(&window, media::linkedMediaEngine());
    bare.setVisible(true);
    bare.setWidth(10575);
    bare.setHeight(8475);

    Viewer viewer([](QWidget* w) -> std::unique_ptr<player::VideoPlayer> {
        return std::make_unique<player::QtVideoPlayer>(w, media::linkedMediaEngine());
    });
    ViewerScreen& v = *viewer.screen;
    v.lessonList->setListPosition(0);

    // One play of each first, so that start-up costs fall outside the figures.
    bare.setURL(QStringLiteral("c:\\cvglim\\av\\A-0.mpg"));
    player::waitUntilStopped(bare);
    click(&v, v.playButton);

    std::vector<double> bareCpu, viewerCpu;
    for (int round = 0; round < kRounds; ++round) {
        double cpu0 = cpuSeconds();
        bare.setURL(QStringLiteral("c:\\cvglim\\av\\A-0.mpg"));
        bare.controls().play();
        player::waitUntilStopped(bare);
        bareCpu.push_back(cpuSeconds() - cpu0);

        cpu0 = cpuSeconds();
        click(&v, v.playButton);
        viewerCpu.push_back(cpuSeconds() - cpu0);
    }
    bare.setVisible(false);
    std::printf("%d-second lesson, %d rounds, median process CPU (media threads included)\n",
                kSeconds, kRounds);
    std::printf("  minimal program %.3f s, viewer %.3f s: viewer/minimal %.2f\n", median(bareCpu),
                median(viewerCpu), median(viewerCpu) / median(bareCpu));

    // Auto-repeat on a missing video, ended by a click on Stop after 5 seconds, against the
    // idle viewer for as long with the same selection and Stop click.
    click(&v, v.stopButton);
    std::vector<double> idleCpu, repeatCpu;
    for (int round = 0; round < kRounds; ++round) {
        // Idle, with the same two clicks (a missing lesson selected, Stop).
        double cpu0 = cpuSeconds();
        v.lessonList->setListPosition(1);
        runFor(kSeconds * 1000);
        click(&v, v.stopButton);
        idleCpu.push_back(cpuSeconds() - cpu0);
        v.lessonList->setListPosition(0);

        v.lessonList->setListPosition(1);
        QTimer::singleShot(kSeconds * 1000, &v, [&v] { click(&v, v.stopButton); });
        cpu0 = cpuSeconds();
        click(&v, v.repeatOnButton);
        repeatCpu.push_back(cpuSeconds() - cpu0);
    }
    std::printf(
        "auto-repeat on a missing video for %d s: idle viewer %.4f s, repeating %.4f s "
        "(ratio %.2f)\n",
        kSeconds, median(idleCpu), median(repeatCpu),
        median(repeatCpu) / std::max(median(idleCpu), 1e-4));
    return 0;
}
