// CPU of a play on the media engine, printed only (process user + system time per second of
// wall-clock play, medians of interleaved rounds):
//  - a 5-second 640 x 480 MPEG-1 lesson played in the viewer at 1.0x, against
//    gst-launch-1.0 playing the same file with playbin to an X window sink, at the video's own
//    size and scaled to the size the viewer shows it at; each whole, and
//    each less the play of a 1-second cut of the lesson, which leaves the play without its
//    start (the launcher's process start, the viewer's loading of the file);
//  - the same lesson played by the engine into a plain window of the viewer's player size at
//    1.0x and at 0.5x (the sound's pitch kept by the tempo filter).
// The sound goes to a sink that discards it, in both programs.
//
// Needs gst-launch-1.0 and ximagesink: bash scripts/setup.sh bench installs them. Run under a
// virtual display: xvfb-run -a -s "-screen 0 1280x1024x24" bench_media_play_cpu
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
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
#include "player/qt_video_player.h"
#include "player/video_surface.h"
#include "program/layout_profile.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/library_paths.h"
#include "store/record_file.h"
#include "viewer/main_stack.h"
#include "viewer/viewer_screen.h"

extern char** environ;

using namespace stepview;

using stepview::bench::cpuSeconds;
using stepview::bench::wallSeconds;

namespace {

constexpr int kSeconds = 5;
constexpr int kRounds = 7;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

void click(QWidget* window, QWidget* area) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      area->mapTo(window, area->rect().center()));
}

struct Viewer {
    platform::testing::RecordingServices doubles;
    std::unique_ptr<Program> program;
    std::unique_ptr<Screens> screens;
    ViewerScreen* screen = nullptr;

    Viewer() {
        program = std::make_unique<Program>(Program{
            .profile = profile1024(),
            .os = doubles.services(),
            .makePlayer = [](QWidget* w) -> std::unique_ptr<player::VideoPlayer> {
                return std::make_unique<player::QtVideoPlayer>(w, media::linkedMediaEngine());
            }});
        screens = std::make_unique<Screens>(*program);
        screen = &static_cast<ViewerScreen&>(screens->form(ScreenId::Viewer));
        screen->showForm();
        if (!QTest::qWaitForWindowExposed(screen))
            std::fprintf(stderr, "the viewer is not shown\n");
    }
};

// A play in the viewer: a click on Play, which returns when the play has ended.
struct Figure {
    double cpu = 0;
    double wall = 0;
    double perSecond() const { return wall > 0 ? cpu / wall : 0; }
};

Figure viewerPlay(Viewer& viewer, int position) {
    viewer.screen->lessonList->setListPosition(position);
    const double cpu0 = cpuSeconds();
    const double wall0 = wallSeconds();
    click(viewer.screen, viewer.screen->playButton);
    return {cpuSeconds() - cpu0, wallSeconds() - wall0};
}

// The whole run of gst-launch-1.0 on file, its CPU from the kernel's account of the child.
// With a picture size, the launcher scales the picture to it before the sink shows it, as
// the viewer scales it to its player area.
Figure launcherPlay(const QString& file, QSize picture = {}) {
    const QByteArray uri = "uri=" + QUrl::fromLocalFile(file).toEncoded();
    const QByteArray sink = picture.isEmpty()
                                ? QByteArray("video-sink=ximagesink")
                                : QStringLiteral(
                                      "video-sink=videoscale method=nearest-neighbour ! "
                                      "video/x-raw,width=%1,height=%2 ! ximagesink")
                                      .arg(picture.width())
                                      .arg(picture.height())
                                      .toLatin1();
    const char* argv[] = {"gst-launch-1.0", "-q",   "playbin", uri.constData(),
                          sink.constData(), nullptr};
    const double wall0 = wallSeconds();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::fprintf(stderr, "gst-launch-1.0 cannot be started\n");
        return {};
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = wallSeconds() - wall0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "gst-launch-1.0 failed on %s\n", qPrintable(file));
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// The engine's frames painted into a plain window of the viewer's player size, scaled to fit
// at their proportions, as the player paints them.
class FrameWindow : public QWidget {
public:
    explicit FrameWindow(QSize size) {
        resize(size);
        engine_.setCallbacks({.changed = {},
                              .failed = [this] { done_ = true; },
                              .frame =
                                  [this](const QImage& image) {
                                      image_ = image;
                                      update();
                                  },
                              .ended = [this] { done_ = true; }});
    }

    Figure play(const QString& file, double rate) {
        engine_.setSource(QUrl::fromLocalFile(file));
        engine_.setRate(rate);
        done_ = false;
        const double cpu0 = cpuSeconds();
        const double wall0 = wallSeconds();
        engine_.play();
        while (!done_) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return {cpuSeconds() - cpu0, wallSeconds() - wall0};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (image_.isNull()) return;
        QSize size = engine_.displaySize().isEmpty() ? image_.size() : engine_.displaySize();
        size.scale(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        painter.drawImage(target, image_);
    }

private:
    media::GstMediaEngine engine_{QString()};
    QImage image_;
    bool done_ = false;
};

void print(const char* name, const std::vector<Figure>& runs) {
    std::vector<double> perSecond, cpu, wall;
    for (const Figure& f : runs) {
        perSecond.push_back(f.perSecond());
        cpu.push_back(f.cpu);
        wall.push_back(f.wall);
    }
    std::printf("  %-48s %.3f CPU-s per s  (%.3f CPU-s in %.2f s)\n", name, median(perSecond),
                median(cpu), median(wall));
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
    const QString lesson = drive.filePath("cvglim/av/A-0.mpg");
    const QString cut = drive.filePath("cvglim/av/A-1.mpg");
    if (!player::testing::makeLessonVideo(lesson, kSeconds, QSize(640, 480), 3, 15) ||
        !player::testing::makeLessonVideo(cut, 1, QSize(640, 480), 3, 15)) {
        std::fprintf(stderr, "cannot make the lesson videos (ffmpeg)\n");
        return 1;
    }
    bench::writeLessonIndex({"A-0", "A-1"});

    Viewer viewer;
    // One of each first, so that loading plug-ins falls outside the figures.
    viewerPlay(viewer, 0);
    viewerPlay(viewer, 1);
    // The picture as large as the viewer's player area shows it.
    auto* surface = viewer.screen->findChild<player::VideoSurface*>();
    const QSize playerArea = surface ? surface->size() : QSize(705, 565);
    const QSize picture = QSize(640, 480).scaled(playerArea, Qt::KeepAspectRatio);
    std::printf("player area %dx%d%s\n", playerArea.width(), playerArea.height(),
                surface ? "" : " (not found: assumed)");
    FrameWindow window(playerArea);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window is not shown\n");
    launcherPlay(cut);
    launcherPlay(cut, picture);
    window.play(lesson, 1.0);

    const QString loadBefore = loadAverage();
    std::vector<Figure> inViewer, viewerCut, launcher, launcherCut, scaled, scaledCut, at1, atHalf;
    for (int round = 0; round < kRounds; ++round) {
        inViewer.push_back(viewerPlay(viewer, 0));
        viewerCut.push_back(viewerPlay(viewer, 1));
        launcher.push_back(launcherPlay(lesson));
        launcherCut.push_back(launcherPlay(cut));
        scaled.push_back(launcherPlay(lesson, picture));
        scaledCut.push_back(launcherPlay(cut, picture));
        at1.push_back(window.play(lesson, 1.0));
        atHalf.push_back(window.play(lesson, 0.5));
    }
    std::printf("%d-s 640x480 MPEG-1 lesson with an MP2 tone, %d interleaved rounds, medians\n",
                kSeconds, kRounds);
    std::printf("(load average before %s, after %s)\n", qPrintable(loadBefore),
                qPrintable(loadAverage()));
    print("viewer, Play at 1.0x", inViewer);
    print("viewer, 1-s cut of the lesson", viewerCut);
    print("gst-launch-1.0 playbin ! ximagesink", launcher);
    print("gst-launch-1.0, 1-s cut of the lesson", launcherCut);
    // The play without its start: the 5-s run less the 1-s one, over the time between them.
    const auto playOnly = [](const Figure& whole, const Figure& cut) {
        return (whole.cpu - cut.cpu) / std::max(whole.wall - cut.wall, 1e-3);
    };
    std::vector<double> viewerOnly, launcherOnly, scaledOnly, wholeRatio, onlyRatio,
        scaledWholeRatio, scaledOnlyRatio;
    for (int i = 0; i < kRounds; ++i) {
        viewerOnly.push_back(playOnly(inViewer[i], viewerCut[i]));
        launcherOnly.push_back(playOnly(launcher[i], launcherCut[i]));
        scaledOnly.push_back(playOnly(scaled[i], scaledCut[i]));
        wholeRatio.push_back(inViewer[i].perSecond() / launcher[i].perSecond());
        onlyRatio.push_back(viewerOnly.back() / launcherOnly.back());
        scaledWholeRatio.push_back(inViewer[i].perSecond() / scaled[i].perSecond());
        scaledOnlyRatio.push_back(viewerOnly.back() / scaledOnly.back());
    }
    const QByteArray scaledName = QStringLiteral("gst-launch-1.0 scaled to %1x%2")
                                      .arg(picture.width())
                                      .arg(picture.height())
                                      .toLatin1();
    print(scaledName.constData(), scaled);
    std::printf("  %-48s %.3f CPU-s per s\n", "viewer, play only (5-s run - 1-s run)",
                median(viewerOnly));
    std::printf("  %-48s %.3f CPU-s per s\n", "gst-launch-1.0, play only (5-s run - 1-s run)",
                median(launcherOnly));
    std::printf("  %-48s %.3f CPU-s per s\n", "gst-launch-1.0 scaled, play only",
                median(scaledOnly));
    std::printf("  viewer / gst-launch-1.0: whole runs %.2f, plays only %.2f\n", median(wholeRatio),
                median(onlyRatio));
    std::printf(
        "  viewer / gst-launch-1.0 scaled as the viewer: whole runs %.2f, plays only %.2f\n",
        median(scaledWholeRatio), median(scaledOnlyRatio));
    print("engine in a player-sized window at 1.0x", at1);
    print("engine in a player-sized window at 0.5x (pitch kept)", atHalf);
    std::vector<double> halfOverOne;
    for (int i = 0; i < kRounds; ++i)
        halfOverOne.push_back(atHalf[i].perSecond() / at1[i].perSecond());
    std::printf("  0.5x / 1.0x per second of play: %.2f\n", median(halfOverOne));
    return 0;
}
