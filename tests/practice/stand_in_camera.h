#pragma once

// A camera and a take recorder for screen tests, driven by the test: the camera sends a
// frame when the test says so (a small JPEG, numbered, stamped now or at a time given), or
// fails with a notice; the recorder keeps what it is given and writes a take whose stamps
// put each frame a nominal 40 ms after the one before.
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <vector>

#include "player/camera.h"
#include "player/take_stamps.h"

namespace stepview::testing {

class StandInCamera final : public player::Camera {
public:
    // What opening does: with failure set, the camera fails with it soon after (as a real
    // one reports from its own thread).
    QString failure;
    int opened = 0;  // times opened
    QString openedId;
    QSize openedSize;

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    QList<player::CameraDevice> devices() override {
        return {{QStringLiteral("cam0"),
                 QStringLiteral("HD Webcam"),
                 {{QSize(1280, 720), 30, true}, {QSize(640, 480), 30, true}}},
                {QStringLiteral("cam1"),
                 QStringLiteral("Back Camera"),
                 {{QSize(640, 480), 15, false}}}};
    }
    void open(const QString& id, const QSize& size) override {
        ++opened;
        openedId = id;
        openedSize = size;
        open_ = true;
        if (!failure.isEmpty()) {
            QTimer::singleShot(0, &context_, [this] {
                open_ = false;
                if (callbacks_.failed) callbacks_.failed(failure);
            });
        }
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    QString name() const override { return QStringLiteral("HD Webcam"); }
    player::CameraMode mode() const override { return {QSize(64, 48), 25, true}; }

    static qint64 nowNs() { return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs(); }

    // A frame taken at clockNs (now by default) comes.
    void send(qint64 clockNs = -1) {
        player::CameraFrame frame;
        frame.jpeg = jpeg();
        frame.size = QSize(64, 48);
        frame.clockNs = clockNs >= 0 ? clockNs : nowNs();
        frame.number = next_++;
        if (open_ && callbacks_.frame) callbacks_.frame(frame);
    }
    // count frames, spaced stepMs apart, the last taken now.
    void sendBurst(int count, qint64 stepMs) {
        const qint64 now = nowNs();
        for (int i = count - 1; i >= 0; --i) send(now - qint64(i) * stepMs * 1000000);
    }

private:
    static QByteArray jpeg() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        return bytes;
    }

    QObject context_;  // the calls made soon after go with the camera
    Callbacks callbacks_;
    bool open_ = false;
    qint64 next_ = 0;
};

class StandInRecorder final : public player::TakeRecorder {
public:
    // Set: the recording ends with this notice (a full disk) once stopped.
    QString endNotice;
    struct Stamped {
        qint64 number;
        double lessonMs;
    };
    std::vector<Stamped> stamped;
    double fps = -1;

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    bool start(const QString& video, const QString& stamps, double rate, QString*) override {
        video_ = video;
        stamps_ = stamps;
        fps = rate;
        stamped.clear();
        state_ = State::Recording;
        return true;
    }
    void add(const player::CameraFrame& frame, double lessonMs) override {
        stamped.push_back({frame.number, lessonMs});
    }
    // The files are written, and finished told, soon after (as the encoder drains).
    void stop() override {
        state_ = State::Finishing;
        QTimer::singleShot(0, &context_, [this] {
            if (state_ == State::Finishing) finish();
        });
    }
    // The files are written and finished told before it returns, unless the recorder
    // cannot finish (cannotFinish): then failed is told, with the files half written.
    void finishNow(int) override {
        if (state_ != State::Recording && state_ != State::Finishing) return;
        if (!cannotFinish) return finish();
        write(video_, "half a webm");
        state_ = State::Failed;
        if (callbacks_.failed) callbacks_.failed(QStringLiteral("not finished in time"));
    }
    State state() const override { return state_; }
    qint64 framesAdded() const override { return qint64(stamped.size()); }
    qint64 framesWritten() const override { return qint64(stamped.size()); }
    bool cannotFinish = false;

    // The files are written and finished is told: after stop(), or by itself (a full disk).
    void finish() {
        write(video_, "webm, not decoded");
        QByteArray lines = QByteArray(player::kTakeStampsHeader) + '\n';
        for (size_t i = 0; i < stamped.size(); ++i)
            lines += player::takeStampLine({double(i) * 40, stamped[i].lessonMs});
        write(stamps_, lines);
        state_ = State::Finished;
        if (callbacks_.finished) callbacks_.finished(endNotice);
    }

private:
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
    }

    QObject context_;
    Callbacks callbacks_;
    QString video_;
    QString stamps_;
    State state_ = State::Idle;
};

}  // namespace stepview::testing
