#include "media/sound_capture.h"

#include <QByteArray>

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stepview::media {

namespace {

// What a sink's callbacks need: the capture (kept alive as long as the sink) and the source.
struct SinkContext {
    std::shared_ptr<SoundCapture> capture;
    SoundCapture::Source source;
};

void dropContext(gpointer context) {
    delete static_cast<SinkContext*>(context);
}

GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
    const auto* context = static_cast<SinkContext*>(data);
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        context->capture->keep(context->source, sample, GST_ELEMENT(sink));
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

}  // namespace

GstElement* SoundCapture::makeSink(Source source) {
    // An output keeps to the clock: so does this sink (sync), and it takes the sound as it
    // is due, one buffer after the other, as a sound card would.
    const char* name = source == Source::Lesson ? "lesson-sound" : "cue-sound";
    const QByteArray description =
        QByteArray("audioconvert ! audioresample ! appsink name=") + name +
        " sync=true qos=false enable-last-sample=false "
        "caps=audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=48000";
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        if (error) g_error_free(error);
        return nullptr;
    }
    static_assert(kRate == 48000, "the sink's caps name the rate");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), name);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks,
                               new SinkContext{shared_from_this(), source}, dropContext);
    gst_object_unref(sink);
    return bin;
}

void SoundCapture::keep(Source source, GstSample* sample, GstElement* sink) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer)) return;
    const guint64 running =
        gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (!GST_CLOCK_TIME_IS_VALID(running)) return;  // outside the segment: not played
    Stretch stretch;
    stretch.source = source;
    // When the sink let it through: the pipeline's start on the clock, the buffer's place in
    // the play, and the latency and the offset the sink waits for.
    stretch.clockNs = qint64(gst_element_get_base_time(sink) + running +
                             gst_base_sink_get_latency(GST_BASE_SINK(sink))) +
                      gst_base_sink_get_ts_offset(GST_BASE_SINK(sink));
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    std::vector<float> samples(map.size / sizeof(float));
    std::memcpy(samples.data(), map.data, samples.size() * sizeof(float));
    gst_buffer_unmap(buffer, &map);
    // A segment at another speed (a play that is not put right by a tempo filter) is played
    // by a sound output at that speed, its pitch with it: so it is kept here.
    const double rate = std::abs(segment->rate);
    if (segment->rate < 0) std::reverse(samples.begin(), samples.end());
    if (rate > 0 && rate != 1.0 && !samples.empty()) {
        const auto count = size_t(std::llround(double(samples.size()) / rate));
        stretch.samples.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const double at = double(i) * rate;
            const auto low = std::min(size_t(at), samples.size() - 1);
            const size_t high = std::min(low + 1, samples.size() - 1);
            const double t = at - double(low);
            stretch.samples[i] = float(samples[low] * (1 - t) + samples[high] * t);
        }
    } else {
        stretch.samples = std::move(samples);
    }
    std::lock_guard lock(mutex_);
    stretches_.push_back(std::move(stretch));
}

std::vector<SoundCapture::Stretch> SoundCapture::stretches(std::optional<Source> source) const {
    std::vector<Stretch> kept;
    {
        std::lock_guard lock(mutex_);
        for (const Stretch& stretch : stretches_)
            if (!source || stretch.source == *source) kept.push_back(stretch);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Stretch& a, const Stretch& b) { return a.clockNs < b.clockNs; });
    return kept;
}

qint64 SoundCapture::firstNs(std::optional<Source> source) const {
    std::lock_guard lock(mutex_);
    qint64 first = -1;
    for (const Stretch& stretch : stretches_)
        if ((!source || stretch.source == *source) && (first < 0 || stretch.clockNs < first))
            first = stretch.clockNs;
    return first;
}

qint64 SoundCapture::endNs(std::optional<Source> source) const {
    std::lock_guard lock(mutex_);
    qint64 end = -1;
    for (const Stretch& stretch : stretches_)
        if (!source || stretch.source == *source) end = std::max(end, stretch.endNs());
    return end;
}

std::vector<float> SoundCapture::mix(qint64 fromNs, qint64 toNs,
                                     std::optional<Source> source) const {
    if (toNs <= fromNs) return {};
    const auto sampleAt = [fromNs](qint64 ns) {
        return qint64(std::llround(double(ns - fromNs) * kRate / 1e9));
    };
    std::vector<float> out(static_cast<size_t>(sampleAt(toNs)), 0.0f);
    std::lock_guard lock(mutex_);
    for (const Stretch& stretch : stretches_) {
        if ((source && stretch.source != *source) || stretch.endNs() <= fromNs ||
            stretch.clockNs >= toNs)
            continue;
        const qint64 start = sampleAt(stretch.clockNs);
        for (size_t i = 0; i < stretch.samples.size(); ++i) {
            const qint64 at = start + qint64(i);
            if (at >= 0 && at < qint64(out.size())) out[size_t(at)] += stretch.samples[i];
        }
    }
    return out;
}

void SoundCapture::clear() {
    std::lock_guard lock(mutex_);
    stretches_.clear();
}

}  // namespace stepview::media
