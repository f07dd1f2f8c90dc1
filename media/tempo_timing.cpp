/*
 * Restamps the tempo filter's output through a probe on its source pad. retimeTempoOutput adds one
 * probe that owns its own Restamp, which is freed along with the probe. onOutput reads the caps
 * for the sample rate and frame size, and restarts its count at each segment and each flush-stop.
 * It then rewrites each buffer's stamp and duration from the samples put out since the segment's
 * first sound. Buffers pass untouched at speed 1.0, or while the format is unknown.
 */
#include "media/tempo_timing.h"

#include <gst/gst.h>

#include <cmath>
#include <cstring>

namespace stepview::media {

namespace {

// State of one probe, read and changed only by onOutput on the pad's streaming thread.
struct Restamp {
    double rate = 1.0;  // the speed the segment plays at (its applied rate)
    int sampleRate = 0;
    int frameBytes = 0;
    GstClockTime first = GST_CLOCK_TIME_NONE;  // the first sample of the segment
    guint64 samples = 0;                       // put out since then
};

// Bytes per sample for the formats handled; any other gives 0, which makes frameBytes 0, so
// buffers pass with their own stamps.
int sampleBytes(const char* format) {
    if (!format) return 0;
    if (std::strcmp(format, "F32LE") == 0) return 4;
    if (std::strcmp(format, "F64LE") == 0) return 8;
    if (std::strcmp(format, "S16LE") == 0) return 2;
    return 0;
}

GstPadProbeReturn onOutput(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* restamp = static_cast<Restamp*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_BOTH) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        switch (GST_EVENT_TYPE(event)) {
            case GST_EVENT_CAPS: {
                GstCaps* caps = nullptr;
                gst_event_parse_caps(event, &caps);
                const GstStructure* format = caps ? gst_caps_get_structure(caps, 0) : nullptr;
                int rate = 0;
                int channels = 0;
                if (format && gst_structure_get_int(format, "rate", &rate) &&
                    gst_structure_get_int(format, "channels", &channels)) {
                    restamp->sampleRate = rate;
                    restamp->frameBytes =
                        channels * sampleBytes(gst_structure_get_string(format, "format"));
                }
                break;
            }
            case GST_EVENT_SEGMENT: {
                const GstSegment* segment = nullptr;
                gst_event_parse_segment(event, &segment);
                // The speed the output plays at: for example, a segment at rate 1.0 with
                // applied_rate 0.5 gives 0.5, so its buffers are restamped.
                restamp->rate = segment->applied_rate * segment->rate;
                // A new segment counts from its own first sound, not from the last one's.
                restamp->first = GST_CLOCK_TIME_NONE;
                restamp->samples = 0;
                break;
            }
            // After a flush, as on a seek, the next buffer with a stamp becomes the new base.
            case GST_EVENT_FLUSH_STOP:
                restamp->first = GST_CLOCK_TIME_NONE;
                restamp->samples = 0;
                break;
            default:
                break;
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || std::abs(restamp->rate - 1.0) < 1e-9 || restamp->rate <= 0 ||
        restamp->sampleRate <= 0 || restamp->frameBytes <= 0)
        return GST_PAD_PROBE_OK;
    // The filter puts out an empty buffer for each one it takes in while it fills its queue,
    // stamped at the segment's start: an output would take the sound after it to go on from
    // there, whatever its stamp.
    const guint64 count = gst_buffer_get_size(buffer) / guint64(restamp->frameBytes);
    if (count == 0) return GST_PAD_PROBE_DROP;
    if (!GST_CLOCK_TIME_IS_VALID(restamp->first)) {
        // A buffer without a stamp can give no base: it passes as it is, and the next one is
        // tried.
        if (!GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
        restamp->first = GST_BUFFER_PTS(buffer);
    }
    buffer = gst_buffer_make_writable(buffer);
    // Example: at 48000 Hz, after 24000 samples the stamp is first plus 0.5 s, however the filter
    // stamped it.
    GST_BUFFER_PTS(buffer) = restamp->first + gst_util_uint64_scale(restamp->samples, GST_SECOND,
                                                                    guint64(restamp->sampleRate));
    restamp->samples += count;
    // The duration runs to where the next buffer's stamp will start, so the buffers follow each
    // other without gaps or rounding drift: 1024 samples at 48000 Hz from 0 give duration 21333333
    // ns, and the next stamp is 21333333.
    GST_BUFFER_DURATION(buffer) =
        restamp->first +
        gst_util_uint64_scale(restamp->samples, GST_SECOND, guint64(restamp->sampleRate)) -
        GST_BUFFER_PTS(buffer);
    // gst_buffer_make_writable may hand back another buffer; the probe must pass that one on in
    // place of the old.
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

void dropRestamp(gpointer data) {
    delete static_cast<Restamp*>(data);
}

}  // namespace

void retimeTempoOutput(GstElement* tempo) {
    // Without a src pad nothing is set up, and the filter's stamps stay as they are.
    GstPad* pad = gst_element_get_static_pad(tempo, "src");
    if (!pad) return;
    gst_pad_add_probe(
        pad,
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                        GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        onOutput, new Restamp, dropRestamp);
    gst_object_unref(pad);
}

}  // namespace stepview::media
