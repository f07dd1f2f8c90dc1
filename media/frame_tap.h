#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace stepview::media {

// The video sink of the engine's pipeline: converts each frame on the processor to BGRx,
// which a QImage (Format_RGB32) takes as it is, and keeps the latest one for the engine's
// thread. The image shares the decoded buffer; nothing is copied. A frame larger than 1920
// on a side is scaled down to that first (displaySize tells its shape).
class FrameTap {
public:
    struct Frame {
        QImage image;
        qint64 timeNs = -1;  // its time in the file, from the file's start
        qint64 durationNs = 0;
        // When the sink let it through, on the pipeline's clock; -1 for a frame shown paused.
        qint64 clockNs = -1;
        // The same from the start of the play (the pipeline's base time); -1 as clockNs.
        qint64 playNs = -1;
        QSize displaySize;  // its size with the pixel aspect ratio applied
        unsigned generation = 0;
    };

    FrameTap();
    ~FrameTap();
    FrameTap(const FrameTap&) = delete;
    FrameTap& operator=(const FrameTap&) = delete;

    // The sink for the playbin (a new floating element), which calls waiting on its
    // streaming thread whenever a frame is waiting that was not waiting before. With each
    // fresh start (a file loaded, or a flushing seek) it calls started on that thread with
    // the running time of the first frame, before the frame can be played: where a seek
    // lands past the time asked for (a program stream's seek lands on a key frame after
    // it), the play would wait that long before it moves on.
    GstElement* makeSink(std::function<void()> waiting,
                         std::function<void(qint64 runningNs)> started = nullptr);

    // Frames from now on belong to generation; one still waiting is dropped.
    void setGeneration(unsigned generation);
    // The pipeline has been reset (no frame is on its way) and starts its file afresh: the
    // next frame's segment tells where the file's timeline begins. A program stream's
    // timestamps, for one, begin where its clock began (often half a second in), and a
    // frame's time counts from there, so that the first frame is at 0 in every container.
    void expectStart();
    // Where the file's timeline begins in the pipeline's stream time; 0 while unknown.
    qint64 startNs() const;
    // The frame waiting, if any, and of the current generation.
    bool take(Frame& frame);

    // Of the latest frame taken; empty or 0 while none has been.
    QSize displaySize() const { return shown_.displaySize; }
    qint64 frameDurationNs() const { return shown_.durationNs; }
    qint64 frameTimeNs() const { return shown_.timeNs; }
    qint64 frameClockNs() const { return shown_.clockNs; }
    qint64 framePlayNs() const { return shown_.playNs; }
    void forget() { shown_ = Frame{}; }

    // From the sink's thread: a frame prerolled (paused), or played by sink.
    void deliver(GstSample* sample, GstElement* sink = nullptr);
    // From the sink's thread: the stream starts afresh (new, or flushed by a seek).
    void restart();

private:
    std::function<void()> waiting_;
    std::function<void(qint64)> started_;
    mutable std::mutex mutex_;
    Frame latest_;  // guarded by mutex_
    bool pending_ = false;
    unsigned generation_ = 0;
    qint64 startNs_ = 0;       // guarded by mutex_
    bool startKnown_ = false;  // guarded by mutex_
    bool fresh_ = true;        // no frame since a fresh start; guarded by mutex_
    Frame shown_;              // the engine's thread only
    // The caps of the last frame delivered and what they say, read again only when they
    // change; guarded by mutex_.
    struct Format;
    std::unique_ptr<Format> format_;
};

}  // namespace stepview::media
