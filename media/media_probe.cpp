#include "media/media_probe.h"

#include "media/frame_grab.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QUrl>

namespace stepview::media {

namespace {

// How long GStreamer may take over one file before it counts as unreadable: generous, for a
// loaded machine and a slow disk.
constexpr int kTimeoutSeconds = 30;
constexpr GstClockTime kTimeout = kTimeoutSeconds * GST_SECOND;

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
    std::unique_ptr<FrameGrabber> frames;  // made when the first frame is asked for

    FrameGrabber& frameGrabber() {
        if (!frames) frames = std::make_unique<FrameGrabber>();
        return *frames;
    }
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
    state_->frames.reset();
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

QImage MediaProbe::frameAt(const QString& path, qint64 positionMs, QString* problem) {
    QString why;
    if (!initGStreamer(&why)) {
        if (problem) *problem = why;
        return {};
    }
    FrameGrab grab =
        state_->frameGrabber().grab(uriOf(path), qMax<qint64>(positionMs, 0), kTimeoutSeconds);
    if (grab.image.isNull() && problem) *problem = grab.problem;
    return grab.image;
}

VideoFacts MediaProbe::probeVideoWithFrame(const QString& path, QImage* frame,
                                           QString* frameProblem) {
    *frame = QImage();
    const QFileInfo file(path);
    if (!file.isFile() || !state_->discoverer) return probeVideo(path);
    FrameGrab grab = state_->frameGrabber().grab(uriOf(path), -1, kTimeoutSeconds);
    if (grab.plain) {
        VideoFacts facts;
        facts.durationMs = grab.durationMs;
        facts.width = grab.width;
        facts.height = grab.height;
        facts.codec = grab.codec;
        facts.container = grab.container;
        facts.hasSound = grab.hasSound;
        *frame = grab.image;
        return facts;
    }
    // Whatever the one decoding could not settle, the discoverer judges as ever; the frame
    // already taken serves where it was taken at the same third.
    const VideoFacts facts = probeVideo(path);
    if (!facts.problem.isEmpty()) return facts;
    if (!grab.image.isNull() && grab.durationMs == facts.durationMs) {
        *frame = grab.image;
    } else {
        *frame = frameAt(path, facts.durationMs / 3, frameProblem);
    }
    return facts;
}

}  // namespace stepview::media
