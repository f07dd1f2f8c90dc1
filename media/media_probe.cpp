/*
 * Tells whether a file holds a playable video stream, and takes a frame of it, through GStreamer.
 * The discoverer runs asynchronously on a main context owned by the probe, and the calling thread
 * iterates that context itself, asking keepGoing every 100 ms so that a wait can be given up. The
 * "discovered" signal leaves its answer in State, and discover() hands it to probeVideo, which
 * turns it into VideoFacts with a reason where the file is refused. probeVideoWithFrame first
 * tries one decoding through FrameGrabber, and falls back to probeVideo and frameAt only for what
 * that decoding left unsettled. GStreamer is started once per process, and a failure to start is
 * remembered and reported to every later caller.
 */
#include "media/media_probe.h"

#include "media/frame_grab.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QUrl>
#include <utility>

namespace stepview::media {

namespace {

// How often a wait on GStreamer asks whether to go on.
constexpr guint kPollMs = 100;
// How much of a file's beginning is read to tell what it is, where GStreamer gave no answer.
constexpr qint64 kKindBytes = 4 * 1024 * 1024;

QString uriOf(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

// Takes ownership of error and frees it, so the caller must not touch it afterwards. A null error
// gives a fixed message.
QString takeMessage(GError* error) {
    if (!error) return QStringLiteral("unknown failure");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// Gives the readable codec description of the stream's caps, or empty where the stream has no
// caps. Both the caps reference and the description string are released here.
QString codecOf(GstDiscovererStreamInfo* stream) {
    GstCaps* caps = gst_discoverer_stream_info_get_caps(stream);
    if (!caps) return {};
    gchar* description = gst_pb_utils_get_codec_description(caps);
    gst_caps_unref(caps);
    const QString codec = QString::fromUtf8(description ? description : "");
    g_free(description);
    return codec;
}

// The static lambda runs gst_init_check only once per process, and C++ makes that first run
// thread-safe. It keeps the failure text, empty on success, so every later call reports the same
// outcome. gst_pb_utils_init is needed for the codec descriptions and for the missing-plugin
// details.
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
    // Each installer detail is a '|'-separated string. The array belongs to info.
    const gchar** details = gst_discoverer_info_get_missing_elements_installer_details(info);
    for (const gchar** detail = details; detail && *detail; ++detail) {
        // "gstreamer|1.0|application|H.265 decoder|decoder-video/x-h265, ..."
        const QStringList parts = QString::fromUtf8(*detail).split(u'|');
        // The fourth field is the readable name, for example "H.265 decoder". A detail with fewer
        // fields is shown whole.
        names << (parts.size() > 3 ? parts[3] : QString::fromUtf8(*detail));
        // Only a need that starts with "decoder-audio" spares the picture. The example above,
        // "decoder-video/x-h265", sets videoMissing, and so does a detail too short to name its
        // need.
        if (parts.size() <= 4 || !parts[4].startsWith(QStringLiteral("decoder-audio"))) {
            *videoMissing = true;
        }
    }
    // A missing-plugins result that lists no details is still treated as a missing picture
    // decoder, so the file is refused.
    if (names.isEmpty()) *videoMissing = true;
    return names.join(QStringLiteral(", "));
}

// Why a file GStreamer gave no answer for in time is refused: its size, and what its first
// MiBs read as.
QString noAnswer(const QString& path, int timeoutSeconds) {
    QFile file(path);
    const qint64 size = QFileInfo(path).size();
    QString kind;
    if (file.open(QIODevice::ReadOnly)) {
        // Reads at most kKindBytes (4 MiB); a shorter file is read whole.
        const QByteArray start = file.read(kKindBytes);
        GstTypeFindProbability probability = GST_TYPE_FIND_NONE;
        // Runs typefinding on the bytes alone, with no element. It returns null caps when no known
        // kind matches.
        GstCaps* caps = gst_type_find_helper_for_data(
            nullptr, reinterpret_cast<const guint8*>(start.constData()), gsize(start.size()),
            &probability);
        if (caps) {
            gchar* description = gst_pb_utils_get_codec_description(caps);
            kind = QString::fromUtf8(description ? description : "");
            g_free(description);
            gst_caps_unref(caps);
        }
    }
    // Formats the size in the C locale with one decimal, so the message reads the same whatever
    // the user's locale.
    const QString shownSize = QLocale::c().formattedDataSize(size, 1);
    const QString found =
        kind.isEmpty()
            ? QStringLiteral("GStreamer knows no kind of file that begins as this one does")
            : QStringLiteral("it begins as %1, but no video could be found in it in time")
                  .arg(kind);
    return QStringLiteral("not a video: GStreamer found no answer in %1 s (a file of %2; %3)")
        .arg(timeoutSeconds)
        .arg(shownSize, found);
}

// The facts for a wait given up: stopped is set, and problem is non-empty so that callers treat
// the file as unjudged.
VideoFacts stoppedFacts() {
    VideoFacts facts;
    facts.stopped = true;
    facts.problem = QStringLiteral("stopped");
    return facts;
}

// The callback of the poll timer. It stays attached, and its only work is to wake the blocking
// iteration in discover() so that keepGoing is asked again.
gboolean keepWaiting(gpointer) {
    return G_SOURCE_CONTINUE;
}

}  // namespace

// The discoverer runs asynchronously on a main context of its own, which the probing thread
// turns while it waits: a wait can then be given up at once.
struct MediaProbe::State {
    int timeoutSeconds = 30;
    // The probe's own main context; null when GStreamer could not start.
    GMainContext* context = nullptr;
    // Null when GStreamer or the discoverer could not start; probeVideo then reports startProblem.
    GstDiscoverer* discoverer = nullptr;
    QString startProblem;
    std::unique_ptr<FrameGrabber> frames;  // made when the first frame is asked for
    // The answer to the discovery under way.
    bool answered = false;
    // Owned references. probeVideo takes them with std::exchange; otherwise the next discover() or
    // the destructor frees them.
    GstDiscovererInfo* info = nullptr;
    GError* error = nullptr;

    // FrameGrabber is built only on the first frame request, so probing without frames never
    // creates it.
    FrameGrabber& frameGrabber() {
        if (!frames) frames = std::make_unique<FrameGrabber>();
        return *frames;
    }

    // Runs on the probe's context while discover() iterates it. Only the first answer is kept. The
    // signal's info and error are borrowed, so a reference and a copy are taken.
    static void discovered(GstDiscoverer*, GstDiscovererInfo* info, GError* error, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (state->answered) return;
        state->answered = true;
        state->info = info ? GST_DISCOVERER_INFO(gst_discoverer_info_ref(info)) : nullptr;
        state->error = error ? g_error_copy(error) : nullptr;
    }

    // A discoverer of its own, started on the context; false with startProblem set when
    // GStreamer has none.
    bool make() {
        GError* failure = nullptr;
        // The timeout is in nanoseconds: 30 s becomes 30 × GST_SECOND.
        discoverer = gst_discoverer_new(GstClockTime(timeoutSeconds) * GST_SECOND, &failure);
        if (!discoverer) {
            startProblem =
                QStringLiteral("GStreamer's discoverer cannot start: ") + takeMessage(failure);
            return false;
        }
        // Passes this as the signal data, so the State must outlive the discoverer. drop() unrefs
        // the discoverer before the State goes.
        g_signal_connect(discoverer, "discovered", G_CALLBACK(discovered), this);
        // While the probe's context is the thread default, gst_discoverer_start attaches its
        // sources there rather than to the global default context.
        g_main_context_push_thread_default(context);
        gst_discoverer_start(discoverer);
        g_main_context_pop_thread_default(context);
        return true;
    }

    // Drops the discoverer and what it is working on.
    void drop() {
        if (!discoverer) return;
        gst_discoverer_stop(discoverer);
        g_object_unref(discoverer);
        discoverer = nullptr;
        // Dispatches, without blocking, whatever is still pending on the context from the
        // discarded discoverer, until nothing is left.
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    // The discoverer's answer for the URI, or false when keepGoing stopped the wait.
    bool discover(const QString& uri, const KeepGoing& keepGoing) {
        answered = false;
        // An answer that came after a wait was given up.
        if (info) gst_discoverer_info_unref(std::exchange(info, nullptr));
        if (error) g_error_free(std::exchange(error, nullptr));
        // A URI that cannot be queued counts as answered with neither info nor error, which
        // probeVideo reports as "not a video".
        if (!gst_discoverer_discover_uri_async(discoverer, uri.toUtf8().constData())) {
            answered = true;
            return true;
        }
        // Without this timer the blocking iteration could sleep for the whole discoverer timeout
        // without asking keepGoing.
        GSource* tick = g_timeout_source_new(kPollMs);
        g_source_set_callback(tick, keepWaiting, nullptr, nullptr);
        g_source_attach(tick, context);
        bool stopped = false;
        while (!answered) {
            if (keepGoing && !keepGoing()) {
                stopped = true;
                break;
            }
            // Blocks until some source on the context fires: either the timer or the discoverer's
            // answer.
            g_main_context_iteration(context, TRUE);
        }
        g_source_destroy(tick);
        g_source_unref(tick);
        // The old discoverer is still working on the abandoned URI. Replacing it makes the next
        // file start fresh. If make() fails, discoverer stays null and startProblem explains why.
        if (stopped) {
            // The file under way is dropped with its discoverer; a new one waits for the
            // next.
            drop();
            make();
        }
        return !stopped;
    }
};

// When GStreamer cannot start, context and discoverer stay null, and every probe reports
// startProblem.
MediaProbe::MediaProbe(int timeoutSeconds) : state_(std::make_unique<State>()) {
    state_->timeoutSeconds = timeoutSeconds;
    if (!initGStreamer(&state_->startProblem)) return;
    state_->context = g_main_context_new();
    state_->make();
}

MediaProbe::~MediaProbe() {
    // Releases the frame pipeline before the discoverer and its context are taken down.
    state_->frames.reset();
    if (state_->context) {
        state_->drop();
        g_main_context_unref(state_->context);
    }
    if (state_->info) gst_discoverer_info_unref(state_->info);
    if (state_->error) g_error_free(state_->error);
}

VideoFacts MediaProbe::probeVideo(const QString& path, const KeepGoing& keepGoing) {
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
    // A stopped wait returns at once, without looking at any answer.
    if (!state_->discover(uriOf(path), keepGoing)) return stoppedFacts();
    GError* error = std::exchange(state_->error, nullptr);
    GstDiscovererInfo* info = std::exchange(state_->info, nullptr);
    // No info: a missing error or a type-not-found error means a plain "not a video"; any other
    // error's message is appended.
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
    // Plug-ins missing only for sound do not refuse the file; it goes on to be judged by its
    // streams below.
    if (result == GST_DISCOVERER_MISSING_PLUGINS) {
        const QString missing = missingPlugins(info, &videoMissing);
        if (videoMissing) {
            facts.problem = QStringLiteral("cannot be played: GStreamer has no %1").arg(missing);
        }
    } else if (result == GST_DISCOVERER_TIMEOUT) {
        facts.problem = noAnswer(path, state_->timeoutSeconds);
    } else if (result != GST_DISCOVERER_OK) {
        // What GStreamer cannot even tell the kind of is simply no video.
        if (!error || g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND)) {
            facts.problem = QStringLiteral("not a video");
        } else {
            facts.problem = QStringLiteral("not a video: ") + QString::fromUtf8(error->message);
        }
    }
    // The error is freed on every path from here on, including results that were OK.
    if (error) g_error_free(error);
    if (!facts.problem.isEmpty()) {
        gst_discoverer_info_unref(info);
        return facts;
    }

    GList* videos = gst_discoverer_info_get_video_streams(info);
    GList* audios = gst_discoverer_info_get_audio_streams(info);
    // hasSound is true for any audio stream, including one whose decoder is missing.
    facts.hasSound = audios != nullptr;
    bool stillPicture = false;
    // Still images are skipped but remembered. The first moving video stream supplies the size and
    // the codec.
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
    // No codec and zero width mean no moving video stream was seen. The message then names a still
    // picture first, sound only second, and otherwise plain absence.
    if (facts.codec.isEmpty() && facts.width == 0) {
        facts.problem = stillPicture ? QStringLiteral("not a video: a still picture")
                        : audios     ? QStringLiteral("no video stream (sound only)")
                                     : QStringLiteral("no video stream");
    } else {
        const GstClockTime duration = gst_discoverer_info_get_duration(info);
        // Converts nanoseconds to milliseconds; for example 90.5 s is 90 500 000 000 ns, which
        // becomes 90500 ms. An invalid duration leaves 0.
        if (GST_CLOCK_TIME_IS_VALID(duration)) facts.durationMs = qint64(duration / GST_MSECOND);
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        // Only a top-level container names a container; an elementary stream leaves container
        // empty.
        if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top)) facts.container = codecOf(top);
        if (top) gst_discoverer_stream_info_unref(top);
    }
    gst_discoverer_stream_info_list_free(videos);
    gst_discoverer_stream_info_list_free(audios);
    gst_discoverer_info_unref(info);
    return facts;
}

// Needs GStreamer started but not the discoverer. A negative position is treated as 0.
QImage MediaProbe::frameAt(const QString& path, qint64 positionMs, QString* problem,
                           const KeepGoing& keepGoing) {
    QString why;
    if (!initGStreamer(&why)) {
        if (problem) *problem = why;
        return {};
    }
    FrameGrab grab =
        state_->frameGrabber().grab(uriOf(path), qMax<qint64>(positionMs, 0),
                                    state_->timeoutSeconds, keepGoing, kMaxPictureSide);
    if (grab.image.isNull() && problem) *problem = grab.problem;
    return grab.image;
}

VideoFacts MediaProbe::probeVideoWithFrame(const QString& path, QImage* frame,
                                           QString* frameProblem, const KeepGoing& keepGoing) {
    *frame = QImage();
    const QFileInfo file(path);
    // For a path that is not a plain file, or when there is no discoverer, probeVideo gives the
    // matching refusal.
    if (!file.isFile() || !state_->discoverer) return probeVideo(path, keepGoing);
    // Asks the grabber with -1 instead of a position. Its fields then say whether that one
    // decoding settled everything (plain), timed out, or was stopped.
    FrameGrab grab = state_->frameGrabber().grab(uriOf(path), -1, state_->timeoutSeconds, keepGoing,
                                                 kMaxPictureSide);
    if (grab.stopped) return stoppedFacts();
    // The discoverer would wait as long again for the same file.
    if (grab.timedOut) {
        VideoFacts facts;
        facts.problem = noAnswer(path, state_->timeoutSeconds);
        return facts;
    }
    // The decoding settled everything: its facts and frame are returned with no discoverer pass.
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
    const VideoFacts facts = probeVideo(path, keepGoing);
    if (!facts.problem.isEmpty()) return facts;
    // The frame is reused only when the grab's duration agrees with the discoverer's. Otherwise a
    // new frame is taken at a third, for example 30000 ms for a 90000 ms video.
    if (!grab.image.isNull() && grab.durationMs == facts.durationMs) {
        *frame = grab.image;
    } else {
        *frame = frameAt(path, facts.durationMs / 3, frameProblem, keepGoing);
        // frameAt may have ended because keepGoing said stop, so it is asked again here.
        if (keepGoing && !keepGoing()) return stoppedFacts();
    }
    return facts;
}

// Identical to the probePicture of picture_probe.cpp: Qt alone reads the file.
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
    // The format is judged by the file's bytes, so a misnamed file is still read as what it holds.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    // Decodes the whole image, so a truncated file gives a null image and is refused.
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
