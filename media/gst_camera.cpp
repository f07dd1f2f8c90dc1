/*
 * Drives a camera through a GStreamer pipeline that ends in an appsink taking JPEG; the source is
 * either a device found by the device monitor or a bin parsed from the description in the camera
 * pipeline environment variable. open() makes the source and settles the mode, then
 * buildAndStart() links source, capsfilter, an optional videoconvert and jpegenc, and the appsink,
 * and sets the pipeline playing. Frames and bus messages arrive on GStreamer threads; deliver()
 * and postMessage() copy what they need and queue onFrame() and onMessage() onto context_'s
 * thread, each tagged with generation_. Every stopPipeline() advances generation_, so work queued
 * for an earlier pipeline is ignored. A single-shot stall timer, restarted by each frame, fails
 * the camera when pictures stop.
 */
#include "media/gst_camera.h"
#include "media/gst_start.h"

#include <QMetaObject>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/camera_modes.h"

namespace stepview::media {

namespace {

const QString kStandInName = QStringLiteral("Stand-in camera");
const QString kStandInId = QStringLiteral("pipeline");

// Runs on the thread that posts the message. Only errors and end-of-stream are passed on. A sync
// handler that returns drop owns the message, hence the unref, so nothing gathers on the bus and
// no bus watch is needed.
GstBusSyncReply handOver(GstBus*, GstMessage* message, gpointer camera) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ||
        GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
        static_cast<GstCamera*>(camera)->postMessage(message);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Called on the streaming thread. Flow stays OK even when deliver() drops the sample, so one bad
// buffer does not stop the stream.
GstFlowReturn onNewSample(GstAppSink* sink, gpointer camera) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        static_cast<GstCamera*>(camera)->deliver(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// Read afresh on each call; an empty or blank value means real devices are listed and opened.
QString pipelineDescription() {
    return QString::fromUtf8(qgetenv(player::kCameraPipelineVariable)).trimmed();
}

// The id a device is opened by: its device file where it has one, else its name.
QString deviceId(GstDevice* device, int index) {
    QString id;
    if (GstStructure* props = gst_device_get_properties(device)) {
        // The keys are tried in this order and the first one present wins, so a device file path
        // is preferred to a node name.
        for (const char* key : {"api.v4l2.path", "device.path", "object.path", "node.name"}) {
            if (const gchar* value = gst_structure_get_string(props, key)) {
                id = QString::fromUtf8(value);
                break;
            }
        }
        gst_structure_free(props);
    }
    // Without any path the id is the display name plus the device's position in this listing, e.g.
    // "Cam#2" for the third device found, so two devices of the same name stay apart.
    if (id.isEmpty()) {
        gchar* name = gst_device_get_display_name(device);
        id = QString::fromUtf8(name) + u'#' + QString::number(index);
        g_free(name);
    }
    return id;
}

QString displayName(GstDevice* device) {
    gchar* name = gst_device_get_display_name(device);
    const QString text = QString::fromUtf8(name);
    g_free(name);
    return text;
}

QList<player::CameraMode> deviceModes(GstDevice* device) {
    GstCaps* caps = gst_device_get_caps(device);
    QList<player::CameraMode> modes = modesOf(caps);
    if (caps) gst_caps_unref(caps);
    return modes;
}

// Owns what gst_message_parse_error hands out and frees it on leaving scope; g_free accepts a null
// debug string.
struct ErrorParts {
    GError* error = nullptr;
    gchar* debug = nullptr;
    ~ErrorParts() {
        if (error) g_error_free(error);
        g_free(debug);
    }
};

}  // namespace

// The first matching case wins: busy, then permission denied in the debug text, then a refused
// format, then failure after frames came, then not found or unopenable, else a generic notice. A
// resource error after frames came therefore reads "was unplugged" even when its code is
// NOT_FOUND. %1 takes the name only at the end.
QString cameraNotice(const QString& name, const GError* error, const char* debug, bool framesCame,
                     const player::CameraMode& mode) {
    const bool resource = error && error->domain == GST_RESOURCE_ERROR;
    auto debugSays = [debug](const char* text) { return debug && std::strstr(debug, text); };
    QString notice;
    if (resource && error->code == GST_RESOURCE_ERROR_BUSY) {
        notice = QStringLiteral("Camera '%1' is in use by another program");
    } else if (debugSays("Permission denied")) {
        notice = QStringLiteral("Camera '%1' may not be used: no permission");
    } else if (debugSays("not-negotiated") || (error && error->domain == GST_STREAM_ERROR &&
                                               (error->code == GST_STREAM_ERROR_FORMAT ||
                                                error->code == GST_STREAM_ERROR_WRONG_TYPE))) {
        notice = QStringLiteral("Camera '%1' refused the picture format ") + describe(mode);
    } else if (framesCame) {
        notice = resource ? QStringLiteral("Camera '%1' was unplugged")
                          : QStringLiteral("Camera '%1' stopped sending pictures");
    } else if (resource && (error->code == GST_RESOURCE_ERROR_NOT_FOUND ||
                            error->code == GST_RESOURCE_ERROR_OPEN_READ ||
                            error->code == GST_RESOURCE_ERROR_OPEN_READ_WRITE)) {
        notice = QStringLiteral("Camera '%1' is not connected");
    } else {
        notice = QStringLiteral("Camera '%1' cannot be started: ") +
                 (error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"));
    }
    return notice.arg(name);
}

GstCamera::GstCamera() {
    startGStreamer();
    stall_.setSingleShot(true);
    // Connected with context_ as the context object, so onStall() runs on context_'s thread, as
    // onFrame() and onMessage() do.
    QObject::connect(&stall_, &QTimer::timeout, &context_, [this] { onStall(); });
}

GstCamera::~GstCamera() {
    stopPipeline();
    forgetDevices();
}

bool GstCamera::started() const {
    return startGStreamer();
}

void GstCamera::setStallMs(int firstMs, int laterMs) {
    firstStallMs_ = firstMs;
    laterStallMs_ = laterMs;
}

void GstCamera::forgetDevices() {
    for (auto& [id, device] : devices_) gst_object_unref(device);
    devices_.clear();
}

// With a pipeline description set, a single entry with no modes is listed and the monitor is not
// asked. Otherwise devices_ is rebuilt in step with the returned list, in the same order, so that
// makeDeviceSource() can pair listed[index] with devices_[index]. If the monitor fails to start,
// both come back empty.
QList<player::CameraDevice> GstCamera::devices() {
    QList<player::CameraDevice> listed;
    if (!started()) return listed;
    if (!pipelineDescription().isEmpty()) {
        listed.append({kStandInId, kStandInName, {}});
        return listed;
    }
    forgetDevices();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (gst_device_monitor_start(monitor)) {
        GList* found = gst_device_monitor_get_devices(monitor);
        int index = 0;
        for (GList* item = found; item; item = item->next, ++index) {
            auto* device = GST_DEVICE(item->data);
            const QString id = deviceId(device, index);
            listed.append({id, displayName(device), deviceModes(device)});
            devices_.append({id, GST_DEVICE(gst_object_ref(device))});
        }
        g_list_free_full(found, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return listed;
}

// Lists the devices afresh, so an unplugged camera is not found. An empty id takes the first
// device. The requested size arrives in mode->size and the chosen mode goes back out through mode;
// with no fitting mode (chooseMode() below 0) it is left empty.
GstElement* GstCamera::makeDeviceSource(const QString& id, player::CameraMode* mode,
                                        QString* notice) {
    const QList<player::CameraDevice> listed = devices();
    int index = 0;
    if (!id.isEmpty())
        while (index < int(listed.size()) && listed[index].id != id) ++index;
    if (index >= int(listed.size())) {
        *notice = id.isEmpty() ? QStringLiteral("No camera is connected")
                               : QStringLiteral("Camera '%1' is not connected").arg(id);
        return nullptr;
    }
    name_ = listed[index].name;
    GstElement* source = gst_device_create_element(devices_[index].second, nullptr);
    if (!source) {
        *notice = QStringLiteral("Camera '%1' cannot be started").arg(name_);
        return nullptr;
    }
    const QList<player::CameraMode>& modes = listed[index].modes;
    const int chosen = chooseMode(modes, mode->size);
    *mode = chosen >= 0 ? modes[chosen] : player::CameraMode{};
    return source;
}

GstElement* GstCamera::makePipelineSource(QString* notice) {
    name_ = kStandInName;
    GError* error = nullptr;
    // Ended by an element, so that a description may end in caps.
    const QByteArray description = pipelineDescription().toUtf8() + " ! identity";
    GstElement* source = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    // A parse can hand back an element together with an error; that case is treated as a failure
    // too and the element is released.
    if (error) {
        *notice = QStringLiteral("Camera '%1' cannot be started: %2")
                      .arg(name_, QString::fromUtf8(error->message));
        g_error_free(error);
        if (source) gst_object_unref(source);
        return nullptr;
    }
    return source;
}

void GstCamera::open(const QString& id, const QSize& size) {
    // Stops any earlier pipeline first, which also advances the generation. Failures are queued
    // through failSoon(), so the failed callback never runs from inside open().
    close();
    if (!started()) {
        failSoon(QStringLiteral("The camera cannot be used: GStreamer did not start"));
        return;
    }
    QString notice;
    player::CameraMode mode{size, 0, true};
    const bool standIn = !pipelineDescription().isEmpty();
    GstElement* source =
        standIn ? makePipelineSource(&notice) : makeDeviceSource(id, &mode, &notice);
    if (!source) {
        failSoon(notice);
        return;
    }
    bool sendsJpeg = true;
    // For a described pipeline, whether it sends JPEG is read from the caps its src pad can give;
    // the size stays empty, so the capsfilter is left open.
    if (standIn) {
        mode_ = {};
        GstPad* pad = gst_element_get_static_pad(source, "src");
        if (!pad) {
            gst_object_unref(source);
            failSoon(QStringLiteral("Camera '%1' cannot be started: it has no output").arg(name_));
            return;
        }
        GstCaps* caps = gst_pad_query_caps(pad, nullptr);
        GstCaps* jpeg = gst_caps_new_empty_simple("image/jpeg");
        sendsJpeg = gst_caps_can_intersect(caps, jpeg);
        gst_caps_unref(jpeg);
        gst_caps_unref(caps);
        gst_object_unref(pad);
        mode_.compressed = sendsJpeg;
    } else {
        mode_ = mode;
        // A device with no chosen mode is taken to send JPEG.
        sendsJpeg = mode.size.isEmpty() || mode.compressed;
    }
    buildAndStart(source, sendsJpeg);
}

void GstCamera::buildAndStart(GstElement* source, bool sendsJpeg) {
    pipeline_ = gst_pipeline_new("camera");
    // The system clock reads the monotonic clock, which frames are stamped on.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), clock);
    gst_object_unref(clock);

    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    // The filter carries the mode's caps only when a mode is known and its compression agrees with
    // the branch being built; otherwise it passes anything.
    if (!mode_.size.isEmpty() && sendsJpeg == mode_.compressed) {
        GstCaps* caps = capsFor(mode_);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    gst_bin_add_many(GST_BIN(pipeline_), source, filter, sink, nullptr);
    GstElement* last = filter;
    bool linked = gst_element_link(source, filter);
    // A raw source is converted and encoded at quality 85, so the sink always receives JPEG.
    if (!sendsJpeg) {
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* encode = gst_element_factory_make("jpegenc", nullptr);
        if (!convert || !encode) {
            // These two are not yet in the bin, so they are released here; the source, filter and
            // sink belong to the pipeline and go with it in stopPipeline().
            if (convert) gst_object_unref(convert);
            if (encode) gst_object_unref(encode);
            stopPipeline();
            failSoon(QStringLiteral("Camera '%1' cannot be used: no JPEG encoder").arg(name_));
            return;
        }
        g_object_set(encode, "quality", 85, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_), convert, encode, nullptr);
        linked = linked && gst_element_link_many(filter, convert, encode, nullptr);
        last = encode;
    }
    GstCaps* jpegCaps = gst_caps_new_empty_simple("image/jpeg");
    g_object_set(sink, "caps", jpegCaps, "sync", FALSE, "max-buffers", 64, "drop", FALSE, nullptr);
    gst_caps_unref(jpegCaps);
    linked = linked && gst_element_link(last, sink);
    // Any failed link is reported as a refused picture format.
    if (!linked) {
        stopPipeline();
        failSoon(QStringLiteral("Camera '%1' refused the picture format %2")
                     .arg(name_, describe(mode_)));
        return;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

    {
        // deliver() reads these on the streaming thread, so they are reset under its mutex before
        // the pipeline plays.
        std::lock_guard lock(deliverMutex_);
        delivered_ = 0;
        deliveredMode_ = {};
        if (deliveredCaps_) gst_caps_unref(deliveredCaps_);
        deliveredCaps_ = nullptr;
    }
    framesCame_ = false;
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, handOver, this, nullptr);
    gst_object_unref(bus);
    // Started before the state change with the first, usually longer, limit; onFrame() restarts it
    // with laterStallMs_.
    stall_.start(firstStallMs_);
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        // The error message on the bus, queued before this, says more where there is one.
        failSoon(QStringLiteral("Camera '%1' cannot be started").arg(name_));
}

void GstCamera::close() {
    stopPipeline();
    name_.clear();
    mode_ = {};
}

void GstCamera::stopPipeline() {
    // Advanced even when no pipeline exists, so a failSoon() or frame queued before this call is
    // dropped when it runs.
    ++generation_;
    stall_.stop();
    if (!pipeline_) return;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Removed only after the pipeline reaches NULL, so handOver() gets no more messages for this
    // camera.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    std::lock_guard lock(deliverMutex_);
    if (deliveredCaps_) gst_caps_unref(deliveredCaps_);
    deliveredCaps_ = nullptr;
}

void GstCamera::postMessage(GstMessage* message) {
    // The extra reference keeps the message alive past handOver()'s unref until the queued call
    // runs, and releases it afterwards.
    std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &context_, [this, held, generation] { onMessage(held.get(), generation); },
        Qt::QueuedConnection);
}

void GstCamera::deliver(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer) return;
    player::CameraFrame frame;
    player::CameraMode mode;
    {
        std::lock_guard lock(deliverMutex_);
        GstCaps* caps = gst_sample_get_caps(sample);
        // Caps are parsed only when they change. Size and rate come from the first structure; a
        // missing framerate leaves the rate at 0.
        if (caps && (!deliveredCaps_ || !gst_caps_is_equal(caps, deliveredCaps_))) {
            if (deliveredCaps_) gst_caps_unref(deliveredCaps_);
            deliveredCaps_ = gst_caps_ref(caps);
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            int width = 0, height = 0, n = 0, d = 1;
            gst_structure_get_int(s, "width", &width);
            gst_structure_get_int(s, "height", &height);
            deliveredMode_.size = QSize(width, height);
            deliveredMode_.fps =
                gst_structure_get_fraction(s, "framerate", &n, &d) && d > 0 ? double(n) / d : 0;
        }
        mode = deliveredMode_;
        // Frames are numbered from 0 for each pipeline, since buildAndStart() resets the count.
        frame.number = delivered_++;
    }
    frame.size = mode.size;
    // When it was taken: its running time on the pipeline's clock (the monotonic one).
    const GstSegment* segment = gst_sample_get_segment(sample);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    GstClock* clock = gst_system_clock_obtain();
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    frame.clockNs = qint64(now);
    // The arrival time is the fallback; the running time plus base time replaces it when it is
    // valid and not in the future. E.g. base 5 s, running 1.2 s, now 6.3 s gives 6.2 s.
    if (GST_CLOCK_TIME_IS_VALID(pts) && segment && pipeline_) {
        const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts);
        const GstClockTime base = gst_element_get_base_time(pipeline_);
        if (GST_CLOCK_TIME_IS_VALID(running) && running + base <= now)
            frame.clockNs = qint64(running + base);
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    // The JPEG bytes are copied, so the frame outlives the sample released in onNewSample().
    frame.jpeg = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
    gst_buffer_unmap(buffer, &map);
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &context_, [this, frame, mode, generation] { onFrame(frame, mode, generation); },
        Qt::QueuedConnection);
}

void GstCamera::onFrame(const player::CameraFrame& frame, const player::CameraMode& mode,
                        unsigned generation) {
    // A frame from an earlier pipeline, or one arriving after a stop, is ignored.
    if (generation != generation_ || !pipeline_) return;
    if (!framesCame_) {
        framesCame_ = true;
        // The mode it sends: the size and rate as they came.
        const bool compressed = mode_.compressed;
        // The first frame sets the size and rate actually sent; compression stays as chosen at
        // open().
        if (!mode.size.isEmpty()) mode_.size = mode.size;
        if (mode.fps > 0) mode_.fps = mode.fps;
        mode_.compressed = compressed;
    }
    stall_.start(laterStallMs_);
    if (callbacks_.frame) callbacks_.frame(frame);
}

void GstCamera::onStall() {
    // A timeout left over after a stop does nothing.
    if (!pipeline_) return;
    fail(framesCame_ ? QStringLiteral("Camera '%1' stopped sending pictures").arg(name_)
                     : QStringLiteral("Camera '%1' sends no pictures").arg(name_));
}

void GstCamera::onMessage(GstMessage* message, unsigned generation) {
    if (generation != generation_ || !pipeline_) return;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        fail(QStringLiteral("Camera '%1' stopped sending pictures").arg(name_));
        return;
    }
    // handOver() passes on only errors and end-of-stream, so anything past the check above is
    // parsed as an error.
    ErrorParts parts;
    gst_message_parse_error(message, &parts.error, &parts.debug);
    fail(cameraNotice(name_, parts.error, parts.debug, framesCame_, mode_));
}

void GstCamera::fail(const QString& notice) {
    stopPipeline();
    if (callbacks_.failed) callbacks_.failed(notice);
}

void GstCamera::failSoon(const QString& notice) {
    // Captured before queueing: if the camera is closed or reopened meanwhile, the queued failure
    // is dropped and does not stop the new pipeline.
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &context_,
        [this, notice, generation] {
            if (generation != generation_) return;
            stopPipeline();
            if (callbacks_.failed) callbacks_.failed(notice);
        },
        Qt::QueuedConnection);
}

}  // namespace stepview::media
