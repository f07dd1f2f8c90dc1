#pragma once

#include <QFile>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "player/camera.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

// The recorder of a take on GStreamer: camera frames (JPEG) in through an app source,
// decoded and encoded as VP8 into WebM. Each frame's time in the take is its time taken less
// the first frame's, so that the take keeps the camera's own timing, dim-light slowdowns
// included; the lesson position each was taken at goes to the stamps file as it comes.
// Frames wait in the app source rather than being dropped while the encoder is behind.
namespace stepview::media {

class GstTakeRecorder final : public player::TakeRecorder {
public:
    GstTakeRecorder();
    ~GstTakeRecorder() override;

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    bool start(const QString& videoFile, const QString& stampsFile, double fps,
               QString* error) override;
    void add(const player::CameraFrame& frame, double lessonMs) override;
    void stop() override;
    void finishNow(int waitMs) override;
    State state() const override { return state_; }
    qint64 framesAdded() const override { return added_; }
    qint64 framesWritten() const override { return written_; }

    bool started() const;

    // From GStreamer's threads.
    void postMessage(GstMessage* message);
    void countWritten() { ++written_; }

private:
    void onMessage(GstMessage* message, unsigned generation);
    // Ends the pipeline and the stamps; reports finished or, with nothing written, failed.
    void end(const QString& notice);
    void teardown();
    bool writeStamp(const QByteArray& line);

    QObject context_;
    Callbacks callbacks_;
    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
    std::atomic<unsigned> generation_{0};
    // The end-of-stream or error of the pipeline, as it reached the bus, for finishNow().
    std::mutex endMutex_;
    std::condition_variable endSaid_;
    std::shared_ptr<GstMessage> ended_;
    State state_ = State::Idle;
    QString videoFile_;
    QFile stamps_;
    bool stampsFailed_ = false;
    qint64 firstClockNs_ = -1;
    qint64 lastPtsNs_ = -1;
    qint64 added_ = 0;
    std::atomic<qint64> written_{0};
    bool capsSet_ = false;
    double fps_ = 0;
};

}  // namespace stepview::media
