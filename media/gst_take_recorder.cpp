/*
 * Records camera JPEG frames into a WebM file and writes each frame's lesson position to a stamps
 * file alongside it. start() builds and plays the pipeline, add() pushes frames and stamp lines,
 * and stop() or finishNow() ends the stream. Errors and end-of-stream come from GStreamer's
 * threads through a bus sync handler into postMessage(), which queues them to the recorder's own
 * thread and also keeps the first one for finishNow() to wait on. A generation counter, raised by
 * every teardown(), makes messages from a pipeline already torn down fall through. end() closes
 * both files and reports finished or failed through the callbacks.
 */
#include "media/gst_take_recorder.h"
#include "media/gst_start.h"

#include <QFileInfo>
#include <QMetaObject>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <chrono>
#include <memory>

#include "player/take_stamps.h"

namespace stepview::media {

namespace {

// Runs on the thread that posted the message. Only an error or end-of-stream is passed on; every
// message is released here and dropped, so nothing waits on the bus queue.
GstBusSyncReply handOver(GstBus*, GstMessage* message, gpointer recorder) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ||
        GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        static_cast<GstTakeRecorder*>(recorder)->postMessage(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Counts buffers leaving the encoder, so written_ counts encoded frames rather than frames pushed
// in; end() reports failure when it is still 0.
GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer recorder) {
    static_cast<GstTakeRecorder*>(recorder)->countWritten();
    return GST_PAD_PROBE_OK;
}

bool diskFull(const GError* error) {
    return error && error->domain == GST_RESOURCE_ERROR &&
           error->code == GST_RESOURCE_ERROR_NO_SPACE_LEFT;
}

}  // namespace

GstTakeRecorder::GstTakeRecorder() {
    startGStreamer();
}

GstTakeRecorder::~GstTakeRecorder() {
    teardown();
}

bool GstTakeRecorder::started() const {
    return startGStreamer();
}

// Every refusal tears down whatever was built so far and leaves the state Failed, with the reason
// in *error when one is given.
bool GstTakeRecorder::start(const QString& videoFile, const QString& stampsFile, double fps,
                            QString* error) {
    auto refuse = [&](const QString& reason) {
        teardown();
        state_ = State::Failed;
        if (error) *error = reason;
        return false;
    };
    if (state_ == State::Recording || state_ == State::Finishing)
        return refuse(QStringLiteral("A take is being recorded already"));
    teardown();
    {
        // Cleared so that finishNow() cannot take the previous take's end-of-stream as this one's.
        const std::lock_guard lock(endMutex_);
        ended_.reset();
    }
    if (!started()) return refuse(QStringLiteral("GStreamer did not start"));

    stamps_.setFileName(stampsFile);
    if (!stamps_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return refuse(QStringLiteral("Cannot write %1: %2").arg(stampsFile, stamps_.errorString()));
    stampsFailed_ = false;
    // The header is flushed at once, so even a take that records nothing leaves a valid stamps
    // file.
    if (!writeStamp(QByteArray(player::kTakeStampsHeader) + '\n') || !stamps_.flush())
        return refuse(QStringLiteral("Cannot write %1: %2").arg(stampsFile, stamps_.errorString()));

    // Realtime VP8 on one thread: on a busy 2-core machine, a second encoder thread waiting
    // for the first took ten times the processor (60 against 5 ms a 720p frame).
    GError* parseError = nullptr;
    pipeline_ = gst_parse_launch(
        "appsrc name=frames is-live=true format=time do-timestamp=false block=false "
        "max-bytes=0 ! jpegdec ! videoconvert ! queue ! "
        "vp8enc name=encode deadline=1 cpu-used=8 threads=1 lag-in-frames=0 end-usage=cbr "
        "target-bitrate=4000000 keyframe-max-dist=30 ! webmmux ! filesink name=file",
        &parseError);
    // The pipeline built alongside a parse error, if any, is released by the teardown() in
    // refuse().
    if (parseError) {
        const QString reason = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        return refuse(QStringLiteral("Cannot record: ") + reason);
    }
    source_ = gst_bin_get_by_name(GST_BIN(pipeline_), "frames");
    GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline_), "file");
    videoFile_ = videoFile;
    g_object_set(file, "location", QFile::encodeName(videoFile).constData(), nullptr);
    gst_object_unref(file);
    GstElement* encode = gst_bin_get_by_name(GST_BIN(pipeline_), "encode");
    GstPad* encoded = gst_element_get_static_pad(encode, "src");
    gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, this, nullptr);
    gst_object_unref(encoded);
    gst_object_unref(encode);

    GstBus* bus = gst_element_get_bus(pipeline_);
    // Set before PLAYING, so that an error raised while the pipeline starts already reaches
    // postMessage().
    gst_bus_set_sync_handler(bus, handOver, this, nullptr);
    gst_object_unref(bus);
    firstClockNs_ = -1;
    lastPtsNs_ = -1;
    added_ = 0;
    written_ = 0;
    capsSet_ = false;
    fps_ = fps;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return refuse(QStringLiteral("Cannot write %1").arg(videoFile));
    state_ = State::Recording;
    return true;
}

bool GstTakeRecorder::writeStamp(const QByteArray& line) {
    if (stampsFailed_) return false;
    if (stamps_.write(line) != line.size()) stampsFailed_ = true;
    return !stampsFailed_;
}

void GstTakeRecorder::add(const player::CameraFrame& frame, double lessonMs) {
    if (state_ != State::Recording || frame.jpeg.isEmpty()) return;
    // Caps come from the first frame's size. With fps 0 or less the framerate stays 0/1, which
    // marks it as variable.
    if (!capsSet_) {
        int n = 0;
        int d = 1;
        if (fps_ > 0) gst_util_double_to_fraction(fps_, &n, &d);
        GstCaps* caps = gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, frame.size.width(),
                                            "height", G_TYPE_INT, frame.size.height(), "framerate",
                                            GST_TYPE_FRACTION, n, d, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(source_), caps);
        gst_caps_unref(caps);
        capsSet_ = true;
    }
    if (firstClockNs_ < 0) firstClockNs_ = frame.clockNs;
    // Times in the take keep the order the frames came in, a microsecond apart at least.
    qint64 pts = std::max<qint64>(0, frame.clockNs - firstClockNs_);
    // Example: with the first frame taken at 1,000 ms and the next at 1,033 ms, pts is 33 ms. A
    // frame whose time is no later than the last one gets the last pts plus 1,000 ns.
    if (lastPtsNs_ >= 0 && pts <= lastPtsNs_) pts = lastPtsNs_ + 1000;
    lastPtsNs_ = pts;

    GstBuffer* buffer = gst_buffer_new_memdup(frame.jpeg.constData(), gsize(frame.jpeg.size()));
    GST_BUFFER_PTS(buffer) = GstClockTime(pts);
    GST_BUFFER_DTS(buffer) = GstClockTime(pts);
    // The app source takes ownership of the buffer even when the push fails. A frame that is not
    // pushed is neither counted nor stamped.
    if (gst_app_src_push_buffer(GST_APP_SRC(source_), buffer) != GST_FLOW_OK) return;
    ++added_;
    // The stamps go out once a second or so: on disk by then, whatever happens to the process.
    if (!writeStamp(player::takeStampLine({pts / 1e6, lessonMs}))) {
        end(QStringLiteral("Recording stopped: the disk is full (%1)").arg(stamps_.fileName()));
        return;
    }
    // Flushed every 30 frames, which is about once a second at 30 fps.
    if (added_ % 30 == 0 && !stamps_.flush()) {
        stampsFailed_ = true;
        end(QStringLiteral("Recording stopped: the disk is full (%1)").arg(stamps_.fileName()));
    }
}

void GstTakeRecorder::stop() {
    if (state_ != State::Recording) return;
    state_ = State::Finishing;
    // The frames waiting are encoded, the file ended, and end-of-stream reaches the bus.
    gst_app_src_end_of_stream(GST_APP_SRC(source_));
}

void GstTakeRecorder::finishNow(int waitMs) {
    stop();
    // Anything but Finishing means there is no stream to wait for: the recorder is idle, already
    // finished, or failed.
    if (state_ != State::Finishing) return;
    std::shared_ptr<GstMessage> held;
    {
        std::unique_lock lock(endMutex_);
        endSaid_.wait_for(lock, std::chrono::milliseconds(waitMs),
                          [this] { return ended_ != nullptr; });
        held = ended_;
    }
    if (held) {
        // As it would have come through the event loop; the queued copy then finds the
        // pipeline gone.
        onMessage(held.get(), generation_);
        return;
    }
    // Nothing came in time: the pipeline is dropped unfinished and the take is reported as failed.
    teardown();
    stamps_.close();
    state_ = State::Failed;
    if (callbacks_.failed)
        callbacks_.failed(
            QStringLiteral("Recording stopped: %1 was not finished in time").arg(videoFile_));
}

void GstTakeRecorder::postMessage(GstMessage* message) {
    // The reference taken here keeps the message alive for both the waiter and the queued call
    // after handOver() releases its own.
    std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
    // Read on the streaming thread, so a teardown() that happens before the queued call runs makes
    // onMessage() ignore it.
    const unsigned generation = generation_;
    {
        const std::lock_guard lock(endMutex_);
        // Only the first end is kept, since finishNow() acts on one.
        if (!ended_) ended_ = held;
    }
    endSaid_.notify_all();
    // The lambda runs on the thread that owns context_, in its event loop.
    QMetaObject::invokeMethod(
        &context_, [this, held, generation] { onMessage(held.get(), generation); },
        Qt::QueuedConnection);
}

void GstTakeRecorder::onMessage(GstMessage* message, unsigned generation) {
    if (generation != generation_ || !pipeline_) return;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        end(QString());
        return;
    }
    GError* error = nullptr;
    gchar* debug = nullptr;
    // Only errors and end-of-stream are passed on by handOver(), so anything that is not
    // end-of-stream is parsed as an error.
    gst_message_parse_error(message, &error, &debug);
    QString notice;
    if (diskFull(error))
        notice = QStringLiteral("Recording stopped: the disk is full (%1)").arg(videoFile_);
    else
        notice = QStringLiteral("Recording stopped: %1 (%2)")
                     .arg(error ? QString::fromUtf8(error->message) : QStringLiteral("error"),
                          videoFile_);
    if (error) g_error_free(error);
    g_free(debug);
    end(notice);
}

void GstTakeRecorder::end(const QString& notice) {
    // A second end, for example an error that follows a stamps failure, is ignored because the
    // first one has already left these states.
    if (state_ != State::Recording && state_ != State::Finishing) return;
    teardown();
    QString said = notice;
    // An empty notice means a normal end. A flush failing at that point is still reported as a
    // full disk.
    if (!stamps_.flush() && said.isEmpty())
        said = QStringLiteral("Recording stopped: the disk is full (%1)").arg(stamps_.fileName());
    stamps_.close();
    if (written_ == 0) {
        state_ = State::Failed;
        if (callbacks_.failed)
            callbacks_.failed(said.isEmpty() ? QStringLiteral("Nothing was recorded") : said);
        return;
    }
    state_ = State::Finished;
    if (callbacks_.finished) callbacks_.finished(said);
}

void GstTakeRecorder::teardown() {
    // Raised first, so that any message already queued for the old pipeline is ignored.
    ++generation_;
    if (source_) {
        gst_object_unref(source_);
        source_ = nullptr;
    }
    if (!pipeline_) return;
    // The pipeline is stopped before the sync handler is removed. Once in NULL, its threads have
    // stopped and can no longer call handOver() with this recorder.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
}

}  // namespace stepview::media
