#include "media/frame_grab.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QSize>
#include <cstring>
#include <mutex>
#include <vector>

namespace stepview::media {

namespace {

QString takeMessage(GError* error) {
    if (!error) return QStringLiteral("unknown failure");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

bool classHas(GstElement* element, const char* word) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    return klass && std::strstr(klass, word);
}

bool capsNamed(GstCaps* caps, const char* prefix) {
    return caps && gst_caps_get_size(caps) > 0 &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), prefix);
}

QString describe(GstCaps* caps) {
    if (!caps) return {};
    gchar* description = gst_pb_utils_get_codec_description(caps);
    const QString text = QString::fromUtf8(description ? description : "");
    g_free(description);
    return text;
}

// The caps on an element's sink pad, or null.
GstCaps* sinkCaps(GstElement* element) {
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    if (!pad) return nullptr;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    return caps;
}

// The pipeline: the file's video decoded into a sink that keeps the frame, as the decoder made
// it, as its last sample; other streams end undecoded in sinks of their own. Lighter than a player
// pipeline, which builds sound, subtitle and display stages. The callbacks run on GStreamer's
// threads, hence the lock. One pipeline serves file after file, as the discoverer's does: the
// decoder keeps the elements it chose from the registry, which it would look through again for
// every new one.
struct Grab {
    GstElement* pipeline = nullptr;
    GstElement* decoder = nullptr;
    GstElement* videoSink = nullptr;
    std::mutex mutex;
    // What a file's decoding brought; cleared for the next.
    GstPad* videoPad = nullptr;      // the decoded video pad linked to the frame sink
    GstElement* typefind = nullptr;  // what tells the kind of the file
    bool demuxed = false;            // a container demuxer came after it
    bool sawPicture = false;         // a picture format met on the way
    bool hasSound = false;
    std::vector<GstElement*> otherSinks;  // where streams other than the video end
    // A frame wanted further in: the first decoded frame is held at the video pad until the
    // seek to the wanted one is under way, so that neither the frame sink nor the pipeline's
    // settling is spent on it.
    bool holdFirst = false;
    bool held = false;      // the first frame waits at the pad (told once)
    bool released = false;  // the seek is sent: the next frame passes and ends the hold
    gulong holdId = 0;

    ~Grab() {
        // Stopped first: no callback runs after this.
        if (pipeline) gst_element_set_state(pipeline, GST_STATE_NULL);
        forget();
        if (pipeline) gst_object_unref(pipeline);
    }

    // Stopped, with nothing of the file before: the decoder drops what it made for it.
    void stop() {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        for (GstElement* sink : otherSinks) {
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(pipeline), sink);
        }
        otherSinks.clear();
        forget();
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_flushing(bus, TRUE);
        gst_bus_set_flushing(bus, FALSE);
        gst_object_unref(bus);
    }

    void forget() {
        if (videoPad) gst_object_unref(videoPad);
        if (typefind) gst_object_unref(typefind);
        videoPad = nullptr;
        typefind = nullptr;
        demuxed = sawPicture = hasSound = false;
        held = released = false;
        holdId = 0;
    }
};

GstPadProbeReturn holdFirstFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
    auto* grab = static_cast<Grab*>(data);
    {
        const std::lock_guard lock(grab->mutex);
        if (grab->released) return GST_PAD_PROBE_REMOVE;
        if (grab->held) return GST_PAD_PROBE_OK;
        grab->held = true;
    }
    gst_element_post_message(grab->decoder,
                             gst_message_new_application(GST_OBJECT(grab->decoder),
                                                         gst_structure_new_empty("frame-held")));
    return GST_PAD_PROBE_OK;
}

// Each stream the decoder exposes is linked: the first decoded video stream to the frame sink,
// any other to a sink that takes it and does nothing.
void linkStream(GstElement*, GstPad* pad, gpointer data) {
    auto* grab = static_cast<Grab*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const bool video = capsNamed(caps, "video/x-raw");
    const bool sound = capsNamed(caps, "audio/");
    if (caps) gst_caps_unref(caps);
    GstElement* target = nullptr;
    bool hold = false;
    {
        const std::lock_guard lock(grab->mutex);
        grab->hasSound = grab->hasSound || sound;
        if (video && !grab->videoPad) {
            grab->videoPad = GST_PAD(gst_object_ref(pad));
            target = grab->videoSink;
            hold = grab->holdFirst;
        }
    }
    if (hold) {
        const gulong id = gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
            holdFirstFrame, grab, nullptr);
        const std::lock_guard lock(grab->mutex);
        grab->holdId = id;
    }
    if (!target) {
        target = gst_element_factory_make("fakesink", nullptr);
        if (!target) return;
        g_object_set(target, "async", FALSE, "sync", FALSE, nullptr);
        gst_bin_add(GST_BIN(grab->pipeline), target);
        {
            const std::lock_guard lock(grab->mutex);
            grab->otherSinks.push_back(target);
        }
        gst_element_sync_state_with_parent(target);
    }
    GstPad* sinkPad = gst_element_get_static_pad(target, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// Only video is decoded: sound, subtitles and the like are exposed as they come.
gboolean decodeVideoOnly(GstElement*, GstPad*, GstCaps* caps, gpointer data) {
    if (!caps || gst_caps_get_size(caps) == 0) return TRUE;
    if (capsNamed(caps, "image/")) {
        auto* grab = static_cast<Grab*>(data);
        const std::lock_guard lock(grab->mutex);
        grab->sawPicture = true;
    }
    return !(capsNamed(caps, "audio/") || capsNamed(caps, "text/") ||
             capsNamed(caps, "subpicture/"));
}

// All streams exposed and none of them decoded video: the frame sink would wait for ever.
void lastStream(GstElement* decoder, gpointer data) {
    auto* grab = static_cast<Grab*>(data);
    {
        const std::lock_guard lock(grab->mutex);
        if (grab->videoPad) return;
    }
    gst_element_post_message(
        decoder, gst_message_new_application(GST_OBJECT(decoder),
                                             gst_structure_new_empty("no-video-stream")));
}

void noteElement(GstBin*, GstBin*, GstElement* element, gpointer data) {
    auto* grab = static_cast<Grab*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    const bool typefind =
        factory &&
        g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "typefind") == 0;
    const bool demuxer = classHas(element, "Demux") && !classHas(element, "Metadata");
    // For a frame or two a decoder's threads cost more to start than they save.
    if (classHas(element, "Decoder") &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads")) {
        g_object_set(element, "max-threads", 1, nullptr);
    }
    const std::lock_guard lock(grab->mutex);
    if (typefind && !grab->typefind) grab->typefind = GST_ELEMENT(gst_object_ref(element));
    if (demuxer && grab->typefind) grab->demuxed = true;
}

enum class Outcome { Settled, Held, Failed, TimedOut, Stopped };

// How long a wait on the pipeline goes on before it asks whether to go on.
constexpr gint64 kPollUs = 100 * 1000;

// Waits for the pipeline to settle after a state change or a seek, or for its first frame to
// be held; Failed with *problem set on an error, TimedOut when it takes too long, Stopped when
// keepGoing says so. A plug-in found missing meanwhile sets *missing.
Outcome settle(GstElement* pipeline, int timeoutSeconds, bool* missing, QString* problem,
               const std::function<bool()>& keepGoing) {
    GstBus* bus = gst_element_get_bus(pipeline);
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutSeconds) * G_USEC_PER_SEC;
    Outcome outcome = Outcome::Failed;
    const auto wanted = GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR |
                                       GST_MESSAGE_ELEMENT | GST_MESSAGE_APPLICATION);
    for (;;) {
        if (keepGoing && !keepGoing()) {
            *problem = QStringLiteral("stopped");
            outcome = Outcome::Stopped;
            break;
        }
        const gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) {
            *problem = QStringLiteral("no frame decoded in %1 s").arg(timeoutSeconds);
            outcome = Outcome::TimedOut;
            break;
        }
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, GstClockTime(qMin(left, kPollUs)) * GST_USECOND, wanted);
        if (!message) continue;
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_ELEMENT) {
            if (gst_is_missing_plugin_message(message)) *missing = true;
            gst_message_unref(message);
            continue;
        }
        if (type == GST_MESSAGE_APPLICATION && gst_message_has_name(message, "frame-held")) {
            outcome = Outcome::Held;
        } else if (type == GST_MESSAGE_APPLICATION) {
            *problem = QStringLiteral("no video stream");
        } else if (type == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            *problem = QStringLiteral("cannot be decoded: ") + takeMessage(error);
        } else {
            outcome = Outcome::Settled;
        }
        gst_message_unref(message);
        break;
    }
    gst_object_unref(bus);
    return outcome;
}

bool seekTo(GstElement* pipeline, qint64 positionMs) {
    return gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   gint64(positionMs) * GST_MSECOND);
}

// The size a frame of width × height is shown at, its pixels made square (the width follows),
// then scaled down to at most maxSide on a side (0: no limit).
QSize shownSize(int width, int height, int parN, int parD, int maxSide) {
    qint64 shownWidth = width;
    if (parN > 0 && parD > 0 && parN != parD) {
        shownWidth =
            qint64(gst_util_uint64_scale_round(guint64(width), guint64(parN), guint64(parD)));
        if (shownWidth <= 0) shownWidth = width;
    }
    qint64 shownHeight = height;
    const qint64 longest = qMax(shownWidth, shownHeight);
    if (maxSide > 0 && longest > maxSide) {
        shownWidth = qMax<qint64>(1, (shownWidth * maxSide + longest / 2) / longest);
        shownHeight = qMax<qint64>(1, (shownHeight * maxSide + longest / 2) / longest);
    }
    return QSize(int(qMin<qint64>(shownWidth, 1 << 16)), int(shownHeight));
}

// The frame as the decoder gave it, converted to RGB here, at the size it is shown (square
// pixels, at most maxSide on a side) by the same conversion: a converter in the pipeline would
// be negotiated with for every file and convert every frame that passes, and a frame of a
// very large video is never held whole as RGB.
QImage imageOf(GstSample* sample, int maxSide) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo in;
    if (!caps || !buffer || !gst_video_info_from_caps(&in, caps)) return {};
    const int width = GST_VIDEO_INFO_WIDTH(&in), height = GST_VIDEO_INFO_HEIGHT(&in);
    if (width <= 0 || height <= 0) return {};
    const QSize size =
        shownSize(width, height, GST_VIDEO_INFO_PAR_N(&in), GST_VIDEO_INFO_PAR_D(&in), maxSide);
    QImage image(size, QImage::Format_RGBX8888);
    if (image.isNull()) return {};
    GstVideoInfo out;
    gst_video_info_set_interlaced_format(&out, GST_VIDEO_FORMAT_RGBx,
                                         GST_VIDEO_INFO_INTERLACE_MODE(&in), guint(size.width()),
                                         guint(size.height()));
    // What the converter asks to be the same on both sides.
    GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&in);
    GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&in);
    // The converter writes straight into the image's rows.
    GstBuffer* outBuffer =
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), image.bits(), gsize(image.sizeInBytes()), 0,
                                    gsize(image.sizeInBytes()), nullptr, nullptr);
    GST_VIDEO_INFO_PLANE_STRIDE(&out, 0) = gint(image.bytesPerLine());
    GST_VIDEO_INFO_SIZE(&out) = gsize(image.sizeInBytes());
    GstVideoFrame inFrame, outFrame;
    bool converted = false;
    if (gst_video_frame_map(&inFrame, &in, buffer, GST_MAP_READ)) {
        if (gst_video_frame_map(&outFrame, &out, outBuffer, GST_MAP_WRITE)) {
            if (GstVideoConverter* converter = gst_video_converter_new(&in, &out, nullptr)) {
                gst_video_converter_frame(converter, &inFrame, &outFrame);
                gst_video_converter_free(converter);
                converted = true;
            }
            gst_video_frame_unmap(&outFrame);
        }
        gst_video_frame_unmap(&inFrame);
    }
    gst_buffer_unref(outBuffer);
    if (!converted) return {};
    return image;
}

// The element whose source pad a (ghost) pad stands for: the video decoder, for a decoded pad.
GstElement* elementBehind(GstPad* pad) {
    GstPad* inner = GST_PAD(gst_object_ref(pad));
    while (GST_IS_GHOST_PAD(inner)) {
        GstPad* target = gst_ghost_pad_get_target(GST_GHOST_PAD(inner));
        gst_object_unref(inner);
        if (!target) return nullptr;
        inner = target;
    }
    GstElement* element = gst_pad_get_parent_element(inner);
    gst_object_unref(inner);
    return element;
}

// What the settled pipeline tells of the file, into result; plain where it all is known.
void learn(Grab& grab, FrameGrab& result) {
    // What the callbacks noted, taken under the lock; GStreamer is asked without it.
    GstPad* videoPad = nullptr;
    GstElement* typefind = nullptr;
    bool sawPicture = false;
    {
        const std::lock_guard lock(grab.mutex);
        result.hasSound = grab.hasSound;
        sawPicture = grab.sawPicture;
        if (grab.videoPad) videoPad = GST_PAD(gst_object_ref(grab.videoPad));
        if (grab.typefind && grab.demuxed) typefind = GST_ELEMENT(gst_object_ref(grab.typefind));
    }
    gint64 duration = 0;
    const bool timed =
        gst_element_query_duration(grab.pipeline, GST_FORMAT_TIME, &duration) && duration > 0;
    if (timed) result.durationMs = qint64(GstClockTime(duration) / GST_MSECOND);
    bool decoded = false;
    if (videoPad) {
        if (GstCaps* caps = gst_pad_get_current_caps(videoPad)) {
            const GstStructure* structure = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(structure, "width", &result.width);
            gst_structure_get_int(structure, "height", &result.height);
            gst_caps_unref(caps);
        }
        if (GstElement* decoder = elementBehind(videoPad)) {
            decoded = classHas(decoder, "Decoder") && classHas(decoder, "Video");
            if (GstCaps* caps = sinkCaps(decoder)) {
                decoded = decoded && !capsNamed(caps, "image/");
                result.codec = describe(caps);
                gst_caps_unref(caps);
            }
            gst_object_unref(decoder);
        }
        gst_object_unref(videoPad);
    }
    // A pull-mode demuxer's sink pad carries no caps: the kind found is the container's.
    if (typefind) {
        GstCaps* caps = nullptr;
        g_object_get(typefind, "caps", &caps, nullptr);
        if (caps) {
            result.container = describe(caps);
            gst_caps_unref(caps);
        }
        gst_object_unref(typefind);
    }
    result.plain = timed && decoded && !sawPicture && !result.codec.isEmpty() && result.width > 0 &&
                   result.height > 0;
}

// The frame the sink took last, or a null image.
QImage lastFrame(GstElement* videoSink, int maxSide) {
    QImage image;
    if (GstElement* sink = gst_bin_get_by_name(GST_BIN(videoSink), "frame")) {
        GstSample* sample = nullptr;
        g_object_get(sink, "last-sample", &sample, nullptr);
        gst_object_unref(sink);
        if (sample) {
            image = imageOf(sample, maxSide);
            gst_sample_unref(sample);
        }
    }
    return image;
}

}  // namespace

struct FrameGrabber::State {
    Grab grab;
    QString startProblem;
};

FrameGrabber::FrameGrabber() : state_(std::make_unique<State>()) {
    Grab& grab = state_->grab;
    grab.decoder = gst_element_factory_make("uridecodebin", nullptr);
    // Raw video in the decoder's own format, in memory that can be read.
    grab.videoSink = gst_parse_bin_from_description(
        "capsfilter caps=video/x-raw ! fakesink name=frame enable-last-sample=true sync=false",
        TRUE, nullptr);
    if (!grab.decoder || !grab.videoSink) {
        if (grab.decoder) gst_object_unref(grab.decoder);
        if (grab.videoSink) gst_object_unref(grab.videoSink);
        grab.decoder = grab.videoSink = nullptr;
        state_->startProblem = QStringLiteral("GStreamer lacks uridecodebin or fakesink");
        return;
    }
    grab.pipeline = gst_pipeline_new(nullptr);
    g_signal_connect(grab.pipeline, "deep-element-added", G_CALLBACK(noteElement), &grab);
    gst_bin_add_many(GST_BIN(grab.pipeline), grab.decoder, grab.videoSink, nullptr);
    g_signal_connect(grab.decoder, "pad-added", G_CALLBACK(linkStream), &grab);
    g_signal_connect(grab.decoder, "autoplug-continue", G_CALLBACK(decodeVideoOnly), &grab);
    g_signal_connect(grab.decoder, "no-more-pads", G_CALLBACK(lastStream), &grab);
}

FrameGrabber::~FrameGrabber() = default;

FrameGrab FrameGrabber::grab(const QString& uri, qint64 positionMs, int timeoutSeconds,
                             const std::function<bool()>& keepGoing, int maxSide) {
    FrameGrab result;
    if (!state_->startProblem.isEmpty()) {
        result.problem = state_->startProblem;
        return result;
    }
    Grab& grab = state_->grab;
    grab.stop();
    grab.holdFirst = positionMs != 0;
    g_object_set(grab.decoder, "uri", uri.toUtf8().constData(), nullptr);
    gst_element_set_state(grab.pipeline, GST_STATE_PAUSED);
    bool missing = false;
    QString why;
    const auto settled = [&](QString* problem) {
        const Outcome outcome = settle(grab.pipeline, timeoutSeconds, &missing, problem, keepGoing);
        result.stopped = result.stopped || outcome == Outcome::Stopped;
        return outcome;
    };
    Outcome outcome = settled(&why);
    result.timedOut = outcome == Outcome::TimedOut;
    bool sought = false;
    if (outcome == Outcome::Held) {
        // With the first frame decoded the duration is known: the seek goes out now.
        learn(grab, result);
        const qint64 target = positionMs < 0 ? result.durationMs / 3 : positionMs;
        GstPad* pad = nullptr;
        gulong holdId = 0;
        {
            const std::lock_guard lock(grab.mutex);
            grab.released = true;
            pad = grab.videoPad ? GST_PAD(gst_object_ref(grab.videoPad)) : nullptr;
            holdId = grab.holdId;
        }
        sought = target > 0 && seekTo(grab.pipeline, target);
        // Else the first frame goes on (the pad waits while the probe is taken away).
        if (!sought && pad) gst_pad_remove_probe(pad, holdId);
        if (pad) gst_object_unref(pad);
        outcome = settled(&why);
        result.timedOut = outcome == Outcome::TimedOut;
    }
    if (outcome == Outcome::Settled) {
        learn(grab, result);
        if (!sought && positionMs < 0) positionMs = result.durationMs / 3;
        if (!sought && positionMs > 0) {
            seekTo(grab.pipeline, positionMs);
            // A seek that fails leaves the first frame, which will do.
            QString ignored;
            settled(&ignored);
        }
        if (!result.stopped) result.image = lastFrame(grab.videoSink, maxSide);
        if (result.image.isNull() && sought && !result.stopped) {
            // A seek that found no frame: the first one will do.
            QString ignored;
            if (seekTo(grab.pipeline, 0) && settled(&ignored) == Outcome::Settled) {
                result.image = lastFrame(grab.videoSink, maxSide);
            }
        }
        if (result.image.isNull()) why = QStringLiteral("no frame could be decoded");
    }
    // The file is let go at once; the pipeline waits stopped for the next.
    grab.stop();
    if (result.stopped) {
        result.image = QImage();
        why = QStringLiteral("stopped");
    }
    result.plain = result.plain && !missing && !result.image.isNull();
    if (result.image.isNull()) result.problem = why;
    return result;
}

FrameGrab grabFrame(const QString& uri, qint64 positionMs, int timeoutSeconds, int maxSide) {
    return FrameGrabber().grab(uri, positionMs, timeoutSeconds, {}, maxSide);
}

}  // namespace stepview::media
