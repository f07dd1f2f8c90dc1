#include "media/media_probe.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>
#include <atomic>

namespace stepview::media {

namespace {

// How long GStreamer may take over one file before it counts as unreadable: generous, for a
// loaded machine and a slow disk.
constexpr GstClockTime kTimeout = 30 * GST_SECOND;

QString uriOf(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

QString takeMessage(GError* error) {
    if (!error) return QStringLiteral("unknown failure");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

QString codecOf(GstDiscovererStreamInfo* stream) {
    GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
    if (!caps) return {};
    gchar* description = gst_pb_utils_get_codec_description(caps);
    gst_caps_unref(caps);
    const QString codec = QString::fromUtf8(description ? description : "");
    g_free(description);
    return codec;
}

bool initGStreamer(QString* problem) {
    static const QString failure = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            return QStringLiteral("GStreamer cannot start: ") + takeMessage(error);
        }
        gst_pb_utils_init();
        return QString();
    }();
    if (!failure.isEmpty() && problem) *problem = failure;
    return failure.isEmpty();
}

// The plug-ins that the discoverer missed, in words; true in *videoMissing when one of them
// would be needed for the picture (not only for the sound).
QString missingPlugins(GstDiscovererInfo* info, bool* videoMissing) {
    *videoMissing = false;
    QStringList names;
    const gchar** details = gst_discoverer_info_get_missing_elements_installer_details(info);
    for (const gchar** detail = details; detail && *detail; ++detail) {
        // "gstreamer|1.0|application|H.265 decoder|decoder-video/x-h265, ..."
        const QStringList parts = QString::fromUtf8(*detail).split(u'|');
        names << (parts.size() > 3 ? parts[3] : QString::fromUtf8(*detail));
        if (parts.size() <= 4 || !parts[4].startsWith(QStringLiteral("decoder-audio"))) {
            *videoMissing = true;
        }
    }
    if (names.isEmpty()) *videoMissing = true;
    return names.join(QStringLiteral(", "));
}

}  // namespace

struct MediaProbe::State {
    GstDiscoverer* discoverer = nullptr;
    QString startProblem;
};

MediaProbe::MediaProbe() : state_(std::make_unique<State>()) {
    if (!initGStreamer(&state_->startProblem)) return;
    GError* error = nullptr;
    state_->discoverer = gst_discoverer_new(kTimeout, &error);
    if (!state_->discoverer) {
        state_->startProblem =
            QStringLiteral("GStreamer's discoverer cannot start: ") + takeMessage(error);
    }
}

MediaProbe::~MediaProbe() {
    if (state_->discoverer) g_object_unref(state_->discoverer);
}

VideoFacts MediaProbe::probeVideo(const QString& path) {
    VideoFacts facts;
    const QFileInfo file(path);
    if (!file.exists()) {
        facts.problem = QStringLiteral("no such file");
        return facts;
    }
    if (!file.isFile()) {
        facts.problem = QStringLiteral("not a video: not a plain file");
        return facts;
    }
    if (!state_->discoverer) {
        facts.problem = state_->startProblem;
        return facts;
    }
    GError* error = nullptr;
    GstDiscovererInfo* info =
        gst_discoverer_discover_uri(state_->discoverer, uriOf(path).toUtf8().constData(), &error);
    if (!info) {
        const bool unknownKind =
            !error || g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND);
        const QString message = takeMessage(error);
        facts.problem =
            unknownKind ? QStringLiteral("not a video") : QStringLiteral("not a video: ") + message;
        return facts;
    }
    const GstDiscovererResult result = gst_discoverer_info_get_result(info);
    bool videoMissing = false;
    if (result == GST_DISCOVERER_MISSING_PLUGINS) {
        const QString missing = missingPlugins(info, &videoMissing);
        if (videoMissing) {
            facts.problem = QStringLiteral("cannot be played: GStreamer has no %1").arg(missing);
        }
    } else if (result == GST_DISCOVERER_TIMEOUT) {
        facts.problem = QStringLiteral("not a video: GStreamer found no answer in %1 s")
                            .arg(kTimeout / GST_SECOND);
    } else if (result != GST_DISCOVERER_OK) {
        // What GStreamer cannot even tell the kind of is simply no video.
        if (!error || g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND)) {
            facts.problem = QStringLiteral("not a video");
        } else {
            facts.problem = QStringLiteral("not a video: ") + QString::fromUtf8(error->message);
        }
    }
    if (error) g_error_free(error);
    if (!facts.problem.isEmpty()) {
        gst_discoverer_info_unref(info);
        return facts;
    }

    GList* videos = gst_discoverer_info_get_video_streams(info);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    facts.hasSound = audios != nullptr;
    bool stillPicture = false;
    for (GList* item = videos; item; item = item->next) {
        auto* video = static_cast<GstDiscovererVideoInfo*>(item->data);
        if (gst_discoverer_video_info_is_image(video)) {
            stillPicture = true;
            continue;
        }
        facts.width = int(gst_discoverer_video_info_get_width(video));
        facts.height = int(gst_discoverer_video_info_get_height(video));
        facts.codec = codecOf(GST_DISCOVERER_STREAM_INFO(video));
        break;
    }
    if (facts.codec.isEmpty() && facts.width == 0) {
        facts.problem = stillPicture ? QStringLiteral("not a video: a still picture")
                        : audios     ? QStringLiteral("no video stream (sound only)")
                                     : QStringLiteral("no video stream");
    } else {
        const GstClockTime duration = gst_discoverer_info_get_duration(info);
        if (GST_CLOCK_TIME_IS_VALID(duration)) facts.durationMs = qint64(duration / GST_MSECOND);
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top)) facts.container = codecOf(top);
        if (top) gst_discoverer_stream_info_unref(top);
    }
    gst_discoverer_stream_info_list_free(videos);
    gst_discoverer_stream_info_list_free(audios);
    gst_discoverer_info_unref(info);
    return facts;
}

namespace {

// Waits for the pipeline to settle after a state change or a seek; false with *problem set on
// an error or when it takes too long.
bool settle(GstElement* pipeline, QString* problem) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, kTimeout, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    if (!message) {
        *problem = QStringLiteral("no frame decoded in %1 s").arg(kTimeout / GST_SECOND);
        return false;
    }
    bool settled = true;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        *problem = QStringLiteral("cannot be decoded: ") + takeMessage(error);
        settled = false;
    }
    gst_message_unref(message);
    return settled;
}

QImage imageOf(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer) return {};
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    if (!gst_structure_get_int(structure, "width", &width) ||
        !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0) {
        return {};
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    // Rows of RGBx are four bytes a pixel, so never padded.
    QImage image;
    if (map.size >= gsize(width) * gsize(height) * 4) {
        image = QImage(map.data, width, height, width * 4, QImage::Format_RGBX8888).copy();
    }
    gst_buffer_unmap(buffer, &map);
    return image;
}

// The frame grab: the file's video decoded into a sink that converts the frame to RGBx with
// square pixels and keeps it as its last sample; other streams end undecoded in sinks of their
// own. Lighter than a player pipeline, which builds sound, subtitle and display stages.
struct FrameGrab {
    GstElement* pipeline = nullptr;
    GstElement* videoSink = nullptr;
    std::atomic<bool> videoLinked{false};
};

bool isVideo(GstCaps* caps) {
    return caps && gst_caps_get_size(caps) > 0 &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/x-raw");
}

// Each stream the decoder exposes is linked: the first decoded video stream to the frame sink,
// any other to a sink that takes it and does nothing.
void linkStream(GstElement*, GstPad* pad, gpointer data) {
    auto* grab = static_cast<FrameGrab*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const bool video = isVideo(caps);
    if (caps) gst_caps_unref(caps);
    GstElement* target = nullptr;
    if (video && !grab->videoLinked.exchange(true)) {
        target = grab->videoSink;
    } else {
        target = gst_element_factory_make("fakesink", nullptr);
        if (!target) return;
        g_object_set(target, "async", FALSE, "sync", FALSE, nullptr);
        gst_bin_add(GST_BIN(grab->pipeline), target);
        gst_element_sync_state_with_parent(target);
    }
    GstPad* sinkPad = gst_element_get_static_pad(target, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// Only video is decoded: sound, subtitles and the like are exposed as they come.
gboolean decodeVideoOnly(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    if (!caps || gst_caps_get_size(caps) == 0) return TRUE;
    const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    return !(g_str_has_prefix(name, "audio/") || g_str_has_prefix(name, "text/") ||
             g_str_has_prefix(name, "subpicture/"));
}

}  // namespace

QImage MediaProbe::frameAt(const QString& path, qint64 positionMs, QString* problem) {
    QString why;
    QImage image;
    if (!initGStreamer(&why)) {
        if (problem) *problem = why;
        return {};
    }
    FrameGrab grab;
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    grab.videoSink = gst_parse_bin_from_description(
        "videoconvert ! videoscale ! "
        "capsfilter caps=video/x-raw,format=RGBx,pixel-aspect-ratio=1/1 ! "
        "fakesink name=frame enable-last-sample=true sync=false",
        TRUE, nullptr);
    if (!decoder || !grab.videoSink) {
        if (decoder) gst_object_unref(decoder);
        if (grab.videoSink) gst_object_unref(grab.videoSink);
        if (problem) {
            *problem = QStringLiteral(
                "GStreamer lacks uridecodebin, videoconvert, videoscale or fakesink");
        }
        return {};
    }
    grab.pipeline = gst_pipeline_new(nullptr);
    g_object_set(decoder, "uri", uriOf(path).toUtf8().constData(), nullptr);
    gst_bin_add_many(GST_BIN(grab.pipeline), decoder, grab.videoSink, nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(linkStream), &grab);
    g_signal_connect(decoder, "autoplug-continue", G_CALLBACK(decodeVideoOnly), nullptr);
    gst_element_set_state(grab.pipeline, GST_STATE_PAUSED);
    if (settle(grab.pipeline, &why)) {
        if (positionMs > 0) {
            gst_element_seek_simple(grab.pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                    gint64(positionMs) * GST_MSECOND);
            settle(grab.pipeline, &why);  // a seek that fails leaves the first frame, which will do
            why.clear();
        }
        if (GstElement* sink = gst_bin_get_by_name(GST_BIN(grab.videoSink), "frame")) {
            GstSample* sample = nullptr;
            g_object_get(sink, "last-sample", &sample, nullptr);
            gst_object_unref(sink);
            if (sample) {
                image = imageOf(sample);
                gst_sample_unref(sample);
            }
        }
        if (image.isNull()) why = QStringLiteral("no frame could be decoded");
    }
    gst_element_set_state(grab.pipeline, GST_STATE_NULL);
    gst_object_unref(grab.pipeline);
    if (image.isNull() && problem) *problem = why;
    return image;
}

PictureFacts probePicture(const QString& path, QImage* image) {
    PictureFacts facts;
    const QFileInfo file(path);
    if (!file.exists()) {
        facts.problem = QStringLiteral("no such file");
        return facts;
    }
    if (!file.isFile()) {
        facts.problem = QStringLiteral("not a picture: not a plain file");
        return facts;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QImage read = reader.read();
    if (read.isNull()) {
        facts.problem = QStringLiteral("not a picture: ") + reader.errorString();
        return facts;
    }
    facts.isJpeg = format == "jpeg" || format == "jpg";
    if (image) *image = read;
    return facts;
}

}  // namespace stepview::media
