#include "media/frame_tap.h"

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <utility>

namespace stepview::media {

namespace {

// A mapped frame that lives as long as the image that shows it.
struct MappedFrame {
    GstVideoFrame frame;
};

void unmapFrame(void* info) {
    auto* mapped = static_cast<MappedFrame*>(info);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

GstFlowReturn onSample(GstAppSink* sink, gpointer tap) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        static_cast<FrameTap*>(tap)->deliver(sample, GST_ELEMENT(sink));
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstFlowReturn onPreroll(GstAppSink* sink, gpointer tap) {
    if (GstSample* sample = gst_app_sink_pull_preroll(sink)) {
        static_cast<FrameTap*>(tap)->deliver(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

GstPadProbeReturn onEvent(GstPad*, GstPadProbeInfo* info, gpointer tap) {
    const auto type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
    if (type == GST_EVENT_FLUSH_STOP || type == GST_EVENT_STREAM_START)
        static_cast<FrameTap*>(tap)->restart();
    return GST_PAD_PROBE_OK;
}

}  // namespace

struct FrameTap::Format {
    GstCaps* caps = nullptr;  // a reference, or null
    GstVideoInfo info;
    qint64 durationNs = 0;
    QSize displaySize;

    ~Format() {
        if (caps) gst_caps_unref(caps);
    }

    // Reads caps unless they are the ones read last; false when they describe no video frame.
    bool read(GstCaps* given) {
        if (caps && (caps == given || gst_caps_is_equal(caps, given))) return true;
        if (caps) gst_caps_unref(caps);
        caps = nullptr;
        if (!gst_video_info_from_caps(&info, given)) return false;
        caps = gst_caps_ref(given);
        durationNs = info.fps_n > 0 && info.fps_d > 0
                         ? qint64(gst_util_uint64_scale(GST_SECOND, info.fps_d, info.fps_n))
                         : 0;
        int width = info.width;
        if (info.par_n > 0 && info.par_d > 0)
            width = int(gst_util_uint64_scale_round(info.width, info.par_n, info.par_d));
        displaySize = QSize(width, info.height);
        return true;
    }
};

FrameTap::FrameTap() : format_(std::make_unique<Format>()) {}

FrameTap::~FrameTap() = default;

GstElement* FrameTap::makeSink(std::function<void()> waiting, std::function<void(qint64)> started) {
    waiting_ = std::move(waiting);
    started_ = std::move(started);
    GError* error = nullptr;
    // A frame is first turned the way the file's orientation says (a phone's upright clip is
    // stored lying on its side), so that its size, its steps and its mirror are the upright
    // picture's. A frame larger than 1920 on a side is then scaled down before it is converted
    // (its shape kept through its pixel aspect ratio), so that a huge video costs no more
    // memory than a large one; smaller frames pass untouched.
    GstElement* bin = gst_parse_bin_from_description(
        "videoflip name=upright video-direction=auto ! videoscale name=scale ! "
        "videoconvert name=convert ! appsink name=frames "
        "caps=\"video/x-raw,format=BGRx,width=(int)[1,1920],height=(int)[1,1920]\" "
        "max-buffers=2 drop=false enable-last-sample=false qos=true",
        TRUE, &error);
    if (!bin) {
        if (error) g_error_free(error);
        return nullptr;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "frames");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    callbacks.new_preroll = onPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
        gst_pad_add_probe(
            pad,
            GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
            onEvent, this, nullptr);
        gst_object_unref(pad);
    }
    gst_object_unref(sink);
    return bin;
}

void FrameTap::setGeneration(unsigned generation) {
    std::lock_guard lock(mutex_);
    generation_ = generation;
    latest_ = Frame{};
    pending_ = false;
}

void FrameTap::deliver(GstSample* sample, GstElement* sink) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps) return;
    GstVideoInfo info;
    Frame frame;
    {
        std::lock_guard lock(mutex_);
        if (!format_->read(caps)) return;
        info = format_->info;
        frame.durationNs = format_->durationNs;
        frame.displaySize = format_->displaySize;
    }
    auto* mapped = new MappedFrame;
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        delete mapped;
        return;
    }
    frame.image = QImage(
        static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
        GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
        GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32, unmapFrame, mapped);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstSegment* segment = gst_sample_get_segment(sample);
    qint64 streamNs = -1;
    qint64 firstRunning = 0;  // of a frame prerolled: where in the play it is due
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        const guint64 streamTime =
            segment ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts) : pts;
        streamNs = GST_CLOCK_TIME_IS_VALID(streamTime) ? qint64(streamTime) : qint64(pts);
        // Played: due at the pipeline's start on the clock, plus its place in the play and
        // the latency and the offset the sink waits for.
        const guint64 running =
            segment ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts) : pts;
        if (!sink && GST_CLOCK_TIME_IS_VALID(running)) firstRunning = qint64(running);
        if (sink && GST_CLOCK_TIME_IS_VALID(running)) {
            frame.playNs = qint64(running + gst_base_sink_get_latency(GST_BASE_SINK(sink))) +
                           gst_base_sink_get_ts_offset(GST_BASE_SINK(sink));
            frame.clockNs = qint64(gst_element_get_base_time(sink)) + frame.playNs;
        }
    }
    if (frame.durationNs == 0 && GST_BUFFER_DURATION_IS_VALID(buffer))
        frame.durationNs = qint64(GST_BUFFER_DURATION(buffer));

    bool wake = false;
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        // Only the first frame since a fresh start: a step prerolls the frames it moves to.
        if (!sink) fresh = std::exchange(fresh_, false);
        // The first segment of a fresh start is the demuxer's own: its time is where the
        // file's timeline begins.
        if (!startKnown_) {
            startKnown_ = true;
            startNs_ = segment && segment->format == GST_FORMAT_TIME &&
                               GST_CLOCK_TIME_IS_VALID(segment->time)
                           ? qint64(segment->time)
                           : 0;
        }
        if (streamNs >= 0) frame.timeNs = std::max<qint64>(streamNs - startNs_, 0);
        frame.generation = generation_;
        latest_ = std::move(frame);
        wake = !std::exchange(pending_, true);
    }
    // Before the frame is prerolled, and so before the pipeline can play it.
    if (fresh && started_) started_(firstRunning);
    if (wake && waiting_) waiting_();
}

void FrameTap::restart() {
    std::lock_guard lock(mutex_);
    fresh_ = true;
}

void FrameTap::expectStart() {
    std::lock_guard lock(mutex_);
    startKnown_ = false;
    startNs_ = 0;
}

qint64 FrameTap::startNs() const {
    std::lock_guard lock(mutex_);
    return startNs_;
}

bool FrameTap::take(Frame& frame) {
    {
        std::lock_guard lock(mutex_);
        if (!pending_) return false;
        pending_ = false;
        if (latest_.generation != generation_) return false;
        frame = std::exchange(latest_, Frame{});
    }
    shown_ = frame;
    shown_.image = QImage();
    return true;
}

}  // namespace stepview::media
