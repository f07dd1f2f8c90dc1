// Figures of the camera on the stand-in source (a live test pattern with the time written on
// it, JPEG-encoded at 1280×720 as a webcam sends it), printed only:
//  - delay: each shown frame's age against the delay asked for, looked at every 10 ms, at
//    0.5, 2 and 30 s, at 30 and 15 fps, and in the half second after each change of delay;
//  - memory: the process's resident size over its size before the camera opened, with a
//    60-s delay at 720p30 held;
//  - recording 720p30 for 2 minutes while a lesson plays at 1.0×: frames dropped (frames
//    the camera sent against frames in the take, and gaps in the camera's own timing), and
//    the CPU the process used;
//  - opening the camera: the time from open() to the first frame, and the decoding of one
//    frame into a picture as a view would paint it.
// Needs ffmpeg (STEPVIEW_FFMPEG or on the path) for the lesson. QT_QPA_PLATFORM=offscreen.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/clocks.h"
#include "media/gst_camera.h"
#include "media/gst_media_engine.h"
#include "media/gst_take_recorder.h"
#include "player/headless_media.h"
#include "practice/camera_delay.h"
#include "tests/media/numbered_video.h"

using namespace stepview;

namespace {

QByteArray standIn(int fps) {
    return "videotestsrc is-live=true pattern=smpte ! timeoverlay font-desc=\"Sans 48\" ! "
           "video/x-raw,width=1280,height=720,framerate=" +
           QByteArray::number(fps) + "/1 ! jpegenc quality=85";
}

// Nanoseconds on CLOCK_MONOTONIC. Each CameraDelay is given this as its clock, and the look timer
// subtracts a shown frame's clockNs from it to get that frame's age. For example, 2 s and 500 ns
// gives 2000000500.
qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The first three fields of /proc/loadavg (the 1-, 5- and 15-minute load averages), or "?" when
// the file cannot be read.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2).trimmed();
}

// The resident size of the process in MB.
double residentMb() {
    // The second field of statm is the resident size in pages, and a page is taken as 4096 bytes.
    // For example, 25600 pages gives 100 MB. An unreadable or short file gives 0, which makes the
    // memory figure meaningless rather than failing.
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576 : 0;
}

// A local event loop, so camera callbacks and timers are still delivered while the bench waits.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls `done` about every 5 ms. It returns true as soon as `done` holds, even on the first check,
// and false once `boundMs` has passed without it.
bool runUntil(const std::function<bool()>& done, int boundMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        runFor(5);
    }
    return true;
}

// The ages looked at, less the delay, in ms.
struct Errors {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    // Sorts a copy so that `ms` keeps its order. The median is the upper middle element. p99 is
    // the element at floor((n-1)*0.99): with 1000 looks that is index 989. "Within" counts errors
    // in [-frameMs, frameMs], for example ±33.3 ms at 30 fps.
    void print(const char* what, double frameMs) const {
        if (ms.empty()) {
            std::printf("  %-34s no samples\n", what);
            return;
        }
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        const auto within = std::count_if(v.begin(), v.end(),
                                          [&](double e) { return e >= -frameMs && e <= frameMs; });
        std::printf(
            "  %-34s age - delay: min %6.1f  median %6.1f  p99 %6.1f  max %6.1f ms; "
            "within ±1 frame (%.1f ms): %.1f%% of %zu looks\n",
            what, v.front(), v[v.size() / 2], v[size_t(double(v.size() - 1) * 0.99)], v.back(),
            frameMs, 100.0 * double(within) / double(v.size()), v.size());
    }
};

// Delays of 0.5, 2, 30 (and 60) s held at once on one camera, looked at every 10 ms, and a
// delay changed every 4 s; with memory, the resident size over that before the camera.
void delays(int fps, int seconds, bool memory) {
    qputenv(player::kCameraPipelineVariable, standIn(fps));
    media::GstCamera camera;
    // Taken before open(), so the memory figure is what the camera and its held frames added.
    const double before = residentMb();
    const double cpu0 = bench::cpuSeconds();
    const double wall0 = bench::wallSeconds();
    // One ring per fixed delay, in this order. The 60-s ring is last, so rings.back() is the one
    // the memory line reports on.
    const qint64 delaysMs[] = {500, 2000, 30000, 60000};
    std::vector<std::unique_ptr<practice::CameraDelay>> rings;
    for (qint64 ms : delaysMs) {
        rings.push_back(std::make_unique<practice::CameraDelay>(monotonicNs));
        rings.back()->setDelayMs(ms);
    }
    practice::CameraDelay changing(monotonicNs);
    changing.setDelayMs(2000);
    // The delays `changing` goes through in turn, starting after its first delay of 2 s.
    const qint64 cycle[] = {5000, 500, 10000, 2000, 30000, 1000};
    qint64 frames = 0;
    qint64 jpegBytes = 0;
    // Every frame goes to all five delays, and its count and JPEG size go into the per-frame
    // average.
    camera.setCallbacks({.frame =
                             [&](const player::CameraFrame& frame) {
                                 ++frames;
                                 jpegBytes += frame.jpeg.size();
                                 for (auto& ring : rings) ring->add(frame);
                                 changing.add(frame);
                             },
                         .failed =
                             [](const QString& notice) {
                                 std::printf("  camera failed: %s\n", qPrintable(notice));
                             }});
    camera.open({}, {1280, 720});
    // Indexed like delaysMs and rings.
    std::vector<Errors> errors(std::size(delaysMs));
    Errors afterChange;
    QElapsedTimer clock;
    clock.start();
    qint64 changedAt = -1;
    int changes = 0;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const qint64 now = monotonicNs();
        for (size_t i = 0; i < rings.size(); ++i) {
            // A ring that is holding(), or that has shown nothing yet, gives no sample.
            if (rings[i]->holding() || !rings[i]->shown()) continue;
            // The age of the shown frame less its delay. A frame 2030 ms old on the 2-s ring gives
            // +30 ms.
            errors[i].add(double(now - rings[i]->shown()->clockNs) / 1e6 - double(delaysMs[i]));
        }
        // A change every 4 s once 12 s have been kept; looked at for half a second after it.
        if (clock.elapsed() > 12000 && (changedAt < 0 || clock.elapsed() - changedAt >= 4000)) {
            changing.setDelayMs(cycle[changes++ % std::size(cycle)]);
            changedAt = clock.elapsed();
        }
        // Samples only in the 500 ms after the latest change, measured against the new delay.
        if (changedAt >= 0 && clock.elapsed() - changedAt <= 500 && !changing.holding() &&
            changing.shown())
            afterChange.add(double(now - changing.shown()->clockNs) / 1e6 -
                            double(changing.delayMs()));
    });
    look.start(10);
    runFor(seconds * 1000);
    look.stop();
    // One frame's time: 33.3 ms at 30 fps, 66.7 ms at 15 fps.
    const double frameMs = 1000.0 / fps;
    std::printf(
        " %d fps, 1280x720 JPEG, %lld frames in %d s (%.1f fps), %.0f KB a frame "
        "(load %s)\n",
        fps, frames, seconds, double(frames) / seconds,
        frames ? double(jpegBytes) / double(frames) / 1024 : 0.0, qPrintable(loadAverage()));
    for (size_t i = 0; i < rings.size(); ++i) {
        // Skips a delay the run was too short to fill, that is when delay + 2 s > run. In the 36-s
        // run the 30-s delay prints (32 ≤ 36) but the 60-s one does not (62 > 36). In the 66-s run
        // both print.
        if (delaysMs[i] / 1000 + 2 > seconds) continue;
        const QByteArray what = "delay " + QByteArray::number(delaysMs[i] / 1000.0) + " s";
        errors[i].print(what.constData(), frameMs);
    }
    afterChange.print("0.5 s after each change of delay", frameMs);
    std::printf("  (%d changes: 2 s then 5, 0.5, 10, 2, 30, 1 s ...)\n", changes);
    if (memory) {
        std::printf(
            "  memory: %.1f MB over the process before the camera (%.1f MB before, "
            "%.1f MB after); %lld frames kept, %.1f MB of JPEG\n",
            residentMb() - before, before, residentMb(), qint64(rings.back()->frameCount()),
            double(rings.back()->bytes()) / 1048576);
    }
    std::printf("  CPU: %.3f CPU-s per s (camera, stand-in's encoding included)\n",
                (bench::cpuSeconds() - cpu0) / (bench::wallSeconds() - wall0));
    camera.close();
}

void recording(const QString& lesson, const QString& folder, int seconds) {
    qputenv(player::kCameraPipelineVariable, standIn(30));
    media::GstMediaEngine engine(QString{});
    engine.setSource(QUrl::fromLocalFile(lesson));
    engine.play();
    runUntil([&] { return engine.state() == player::MediaEngine::State::Playing; }, 20000);

    media::GstTakeRecorder recorder;
    bool done = false;
    QString notice;
    // Both callbacks record the notice and set `done`, so the wait after stop() ends on success
    // and on failure alike.
    recorder.setCallbacks({.finished = [&](const QString& n) { notice = n, done = true; },
                           .failed = [&](const QString& n) { notice = n, done = true; }});
    QString error;
    // On failure start() fills `error`, and the run ends before the camera is opened.
    if (!recorder.start(folder + "/take.webm", folder + "/take.stamps", 30, &error)) {
        std::printf("  cannot record: %s\n", qPrintable(error));
        return;
    }
    media::GstCamera camera;
    qint64 sent = 0;
    qint64 lastNumber = -1;
    qint64 numberGaps = 0;
    qint64 lastNs = -1;
    qint64 timeGaps = 0;
    double longestMs = 0;
    camera.setCallbacks(
        {.frame =
             [&](const player::CameraFrame& frame) {
                 ++sent;
                 // Counts each break in consecutive numbering once, however many numbers are
                 // missing.
                 if (lastNumber >= 0 && frame.number != lastNumber + 1) ++numberGaps;
                 if (lastNs >= 0) {
                     const double ms = double(frame.clockNs - lastNs) / 1e6;
                     longestMs = std::max(longestMs, ms);
                     // The threshold is 1.5 frames at 30 fps, that is 50 ms.
                     if (ms > 1.5 * 1000 / 30) ++timeGaps;
                 }
                 lastNumber = frame.number;
                 lastNs = frame.clockNs;
                 // Each frame is tagged with the lesson's position at the moment it arrives.
                 recorder.add(frame, double(engine.position()));
             },
         .failed = [](const QString& n) { std::printf("  camera failed: %s\n", qPrintable(n)); }});
    const double cpu0 = bench::cpuSeconds();
    const double wall0 = bench::wallSeconds();
    camera.open({}, {1280, 720});
    runFor(seconds * 1000);
    camera.close();
    // Read before stop(), so the camera's frame rate uses only the capture time, while `wall` also
    // covers the recorder's finishing.
    const double wallRecorded = bench::wallSeconds() - wall0;
    QElapsedTimer finish;
    finish.start();
    // stop() comes first, then the bench waits up to 120 s for finished or failed before reading
    // framesWritten().
    recorder.stop();
    runUntil([&] { return done; }, 120000);
    const double cpu = bench::cpuSeconds() - cpu0;
    const double wall = bench::wallSeconds() - wall0;
    std::printf(" %d s at 30 fps 1280x720 while a lesson plays at 1.0x (load %s):\n", seconds,
                qPrintable(loadAverage()));
    std::printf(
        "  camera frames %lld (%.2f fps), in the take %lld, dropped %lld; gaps in the "
        "camera's numbers %d, gaps over 1.5 frames in its timing %lld (longest %.1f "
        "ms)\n",
        sent, double(sent) / wallRecorded, recorder.framesWritten(),
        sent - recorder.framesWritten(), int(numberGaps), timeGaps, longestMs);
    std::printf(
        "  the take finished %.0f ms after stop%s%s; %.1f MB of WebM, %.1f KB of "
        "stamps\n",
        double(finish.elapsed()), notice.isEmpty() ? "" : ": ", qPrintable(notice),
        double(QFile(folder + "/take.webm").size()) / 1048576,
        double(QFile(folder + "/take.stamps").size()) / 1024);
    std::printf(
        "  CPU: %.3f CPU-s per s over %.1f s (stand-in camera's own encoding, the "
        "lesson's play and the recording)\n",
        cpu / wall, wall);
    engine.stop();
}

// A new camera for each open. A round with no frame within 10 s is skipped, so fewer than `times`
// samples can be reported.
void opening(int times) {
    qputenv(player::kCameraPipelineVariable, standIn(30));
    std::vector<double> firstMs;
    std::vector<double> decodeMs;
    for (int i = 0; i < times; ++i) {
        media::GstCamera camera;
        bool came = false;
        QByteArray jpeg;
        camera.setCallbacks({.frame =
                                 [&](const player::CameraFrame& frame) {
                                     // Keeps only the first frame's JPEG; later frames just keep
                                     // `came` true.
                                     if (!came) jpeg = frame.jpeg;
                                     came = true;
                                 },
                             .failed = {}});
        QElapsedTimer clock;
        clock.start();
        camera.open({}, {1280, 720});
        if (!runUntil([&] { return came; }, 10000)) continue;
        // Read after runUntil returns, and runUntil polls every 5 ms, so this time can run up to
        // about 5 ms past the frame's arrival.
        firstMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        QElapsedTimer decode;
        decode.start();
        QImage image;
        // Times the JPEG-to-QImage decode only.
        image.loadFromData(jpeg, "JPEG");
        decodeMs.push_back(double(decode.nsecsElapsed()) / 1e6);
        camera.close();
    }
    std::sort(firstMs.begin(), firstMs.end());
    std::sort(decodeMs.begin(), decodeMs.end());
    // decodeMs grows with firstMs in each round that gets a frame, so this one check covers the
    // indexing of both.
    if (firstMs.empty()) {
        std::printf("  no first frame\n");
        return;
    }
    std::printf(
        " open() to the first frame, %zu opens: min %.1f  median %.1f  max %.1f ms; "
        "decoding it (1280x720 JPEG to a QImage): median %.1f  max %.1f ms (load %s)\n",
        firstMs.size(), firstMs.front(), firstMs[firstMs.size() / 2], firstMs.back(),
        decodeMs[decodeMs.size() / 2], decodeMs.back(), qPrintable(loadAverage()));
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    QGuiApplication app(argc, argv);
    // Line-buffered stdout, so each figure appears as soon as it is printed, even through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The parts to run (open, delay, record); all by default.
    QStringList parts = app.arguments().mid(1);
    // Runs the parts named as arguments. A word other than open, delay or record runs nothing for
    // that word.
    if (parts.isEmpty()) parts = {"open", "delay", "record"};
    QTemporaryDir folder;
    // A positive STEPVIEW_BENCH_RECORD_S replaces the default 120 s.
    const int recordSeconds = qEnvironmentVariableIntValue("STEPVIEW_BENCH_RECORD_S") > 0
                                  ? qEnvironmentVariableIntValue("STEPVIEW_BENCH_RECORD_S")
                                  : 120;
    // The lesson outlasts the recording by 20 s (140 s for the default), so it keeps playing
    // throughout the take.
    media::testing::NumberedVideo lessonVideo =
        media::testing::NumberedVideo::lasting(recordSeconds + 20);
    lessonVideo.size = QStringLiteral("640x480");
    const QString lesson = folder.filePath("lesson.mpg");
    if (!media::testing::makeNumberedVideo(lesson, lessonVideo)) {
        std::fprintf(stderr, "cannot make the lesson (ffmpeg)\n");
        return 1;
    }
    if (parts.contains("open")) {
        std::printf("Opening the camera (stand-in, 1280x720 30 fps JPEG)\n");
        opening(10);
    }
    if (parts.contains("delay")) {
        std::printf("Delay, looked at every 10 ms; memory with a 60-s delay\n");
        // The 66-s run at 30 fps leaves room for the 60-s delay and reports memory; the 36-s run
        // at 15 fps reports up to the 30-s delay.
        delays(30, 66, true);
        delays(15, 36, false);
    }
    if (parts.contains("record")) {
        std::printf("Recording a take\n");
        recording(lesson, folder.path(), recordSeconds);
    }
    return 0;
}
