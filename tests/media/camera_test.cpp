// The camera on stand-in sources (a pipeline in STEPVIEW_CAMERA_PIPELINE, as the tests and
// benchmarks use): no device, no kernel module. The recorder on the same frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <optional>

#include "media/camera_modes.h"
#include "media/gst_camera.h"
#include "media/gst_take_recorder.h"
#include "player/take_stamps.h"
#include "run_until.h"

namespace stepview::media {
namespace {

using player::CameraFrame;
using player::CameraMode;
using testing::runUntil;

// The stand-in camera for the time of a test.
class StandIn {
public:
    explicit StandIn(const char* pipeline) {
        if (qEnvironmentVariableIsSet(player::kCameraPipelineVariable))
            saved_ = qgetenv(player::kCameraPipelineVariable);
        qputenv(player::kCameraPipelineVariable, pipeline);
    }
    ~StandIn() {
        if (saved_)
            qputenv(player::kCameraPipelineVariable, *saved_);
        else
            qunsetenv(player::kCameraPipelineVariable);
    }

private:
    // Empty when the variable was unset; this tells "unset" apart from "set to an empty value".
    std::optional<QByteArray> saved_;
};

// A camera and what it reported.
struct Watched {
    // The callbacks capture this, so every frame and notice the camera reports is gathered in this
    // object.
    Watched() {
        camera.setCallbacks({.frame = [this](const CameraFrame& frame) { frames.push_back(frame); },
                             .failed = [this](const QString& notice) { notices << notice; }});
    }
    GstCamera camera;
    std::vector<CameraFrame> frames;
    QStringList notices;
};

// A live source of 320×240 JPEG frames at 30 fps; the tests open it whatever size they ask for,
// and use it as the good source after each fault.
constexpr char kGood[] =
    "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=30/1 ! jpegenc";

// Fields in the order of CameraMode's aggregate: size, frames per second, compressed.
CameraMode mode(int w, int h, double fps, bool compressed) {
    return {{w, h}, fps, compressed};
}

// Each case parses caps into modes with modesOf, then chooseMode gives an index or -1. The cases
// show the rules: the faster rate wins, a tie goes to JPEG, and a missing size takes the nearest.
// Asked 1280×720 with 1920×1080, 800×600 and 320×240 on offer, it takes 800×600. A range gives its
// largest size and top rate, and H.264 alone gives -1.
TEST(CameraModesTest, TheModeChosenForASize) {
    // Parsing caps needs GStreamer's types registered, and this test starts nothing else that
    // would do so.
    gst_init(nullptr, nullptr);
    struct {
        const char* what;
        const char* caps;
        QSize asked;
        std::optional<CameraMode> chosen;
    } const cases[] = {
        {"JPEG at 30 fps over raw at 7.5",
         "video/x-raw,format=YUY2,width=1280,height=720,framerate={ 15/2, 5/1 };"
         "image/jpeg,width=1280,height=720,framerate={ 30/1, 15/1 };"
         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
         {1280, 720},
         mode(1280, 720, 30, true)},
        {"equally fast: the compressed one",
         "video/x-raw,width=640,height=480,framerate=30/1;"
         "image/jpeg,width=640,height=480,framerate=30/1",
         {640, 480},
         mode(640, 480, 30, true)},
        {"raw faster than JPEG: raw",
         "image/jpeg,width=640,height=480,framerate=15/1;"
         "video/x-raw,width=640,height=480,framerate=30/1",
         {640, 480},
         mode(640, 480, 30, false)},
        {"no such size: the nearest",
         "image/jpeg,width=1920,height=1080,framerate=30/1;"
         "image/jpeg,width=800,height=600,framerate=30/1;"
         "image/jpeg,width=320,height=240,framerate=30/1",
         {1280, 720},
         mode(800, 600, 30, true)},
        {"a range of sizes and rates (PipeWire)",
         "video/x-raw,width=[ 1, 1280 ],height=[ 1, 720 ],framerate=[ 0/1, 30000/1001 ]",
         {1280, 720},
         mode(1280, 720, 30000.0 / 1001, false)},
        {"only H.264: none",
         "video/x-h264,width=1280,height=720,framerate=30/1",
         {1280, 720},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A malformed caps string gives null, which stops the test before it is used.
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr);
        const QList<CameraMode> modes = modesOf(caps);
        // The modes are read after the caps are released.
        gst_caps_unref(caps);
        const int chosen = chooseMode(modes, c.asked);
        // No expected mode means chooseMode must report -1.
        if (!c.chosen) {
            EXPECT_EQ(chosen, -1);
            continue;
        }
        // Guards the indexing into modes below.
        ASSERT_GE(chosen, 0);
        EXPECT_EQ(modes[chosen].size, c.chosen->size);
        // A tolerance, since 30000/1001 ≈ 29.97 is not exact as a double.
        EXPECT_NEAR(modes[chosen].fps, c.chosen->fps, 0.01);
        EXPECT_EQ(modes[chosen].compressed, c.chosen->compressed);
    }
}

// The caps asked for a 29.97 fps mode take the camera's own fraction.
TEST(CameraModesTest, TheCapsAskedMatchTheCamerasOwn) {
    // Caps parsing needs GStreamer's types registered.
    gst_init(nullptr, nullptr);
    GstCaps* offered =
        gst_caps_from_string("image/jpeg,width=1280,height=720,framerate=30000/1001");
    // capsFor must turn 29.97 back into the fraction 30000/1001; a rounded fraction such as
    // 2997/100 is a different fixed value and would not intersect.
    GstCaps* asked = capsFor(mode(1280, 720, 30000.0 / 1001, true));
    EXPECT_TRUE(gst_caps_can_intersect(offered, asked));
    gst_caps_unref(offered);
    gst_caps_unref(asked);
}

TEST(CameraTest, TheStandInSendsJpegFramesTakenNow) {
    for (const char* pipeline :
         {kGood, "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=30/1"}) {
        SCOPED_TRACE(pipeline);
        StandIn standIn(pipeline);
        Watched watched;
        const QList<player::CameraDevice> devices = watched.camera.devices();
        ASSERT_EQ(devices.size(), 1);
        watched.camera.open(devices.first().id, {1280, 720});
        // Stops waiting at the tenth frame or at the first notice, whichever comes first.
        ASSERT_TRUE(
            runUntil([&] { return watched.frames.size() >= 10 || !watched.notices.isEmpty(); }));
        ASSERT_TRUE(watched.notices.isEmpty()) << watched.notices.join(u'\n').toStdString();
        EXPECT_EQ(watched.camera.mode().size, QSize(320, 240));
        EXPECT_NEAR(watched.camera.mode().fps, 30, 0.01);
        // Frame times are read on the same monotonic clock, so each must be no later than this
        // moment.
        GstClock* clock = gst_system_clock_obtain();
        const qint64 nowNs = qint64(gst_clock_get_time(clock));
        gst_object_unref(clock);
        for (size_t i = 0; i < watched.frames.size(); ++i) {
            const CameraFrame& frame = watched.frames[i];
            // Frames are numbered from 0 with no gaps.
            EXPECT_EQ(frame.number, qint64(i));
            // Checks that the bytes begin with JPEG's start marker.
            EXPECT_TRUE(frame.jpeg.startsWith("\xff\xd8")) << "not a JPEG image";
            EXPECT_EQ(frame.size, QSize(320, 240));
            EXPECT_LE(frame.clockNs, nowNs);
            if (i > 0) {
                // Frame times rise strictly from frame to frame.
                EXPECT_GT(frame.clockNs, watched.frames[i - 1].clockNs);
            }
        }
        // Taken on the monotonic clock, a moment ago.
        EXPECT_GT(watched.frames.back().clockNs, nowNs - 2'000'000'000);
        // After close the camera reports itself shut.
        watched.camera.close();
        EXPECT_FALSE(watched.camera.isOpen());
    }
}

// Each fault ends in one notice, the camera closed; a good source opens after it.
TEST(CameraTest, FaultsAreToldAndTheCameraOpensAgain) {
    struct {
        const char* what;
        const char* pipeline;  // nullptr: the cameras of the system, by an id none has
        QString notice;
        bool framesFirst;
    } const cases[] = {
        {"no such camera", nullptr, "Camera 'no-such-camera' is not connected", false},
        {"no camera at all", nullptr, "No camera is connected", false},
        {"no such element", "nosuchcamerasrc",
         "Camera 'Stand-in camera' cannot be started: no element \"nosuchcamerasrc\"", false},
        {"its device is missing", "v4l2src device=/dev/no-such-video",
         "Camera 'Stand-in camera' is not connected", false},
        {"sound, not pictures", "audiotestsrc is-live=true",
         "Camera 'Stand-in camera' refused the picture format ", false},
        {"stops mid-stream", "videotestsrc is-live=true num-buffers=10 ! jpegenc",
         "Camera 'Stand-in camera' stopped sending pictures", true},
        {"fails mid-stream", "videotestsrc is-live=true ! jpegenc ! identity error-after=10",
         "Camera 'Stand-in camera' stopped sending pictures", true},
        {"goes quiet mid-stream", "videotestsrc is-live=true ! video/x-raw,framerate=1/2 ! jpegenc",
         "Camera 'Stand-in camera' stopped sending pictures", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<StandIn> standIn;
        if (c.pipeline)
            standIn.emplace(c.pipeline);
        else
            qunsetenv(player::kCameraPipelineVariable);
        Watched watched;
        // The "no camera at all" case can only be checked on a machine without cameras, so it is
        // skipped elsewhere.
        const bool anyCamera = c.notice.startsWith("No camera");
        if (anyCamera && !watched.camera.devices().isEmpty()) continue;  // this machine has one
        // The "goes quiet" case sends a frame every 2 s (framerate 1/2), which these limits must
        // treat as the camera having stopped.
        watched.camera.setStallMs(3000, 500);
        watched.camera.open(c.pipeline || anyCamera ? QString() : QStringLiteral("no-such-camera"),
                            {320, 240});
        ASSERT_TRUE(runUntil([&] { return !watched.notices.isEmpty(); }));
        // A prefix match, because the "refused the picture format" notice goes on to name a format
        // that is not fixed here.
        EXPECT_TRUE(watched.notices.first().startsWith(c.notice))
            << watched.notices.first().toStdString();
        // Frames arrived exactly in the cases marked framesFirst.
        EXPECT_EQ(watched.frames.empty(), !c.framesFirst);
        EXPECT_FALSE(watched.camera.isOpen());
        // Nothing more is told of it.
        runUntil([] { return false; }, 300);
        EXPECT_EQ(watched.notices.size(), 1);

        // Declared after standIn, so it overrides that value for the reopen and is undone first at
        // the end of the case.
        StandIn good(kGood);
        watched.frames.clear();
        watched.camera.open({}, {320, 240});
        EXPECT_TRUE(runUntil([&] { return !watched.frames.empty(); }));
        // Opening again adds no notice, so the earlier fault is not reported a second time.
        EXPECT_EQ(watched.notices.size(), 1);
    }
}

// What the dancer is told of the errors a real camera reports.
TEST(CameraTest, TheNoticeOfACamerasError) {
    // cameraNotice builds the text from the error's domain and code, the debug string, whether
    // frames came, and the mode. The element's own message shows in no expected notice.
    // "Permission denied" in the debug text marks the no-rights case, and the refused format names
    // the mode as "1280×720 JPEG, 30 fps".
    gst_init(nullptr, nullptr);
    struct {
        const char* what;
        GQuark domain;
        int code;
        const char* debug;
        bool framesCame;
        const char* notice;
    } const cases[] = {
        {"busy", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "", false,
         "Camera 'HD Webcam' is in use by another program"},
        {"no rights", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE,
         "system error: Permission denied", false,
         "Camera 'HD Webcam' may not be used: no permission"},
        {"gone before it started", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "", false,
         "Camera 'HD Webcam' is not connected"},
        {"unplugged while in use", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "", true,
         "Camera 'HD Webcam' was unplugged"},
        {"format refused", GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED,
         "streaming stopped, reason not-negotiated (-4)", false,
         "Camera 'HD Webcam' refused the picture format 1280×720 JPEG, 30 fps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Freed after each case.
        GError* error = g_error_new_literal(c.domain, c.code, "the element's message");
        EXPECT_EQ(
            cameraNotice("HD Webcam", error, c.debug, c.framesCame, mode(1280, 720, 30, true)),
            QString::fromUtf8(c.notice));
        g_error_free(error);
    }
}

// The presentation times of a WebM file's video frames, in milliseconds, decoded.
std::vector<double> decodedTimes(const QString& file, QSize* size, double* fps = nullptr) {
    // The file path is quoted inside the pipeline description; encodeName gives its local 8-bit
    // bytes.
    const QByteArray description = "filesrc location=\"" + QFile::encodeName(file) +
                                   "\" ! matroskademux ! vp8dec ! appsink name=out sync=false";
    GstElement* pipeline = gst_parse_launch(description.constData(), nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    // sync=false lets the sink take frames as fast as they decode rather than in real time.
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<double> times;
    // Pulling blocks until the next sample and gives null at end of stream, which ends the loop.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        const GstSegment* segment = gst_sample_get_segment(sample);
        const GstClockTime pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
        // The buffer time goes through the segment to stream time, then from nanoseconds to
        // milliseconds: at 30 fps, frame 3 gives 100 ms.
        times.push_back(double(gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts)) / 1e6);
        // The size is read from every sample's caps, so the last sample's size is the one
        // returned.
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int w = 0, h = 0;
        gst_structure_get_int(s, "width", &w);
        gst_structure_get_int(s, "height", &h);
        *size = {w, h};
        int n = 0, d = 1;
        // The rate is read only when asked for and when its denominator is positive.
        if (fps && gst_structure_get_fraction(s, "framerate", &n, &d) && d > 0)
            *fps = double(n) / d;
        gst_sample_unref(sample);
    }
    // The pipeline is set to NULL before it is released.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return times;
}

// A take of a few seconds of the stand-in camera, from a count-in on at half speed: every
// frame is in the video at its time in the take, and its stamp gives the lesson position it
// was taken at.
TEST(TakeRecorderTest, RecordsFramesWithTheirLessonPositions) {
    StandIn standIn(kGood);
    QTemporaryDir dir;
    const QString video = dir.filePath("take.webm");
    const QString stampsFile = dir.filePath("take.stamps");
    GstTakeRecorder recorder;
    QString finished;
    QStringList failed;
    bool done = false;
    // Both ends set done. A finish with an empty notice is the expected outcome, checked below.
    recorder.setCallbacks(
        {.finished = [&](const QString& notice) { finished = notice, done = true; },
         .failed = [&](const QString& notice) { failed << notice, done = true; }});
    QString error;
    ASSERT_TRUE(recorder.start(video, stampsFile, 30, &error)) << error.toStdString();

    Watched watched;
    qint64 firstNs = -1;
    std::vector<double> lessonMs;
    watched.camera.setCallbacks({.frame =
                                     [&](const CameraFrame& frame) {
                                         // The first frame's camera time is the zero of the take.
                                         if (firstNs < 0) firstNs = frame.clockNs;
                                         // A count-in of 2 s, then the lesson at half speed.
                                         const double takeMs = (frame.clockNs - firstNs) / 1e6;
                                         // For a frame at 1000 ms of the take, the count-in gives
                                         // -1000; at 3000 ms, (3000 - 2000) × 0.5 = 500.
                                         lessonMs.push_back(takeMs < 2000 ? takeMs - 2000
                                                                          : (takeMs - 2000) * 0.5);
                                         recorder.add(frame, lessonMs.back());
                                     },
                                 .failed = {}});
    watched.camera.open({}, {320, 240});
    // 90 frames is about 3 s at 30 fps, past the 2 s count-in.
    ASSERT_TRUE(runUntil([&] { return lessonMs.size() >= 90; }));
    // The camera closes before the recorder stops, so no frame is added after stop.
    watched.camera.close();
    recorder.stop();
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
    EXPECT_TRUE(finished.isEmpty()) << finished.toStdString();
    EXPECT_EQ(recorder.state(), player::TakeRecorder::State::Finished);
    // Every frame added was written.
    EXPECT_EQ(recorder.framesWritten(), qint64(lessonMs.size()));

    QFile file(stampsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<player::TakeStamp> stamps = player::parseTakeStamps(file.readAll());
    ASSERT_EQ(stamps.size(), qsizetype(lessonMs.size()));
    QSize size;
    double fps = 0;
    const std::vector<double> times = decodedTimes(video, &size, &fps);
    EXPECT_EQ(size, QSize(320, 240));
    EXPECT_NEAR(fps, 30, 0.01);  // the camera's, as the take's nominal rate
    ASSERT_EQ(times.size(), lessonMs.size());
    for (size_t i = 0; i < times.size(); ++i) {
        // Each stamp keeps its frame's lesson position within 0.06 ms.
        EXPECT_NEAR(stamps[qsizetype(i)].lessonMs, lessonMs[i], 0.06);
        // The stamp of the frame the take shows at its time is the frame's own.
        EXPECT_NEAR(times[i], stamps[qsizetype(i)].takeMs, 1.0);
        // Looking up half a millisecond past a frame's time must still give that frame's lesson
        // position, not the next one's.
        EXPECT_NEAR(player::lessonMsAt(stamps, times[i] + 0.5), lessonMs[i], 0.06);
    }
}

// Finished at once, as the practice view closing asks, whether recording or already
// finishing: the files are complete when it returns, every frame in the video.
TEST(TakeRecorderTest, FinishNowCompletesTheFilesBeforeItReturns) {
    StandIn standIn(kGood);
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst ? "finishing" : "recording");
        QTemporaryDir dir;
        const QString video = dir.filePath("take.webm");
        const QString stampsFile = dir.filePath("take.stamps");
        GstTakeRecorder recorder;
        QStringList told;
        recorder.setCallbacks({.finished = [&](const QString& n) { told << "finished " + n; },
                               .failed = [&](const QString& n) { told << "failed " + n; }});
        QString error;
        ASSERT_TRUE(recorder.start(video, stampsFile, 30, &error)) << error.toStdString();
        Watched watched;
        qint64 frames = 0;
        // Lesson positions 0, 40, 80, … ms, one per frame.
        watched.camera.setCallbacks(
            {.frame = [&](const CameraFrame& frame) { recorder.add(frame, double(frames++) * 40); },
             .failed = {}});
        watched.camera.open({}, {320, 240});
        ASSERT_TRUE(runUntil([&] { return frames >= 20; }));
        watched.camera.close();
        if (stoppedFirst) recorder.stop();
        // Blocks, with 30000 as its limit, until the files are complete; the finished callback has
        // then run once, with an empty notice.
        recorder.finishNow(30000);
        EXPECT_EQ(told, QStringList({"finished "}));
        EXPECT_EQ(recorder.state(), player::TakeRecorder::State::Finished);
        QFile file(stampsFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(player::parseTakeStamps(file.readAll()).size(), frames);
        QSize size;
        EXPECT_EQ(qint64(decodedTimes(video, &size).size()), frames);
        // The end as it also came through the event loop is not told twice.
        QCoreApplication::processEvents();
        EXPECT_EQ(told.size(), 1);
    }
}

TEST(TakeRecorderTest, FaultsStopItWithANotice) {
    QTemporaryDir dir;
    GstTakeRecorder recorder;
    QString error;
    // A folder that is not there.
    EXPECT_FALSE(recorder.start(dir.filePath("none/take.webm"), dir.filePath("none/take.stamps"), 0,
                                &error));
    EXPECT_TRUE(error.contains(dir.filePath("none/take.stamps"))) << error.toStdString();
    EXPECT_EQ(recorder.state(), player::TakeRecorder::State::Failed);

    // A full disk under the video: the recording stops with a notice.
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    StandIn standIn(kGood);
    QStringList notices;
    bool done = false;
    recorder.setCallbacks({.finished = [&](const QString& n) { notices << n, done = true; },
                           .failed = [&](const QString& n) { notices << n, done = true; }});
    // The same recorder starts again after its failure.
    ASSERT_TRUE(recorder.start("/dev/full", dir.filePath("take.stamps"), 30, &error))
        << error.toStdString();
    Watched watched;
    watched.camera.setCallbacks(
        {.frame = [&](const CameraFrame& frame) { recorder.add(frame, 0); }, .failed = {}});
    watched.camera.open({}, {320, 240});
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), "Recording stopped: the disk is full (/dev/full)");
    // Only that it is no longer recording; Failed and Finished are both accepted.
    EXPECT_NE(recorder.state(), player::TakeRecorder::State::Recording);
}

}  // namespace
}  // namespace stepview::media
