#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <mutex>

#include "player/camera.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstSample GstSample;
typedef struct _GstDevice GstDevice;
typedef struct _GstCaps GstCaps;
typedef struct _GError GError;

// The camera on GStreamer: the cameras its device monitor lists (Video/Source: V4L2, and
// PipeWire where it runs), one opened at a time in its chosen mode, its frames handed over
// as JPEG images. A camera sending raw frames has them encoded. The pipeline's messages and
// frames are carried to the camera's thread as queued calls, as the media engine's are.
namespace stepview::media {

// What the dancer is told of an error of the camera named name: error and debug as the
// pipeline reported them, framesCame once frames had come, mode the one asked for.
QString cameraNotice(const QString& name, const GError* error, const char* debug, bool framesCame,
                     const player::CameraMode& mode);

class GstCamera final : public player::Camera {
public:
    GstCamera();
    ~GstCamera() override;

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    QList<player::CameraDevice> devices() override;
    void open(const QString& id, const QSize& size) override;
    void close() override;
    bool isOpen() const override { return pipeline_ != nullptr; }
    QString name() const override { return name_; }
    player::CameraMode mode() const override { return mode_; }

    // False where GStreamer could not be started.
    bool started() const;

    // How long a camera may send nothing before it counts as stopped (the first frame may
    // take longer); for tests.
    void setStallMs(int firstMs, int laterMs);

    // From GStreamer's threads: handed to the camera's thread.
    void postMessage(GstMessage* message);
    void deliver(GstSample* sample);

private:
    // The element of the camera id (the first for an empty id), its name and its modes; null
    // with the notice where there is none.
    GstElement* makeDeviceSource(const QString& id, player::CameraMode* mode, QString* notice);
    GstElement* makePipelineSource(QString* notice);
    void buildAndStart(GstElement* source, bool sendsJpeg);
    void onMessage(GstMessage* message, unsigned generation);
    void onFrame(const player::CameraFrame& frame, const player::CameraMode& mode,
                 unsigned generation);
    void onStall();
    void fail(const QString& notice);
    void failSoon(const QString& notice);
    void stopPipeline();
    void forgetDevices();

    QObject context_;  // queued calls land here, on the camera's thread
    Callbacks callbacks_;
    GstElement* pipeline_ = nullptr;
    std::atomic<unsigned> generation_{0};
    QString name_;
    player::CameraMode mode_;
    bool framesCame_ = false;
    QTimer stall_;
    int firstStallMs_ = 5000;
    int laterStallMs_ = 3000;
    // The devices of the last listing, by id (references held).
    QList<std::pair<QString, GstDevice*>> devices_;
    // The streaming thread's own: frames counted and the caps last seen.
    std::mutex deliverMutex_;
    qint64 delivered_ = 0;
    player::CameraMode deliveredMode_;
    GstCaps* deliveredCaps_ = nullptr;
};

}  // namespace stepview::media
