#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

// The camera as the practice view uses it, and the recorder of a take. Both live in the media
// module (libstepview-media) and are made through its entry points, so that a window never
// sees GStreamer; the interface is plain C++ and inline, as MediaEngine's is.
namespace stepview::player {

// One way a camera can send its pictures.
struct CameraMode {
    QSize size;
    double fps = 0;           // the highest rate of the mode
    bool compressed = false;  // JPEG frames, as most webcams send at their larger sizes

    bool operator==(const CameraMode&) const = default;
};

struct CameraDevice {
    QString id;    // what open() takes
    QString name;  // as the system names it ("HD Webcam")
    QList<CameraMode> modes;
};

// A picture from the camera, kept compressed: a JPEG image as the camera sent it, or encoded
// as one where the camera sends raw frames.
struct CameraFrame {
    QByteArray jpeg;
    QSize size;
    // When it was taken, in nanoseconds of the monotonic clock (CLOCK_MONOTONIC, which
    // QElapsedTimer and GStreamer's system clock both read).
    qint64 clockNs = -1;
    // Counts the frames since the camera was opened, from 0.
    qint64 number = 0;
};

class Camera {
public:
    // Called on the thread the camera was made on, while it lives.
    struct Callbacks {
        // Each new frame, in the order taken.
        std::function<void(const CameraFrame&)> frame;
        // The camera failed to open, or stopped; the notice is for the dancer ("Camera 'HD
        // Webcam' is in use by another program"). The camera is closed by then.
        std::function<void(const QString& notice)> failed;
    };

    virtual ~Camera() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // The cameras there are now, each with its modes. Where a pipeline stands in for the
    // camera (the environment variable STEPVIEW_CAMERA_PIPELINE, for tests), it is the only
    // one listed.
    virtual QList<CameraDevice> devices() = 0;

    // Opens the camera (an id from devices(); empty: the first) in the mode nearest size,
    // compressed where it has such a mode. Frames follow once it runs; a failure is told by
    // failed, never thrown. Opening another closes the one open.
    virtual void open(const QString& id, const QSize& size) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The camera open or last opened ("HD Webcam"), and the mode it sends (the size and
    // rate as they came, once its first frame has).
    virtual QString name() const = 0;
    virtual CameraMode mode() const = 0;
};

// Writes a take from camera frames: each frame encoded into a WebM video (VP8), and beside
// it a file of stamps: for each frame, its time in the take and the lesson position it was
// taken at. The caller says where both go (temporary names in the lesson's takes folder) and
// puts them in place once finished.
class TakeRecorder {
public:
    enum class State { Idle, Recording, Finishing, Finished, Failed };

    struct Callbacks {
        // The recording has finished: the files are written and closed. With a notice, it
        // stopped early (a full disk) and the files hold what was recorded until then; a
        // take with no frame at all is reported as failed instead.
        std::function<void(const QString& notice)> finished;
        // Nothing usable was written; the notice says why.
        std::function<void(const QString& notice)> failed;
    };

    virtual ~TakeRecorder() = default;

    virtual void setCallbacks(Callbacks callbacks) = 0;

    // Starts a recording into videoFile and stampsFile (both created or emptied); fps is the
    // camera's rate, the take's nominal one (its frames keep their own times; 0: unknown).
    // False with error where it cannot start.
    virtual bool start(const QString& videoFile, const QString& stampsFile, double fps,
                       QString* error) = 0;
    // Adds a frame taken while the lesson was at lessonMs (below 0 during a count-in).
    // Frames must come in the order taken.
    virtual void add(const CameraFrame& frame, double lessonMs) = 0;
    // Ends the recording; finished (or failed) follows once the files are complete.
    virtual void stop() = 0;
    // Ends the recording, or the finishing under way, and waits up to waitMs for the files to
    // be complete: finished or failed is told before it returns. Where they are not complete
    // by then, failed is told (the files are not to be kept).
    virtual void finishNow(int waitMs) = 0;
    virtual State state() const = 0;
    // Frames taken in and frames written so far.
    virtual qint64 framesAdded() const = 0;
    virtual qint64 framesWritten() const = 0;
};

// The module's entry points for them: new objects owned by the caller, or null where
// GStreamer cannot start.
using MakeCamera = Camera*();
using MakeTakeRecorder = TakeRecorder*();
inline constexpr char kMakeCameraSymbol[] = "stepview_make_camera";
inline constexpr char kMakeTakeRecorderSymbol[] = "stepview_make_take_recorder";

// The environment variable that replaces the camera with a GStreamer pipeline description
// (a live source, JPEG-encoded or raw: "videotestsrc is-live=true ! jpegenc").
inline constexpr char kCameraPipelineVariable[] = "STEPVIEW_CAMERA_PIPELINE";

}  // namespace stepview::player
