// Figures of the camera beside the lesson in the practice view, printed only, with the real
// media engine and the camera's stand-in source (a live test pattern, JPEG-encoded at
// 1280x720 and 30 fps, given through STEPVIEW_CAMERA_PIPELINE):
//  - Ctrl+K to the first camera frame painted in its picture, medians over rounds (the
//    camera's first start, which loads GStreamer's plugins, falls outside);
//  - dance-along alignment: a take recorded with Ctrl+R, the count-in on, while a 25 fps
//    lesson plays at 1.0x; for each camera frame taken while the lesson played, the lesson
//    position stamped on it against the lesson frame on screen when it was taken (the last
//    one painted before the frame's time), in lesson frames;
//  - Ctrl+R again to the take open beside the lesson.
//
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_practice_camera [--rounds N] [--seconds S]
#include <QCommandLineParser>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "bench/practice/practice_bench_support.h"
#include "bench/support/clocks.h"
#include "media/gst_camera.h"
#include "media/gst_take_recorder.h"
#include "player/headless_media.h"
#include "practice/camera_feed.h"
#include "practice/camera_side.h"
#include "practice/practice_counts.h"
#include "practice/practice_window.h"
#include "practice/take_side.h"
#include "practice/video_view.h"
#include "store/practice_memory.h"

using namespace stepview;
using bench::wallSeconds;

namespace {

constexpr int kShowTimeoutMs = 20000;
constexpr double kLessonFrameMs = 40;

qint64 monotonicNs() {
    return qint64(std::llround(wallSeconds() * 1e9));
}

// The recorder of the program, noting each frame's time taken and the lesson position
// stamped on it.
class NotingRecorder final : public player::TakeRecorder {
public:
    struct Noted {
        qint64 clockNs;
        double lessonMs;
    };
    explicit NotingRecorder(std::vector<Noted>& noted) : noted_(noted) {}
    void setCallbacks(Callbacks callbacks) override { inner_.setCallbacks(std::move(callbacks)); }
    bool start(const QString& video, const QString& stamps, double fps, QString* error) override {
        return inner_.start(video, stamps, fps, error);
    }
    void add(const player::CameraFrame& frame, double lessonMs) override {
        noted_.push_back({frame.clockNs, lessonMs});
        inner_.add(frame, lessonMs);
    }
    void stop() override { inner_.stop(); }
    void finishNow(int waitMs) override { inner_.finishNow(waitMs); }
    State state() const override { return inner_.state(); }
    qint64 framesAdded() const override { return inner_.framesAdded(); }
    qint64 framesWritten() const override { return inner_.framesWritten(); }

private:
    media::GstTakeRecorder inner_;
    std::vector<Noted>& noted_;
};

// Notes the lesson frame on show at each paint of the lesson's picture.
class PaintNotes final : public QObject {
public:
    explicit PaintNotes(practice::PracticeWindow& view) : view_(view) {
        view.videoView()->installEventFilter(this);
    }
    // The time of each paint and the lesson time of the frame it showed.
    std::vector<std::pair<qint64, qint64>> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !view_.videoView()->frame().isNull())
            paints.emplace_back(monotonicNs(), view_.practiceNow().position);
        return false;
    }

private:
    practice::PracticeWindow& view_;
};

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    qputenv(player::kCameraPipelineVariable,
            "videotestsrc is-live=true pattern=ball ! "
            "video/x-raw,width=1280,height=720,framerate=30/1 ! jpegenc quality=85");
    bench::PaintClock app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        "The camera beside the lesson: its first frame, and a "
        "take's stamps against the lesson on screen.");
    options.addHelpOption();
    options.addOption({"rounds", "Rounds of Ctrl+K.", "n", "7"});
    options.addOption({"seconds", "Seconds recorded.", "s", "10"});
    options.addOption({"verbose", "Each frame's time and stamp, and each lesson paint."});
    options.process(app);
    const int rounds = qMax(1, options.value("rounds").toInt());
    const int seconds = qMax(2, options.value("seconds").toInt());

    bench::BenchLibrary library;
    QTemporaryDir copies;
    if (!library.valid() || !copies.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    if (!library.makeLesson("L-1", QSize(640, 480), seconds + 10)) return 1;
    library.writeIndex({"L-1"});

    store::PracticeMemory memory;
    memory.load();
    auto* view =
        new practice::PracticeWindow({"L-1"}, 0, bench::benchEngineFactory(copies.path()), memory);
    std::vector<NotingRecorder::Noted> noted;
    view->camera()->setFactories([] { return std::make_unique<media::GstCamera>(); },
                                 [&] { return std::make_unique<NotingRecorder>(noted); });
    view->show();
    if (!QTest::qWaitForWindowExposed(view)) std::fprintf(stderr, "the view is not shown\n");
    bench::runFor(500);  // it opens playing, and plays on while the camera opens

    // --- Ctrl+K to the first camera frame painted ---
    practice::VideoView* picture = view->takes()->takeView();
    practice::CameraSide* camera = view->camera();
    const auto firstFrame = [&]() {
        app.arm([&](QWidget* painted) {
            return painted == picture && camera->isOpen() && camera->feed() &&
                   camera->feed()->shownNumber() >= 0 && !picture->frame().isNull();
        });
        const double start = wallSeconds();
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
        const double shown = app.waitShown(kShowTimeoutMs);
        app.arm({});
        if (shown < 0)
            std::fprintf(stderr, "no camera frame shown: %s\n", qPrintable(picture->notice()));
        return shown < 0 ? -1.0 : (shown - start) * 1000;
    };
    firstFrame();  // the plugins loaded
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    std::vector<double> toFirst;
    for (int round = 0; round < rounds; ++round) {
        bench::runFor(400);
        toFirst.push_back(firstFrame());
        bench::runFor(300);
        QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    }
    std::printf("The camera beside a 640x480 lesson, stand-in 1280x720 JPEG at 30 fps (%s):\n",
                qPrintable(bench::loadAverage()));
    std::printf(
        "  Ctrl+K to the first camera frame painted: median %.0f ms, max %.0f ms "
        "(%d rounds; target <= 500)\n",
        bench::median(toFirst), bench::maximum(toFirst), rounds);

    // --- Dance-along: a take recorded with the count-in ---
    if (view->engine()->state() == player::MediaEngine::State::Playing)
        view->act(practice::Action::PlayPause);
    view->act(practice::Action::ToLoopStart);
    view->counts()->setSettings({120, 1000, true, true});
    bench::runFor(500);
    PaintNotes paints(*view);
    const qint64 recordNs = monotonicNs();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    if (!view->counts()->countingIn())
        std::fprintf(stderr, "no count-in: %s\n", qPrintable(view->videoView()->notice()));
    bench::runFor(seconds * 1000);
    const double stopAt = wallSeconds();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    const bool opened =
        bench::runUntil([&] { return !view->takes()->takeOnShow().isEmpty(); }, 30000);
    const double openMs = (wallSeconds() - stopAt) * 1000;

    if (options.isSet("verbose")) {
        for (const NotingRecorder::Noted& frame : noted)
            std::printf("frame at %.1f ms: lesson %.1f\n", double(frame.clockNs - recordNs) / 1e6,
                        frame.lessonMs);
        for (const auto& [ns, ms] : paints.paints)
            std::printf("paint at %.1f ms: lesson %lld\n", double(ns - recordNs) / 1e6,
                        static_cast<long long>(ms));
    }
    // Each frame against the lesson frame painted last before it was taken, while the lesson
    // played (its position moving on).
    std::map<int, int> apart;
    int countedIn = 0;
    int compared = 0;
    int within = 0;
    int worst = 0;
    const auto& p = paints.paints;
    for (const NotingRecorder::Noted& frame : noted) {
        if (frame.lessonMs < 1000) {
            ++countedIn;
            continue;
        }
        auto after = std::upper_bound(
            p.begin(), p.end(), frame.clockNs,
            [](qint64 ns, const std::pair<qint64, qint64>& paint) { return ns < paint.first; });
        if (after == p.begin() || after == p.end()) continue;
        const auto before = std::prev(after);
        // Only while the lesson moved on: the next paint shows a later frame.
        if (after->second <= before->second) continue;
        const int stampedFrame = int(std::floor(frame.lessonMs / kLessonFrameMs));
        const int shownFrame = int(std::lround(double(before->second) / kLessonFrameMs));
        const int off = stampedFrame - shownFrame;
        ++apart[off];
        ++compared;
        if (std::abs(off) <= 1) ++within;
        worst = std::max(worst, std::abs(off));
    }
    std::printf(
        "  dance-along, %d s recorded with the count-in at 120 BPM: %zu camera frames, "
        "%d stamped in the count-in (before the lesson's start)\n",
        seconds, noted.size(), countedIn);
    std::printf(
        "  stamped lesson frame against the lesson frame on screen when taken, over %d "
        "frames:",
        compared);
    for (const auto& [off, count] : apart) std::printf(" %+d: %d", off, count);
    std::printf("\n  within +/-1 frame: %.1f %%, worst %d frames (target +/-1)\n",
                compared ? 100.0 * within / compared : 0.0, worst);
    std::printf("  Ctrl+R (stop) to the take open beside the lesson: %s%.0f ms\n",
                opened ? "" : "not opened after ", openMs);
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::runFor(300);
    return opened ? 0 : 1;
}
