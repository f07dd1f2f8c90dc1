#include "media/gst_media_engine.h"
#include "media/gst_start.h"
#include "media/tempo_timing.h"

#include <QFileInfo>
#include <QMetaObject>

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace stepview::media {

namespace {

GstBusSyncReply handOver(GstBus*, GstMessage* message, gpointer engine) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_DURATION_CHANGED:
        case GST_MESSAGE_LATENCY:
        case GST_MESSAGE_CLOCK_LOST:
            static_cast<GstMediaEngine*>(engine)->postMessage(message);
            break;
        default:
            break;
    }
    // A handler that drops a message owns it (postMessage took a reference of its own).
    gst_message_unref(message);
    return GST_BUS_DROP;
}

struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};

// What the user is told of a failure of the pipeline.
QString reasonFor(const GError* error) {
    if (!error) return QStringLiteral("not a video that can be played");
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
            case GST_RESOURCE_ERROR_NOT_FOUND:
                return QStringLiteral("file not found");
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
                return QStringLiteral("the file cannot be read");
            case GST_RESOURCE_ERROR_OPEN_WRITE:
            case GST_RESOURCE_ERROR_WRITE:
            case GST_RESOURCE_ERROR_BUSY:
                return QStringLiteral("no sound output");
            default:
                break;
        }
    } else if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
                return QStringLiteral("no decoder for it");
            case GST_STREAM_ERROR_DECODE:
                return QStringLiteral("its pictures cannot be decoded");
            default:
                break;
        }
    } else if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        return QStringLiteral("no decoder for it");
    }
    return QStringLiteral("not a video that can be played");
}

// The control's 0 to 100 follows loudness as a slider does; the pipeline's volume is linear.
double linearFromSlider(int volume) {
    const double v = std::clamp(volume, 0, 100) / 100.0;
    if (v > 0.99) return 1.0;
    return -std::log(1.0 - v) / std::log(100.0);
}

constexpr qint64 kDefaultFrameNs = 40 * GST_MSECOND;
// While a seek is under way, the next one waits for it to land, at most this long.
constexpr qint64 kSeekLandsMs = 1500;
// How long the picture plays on between two changes of speed made while playing.
constexpr int kRatePaceMs = 100;
// How often the clock of a play is looked at, and how long it may stand still.
constexpr int kClockWatchMs = 250;
constexpr int kClockStillMs = 750;

}  // namespace

GstMediaEngine::GstMediaEngine(const QString& copyFolder, std::shared_ptr<SoundCapture> sound)
    : sound_(std::move(sound)), copies_(copyFolder) {
    if (!startGStreamer()) return;
    buildPipeline();
    rateTimer_.setSingleShot(true);
    rateTimer_.setInterval(kRatePaceMs);
    QObject::connect(&rateTimer_, &QTimer::timeout, &context_, [this] {
        if (rateWaiting_ && !seeking_ && prerolled_ && state_ != State::Stopped) applyRate();
    });
    timedStartTimer_.setSingleShot(true);
    timedStartTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timedStartTimer_, &QTimer::timeout, &context_, [this] {
        if (timedStartNs_ == 0) return;
        if (timedStartDue()) {
            settleTimedStart(false);
        } else {
            timedStartTimer_.start(1);
        }
    });
    clockWatch_.setInterval(kClockWatchMs);
    QObject::connect(&clockWatch_, &QTimer::timeout, &context_, [this] { watchClock(); });
    trialWatch_.setInterval(50);
    QObject::connect(&trialWatch_, &QTimer::timeout, &context_, [this] {
        bool done = ++trialTicks_ > 200;  // ten seconds at most
        GstBus* bus = gst_element_get_bus(trial_);
        while (GstMessage* message = gst_bus_pop(bus)) {
            const auto type = GST_MESSAGE_TYPE(message);
            if (type == GST_MESSAGE_ASYNC_DONE || type == GST_MESSAGE_ERROR ||
                type == GST_MESSAGE_EOS)
                done = true;
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        if (!done) return;
        trialWatch_.stop();
        gst_element_set_state(trial_, GST_STATE_NULL);
        gst_object_unref(trial_);
        trial_ = nullptr;
    });
}

void GstMediaEngine::buildPipeline() {
    pipeline_ = gst_element_factory_make("playbin", "lesson");
    if (!pipeline_) return;
    gst_object_ref_sink(pipeline_);
    GstElement* sink = frames_.makeSink(
        [this] {
            QMetaObject::invokeMethod(
                &context_, [this] { onFrame(); }, Qt::QueuedConnection);
        },
        [this](qint64 runningNs) { skipLeadIn(runningNs); });
    if (sink) g_object_set(pipeline_, "video-sink", sink, nullptr);
    // The tempo filter keeps the pitch at every speed.
    if (GstElement* tempo = gst_element_factory_make("scaletempo", nullptr)) {
        retimeTempoOutput(tempo);
        g_object_set(pipeline_, "audio-filter", tempo, nullptr);
    }
    if (sound_) {
        if (GstElement* kept = sound_->makeSink(SoundCapture::Source::Lesson))
            g_object_set(pipeline_, "audio-sink", kept, nullptr);
    }
    // No subtitles.
    int flags = 0;
    g_object_get(pipeline_, "flags", &flags, nullptr);
    g_object_set(pipeline_, "flags", flags & ~(1 << 2), nullptr);
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_set_sync_handler(bus, handOver, this, nullptr);
    gst_object_unref(bus);
}

GstMediaEngine::~GstMediaEngine() {
    playCue(QString());
    trialWatch_.stop();
    if (trial_) {
        gst_element_set_state(trial_, GST_STATE_NULL);
        gst_object_unref(trial_);
    }
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipeline_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline_);
    }
}

void GstMediaEngine::postMessage(GstMessage* message) {
    std::shared_ptr<GstMessage> held(gst_message_ref(message), MessageUnref{});
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &context_, [this, held, generation] { onMessage(held.get(), generation); },
        Qt::QueuedConnection);
}

void GstMediaEngine::setCallbacks(Callbacks callbacks) {
    callbacks_ = std::move(callbacks);
}

void GstMediaEngine::notifyChanged() {
    if (state_ != State::Playing) {
        clockWatch_.stop();
    } else if (!clockWatch_.isActive()) {
        clockStillTicks_ = 0;
        clockWatch_.start();
    }
    if (callbacks_.changed) callbacks_.changed();
}

// A sound output's clock can stand still for good in a play (seen on a busy machine with a
// sound server, after seeks and changes of speed: it stops where the play started, or at
// one time far ahead, and never moves on). A pipeline that keeps to it plays nothing,
// paused and played again or not, until it is loaded afresh, which starts the output and
// its clock anew. So while the pipeline plays, with no change of state or seek under way,
// its clock must move on; one that has stood still for a while has the file loaded again
// where it was, playing on.
void GstMediaEngine::watchClock() {
    GstState now = GST_STATE_VOID_PENDING;
    GstClock* clock = nullptr;
    if (state_ == State::Playing && loaded() && prerolled_ && !seeking_ && timedStartNs_ == 0 &&
        gst_element_get_state(pipeline_, &now, nullptr, 0) == GST_STATE_CHANGE_SUCCESS &&
        now == GST_STATE_PLAYING)
        clock = gst_element_get_clock(pipeline_);
    if (!clock) {
        clockStillTicks_ = 0;
        return;
    }
    const qint64 time = qint64(gst_clock_get_time(clock));
    gst_object_unref(clock);
    if (clockStillTicks_ == 0 || time != clockSeenNs_) {
        clockSeenNs_ = time;
        clockStillTicks_ = 1;
        return;
    }
    if (++clockStillTicks_ * kClockWatchMs < kClockStillMs) return;
    clockStillTicks_ = 0;
    reloadAt(playedFile_);
}

void GstMediaEngine::setSource(const QUrl& source) {
    settleTimedStart(true);
    ++generation_;
    frames_.setGeneration(generation_);
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_READY);
        dropHeadroom();
    }
    onCueClock_ = false;
    frames_.expectStart();
    source_ = source;
    playedFile_.clear();
    state_ = State::Stopped;
    errorString_.clear();
    hasVideo_ = false;
    prerolled_ = false;
    atEnd_ = false;
    pendingSeekNs_ = -1;
    playAfterPreroll_ = false;
    forgetSeeks();
    durationNs_ = -1;
    endSeenNs_ = 0;
    lastPositionNs_ = 0;
    copyWanted_ = false;
    askedNs_ = -1;
    frames_.forget();
    if (source.isEmpty()) return;
    if (!pipeline_) {
        failSoon(QStringLiteral("the media layer cannot be started"));
        return;
    }
    const QString path = source.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists()) {
        failSoon(QStringLiteral("file not found"));
    } else if (!info.isFile()) {
        failSoon(QStringLiteral("not a regular file"));
    } else if (!info.isReadable()) {
        failSoon(QStringLiteral("the file cannot be read"));
    } else {
        const QString copy = PracticeCopies::needsCopy(path) ? copies_.ready(path) : QString();
        load(copy.isEmpty() ? path : copy);
    }
}

void GstMediaEngine::load(const QString& file) {
    playedFile_ = file;
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    g_object_set(pipeline_, "uri", uri.constData(), nullptr);
}

void GstMediaEngine::failSoon(const QString& reason) {
    errorString_ = reason;
    state_ = State::Stopped;
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        &context_,
        [this, generation] {
            if (generation != generation_) return;
            if (callbacks_.failed) callbacks_.failed();
            notifyChanged();
        },
        Qt::QueuedConnection);
}

void GstMediaEngine::fail(const QString& reason) {
    settleTimedStart(true);
    ++generation_;
    frames_.setGeneration(generation_);
    // All the way down: a pipeline held in READY after an error fails the next file too.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    dropHeadroom();
    onCueClock_ = false;
    frames_.expectStart();
    errorString_ = reason;
    state_ = State::Stopped;
    prerolled_ = false;
    atEnd_ = false;
    playAfterPreroll_ = false;
    forgetSeeks();
    if (callbacks_.failed) callbacks_.failed();
    notifyChanged();
}

bool GstMediaEngine::loaded() const {
    return pipeline_ && !playedFile_.isEmpty() && errorString_.isEmpty();
}

void GstMediaEngine::play() {
    if (!loaded()) return;
    // A start timed on the cue keeps its time.
    if (timedStartNs_ != 0) {
        if (timedStartDue()) settleTimedStart(false);
        return;
    }
    if (atEnd_) {
        atEnd_ = false;
        seekTo(0);
    }
    askedNs_ = -1;  // the play goes on from the frame on show
    state_ = State::Playing;
    // A speed or a position that the first picture must wait for: played once it is set.
    if (!prerolled_ && (rate_ != 1.0 || pendingSeekNs_ >= 0)) {
        playAfterPreroll_ = true;
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    } else {
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    notifyChanged();
}

void GstMediaEngine::pause() {
    if (!loaded()) return;
    settleTimedStart(true);
    state_ = State::Paused;
    atEnd_ = false;
    playAfterPreroll_ = false;
    pausePipeline();
    notifyChanged();
}

void GstMediaEngine::stop() {
    if (!pipeline_) return;
    settleTimedStart(true);
    ++generation_;
    frames_.setGeneration(generation_);
    gst_element_set_state(pipeline_, GST_STATE_READY);
    dropHeadroom();
    onCueClock_ = false;
    frames_.expectStart();
    const bool was = state_ != State::Stopped;
    state_ = State::Stopped;
    prerolled_ = false;
    atEnd_ = false;
    pendingSeekNs_ = -1;
    playAfterPreroll_ = false;
    forgetSeeks();
    lastPositionNs_ = 0;
    askedNs_ = -1;
    if (was) notifyChanged();
}

qint64 GstMediaEngine::position() const {
    if (!loaded() || (state_ == State::Stopped && !atEnd_)) return 0;
    qint64 now = 0;
    if (prerolled_ && !seeking_ && queryPosition(now)) lastPositionNs_ = now;
    return lastPositionNs_ / GST_MSECOND;
}

bool GstMediaEngine::queryPosition(qint64& ns) const {
    gint64 at = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &at) || at < 0) return false;
    // The sinks tell the position from the running time, not counting the lead-in skipped,
    // which puts the frames that much further on.
    qint64 skipped = 0;
    {
        std::lock_guard lock(sinkMutex_);
        skipped = leadInNs_;
    }
    ns = std::max<qint64>(at + qint64(double(skipped) * rate_) - frames_.startNs(), 0);
    return true;
}

qint64 GstMediaEngine::duration() const {
    if (!loaded()) return -1;
    if (durationNs_ < 0) {
        gint64 length = -1;
        if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &length) && length >= 0)
            durationNs_ = length;
    }
    // A program stream's length is estimated from its first and last timestamps, short of
    // the last frame's own time: the end of the latest frame shown is never past it.
    return durationNs_ < 0 ? -1 : std::max(durationNs_, endSeenNs_) / GST_MSECOND;
}

// A frame sought but not yet on show counts as shown: a move made from here builds on it.
qint64 GstMediaEngine::frameTime() const {
    const qint64 sought = soughtNs();
    const qint64 ns = sought >= 0 ? sought : frames_.frameTimeNs();
    return ns < 0 ? -1 : ns / GST_MSECOND;
}

qint64 GstMediaEngine::soughtNs() const {
    if (!loaded() || (state_ == State::Stopped && !atEnd_)) return -1;
    if (!prerolled_) return pendingSeekNs_;
    if (queuedSeekNs_ >= 0) return queuedSeekNs_;
    return seeking_ ? seekTargetNs_ : -1;
}

double GstMediaEngine::frameDuration() const {
    return double(frames_.frameDurationNs()) / GST_MSECOND;
}

void GstMediaEngine::setMuted(bool muted) {
    muted_ = muted;
    if (pipeline_) g_object_set(pipeline_, "mute", gboolean(muted), nullptr);
}

void GstMediaEngine::setVolume(int volume) {
    if (pipeline_) g_object_set(pipeline_, "volume", linearFromSlider(volume), nullptr);
}

double GstMediaEngine::linearVolume() const {
    double volume = 0;
    if (pipeline_) g_object_get(pipeline_, "volume", &volume, nullptr);
    return volume;
}

// The first play of a kind of file also loads its demuxer, decoders and sound output: a
// pipeline of its own gets that done out of sight, and is dropped once it has its first
// picture (or has failed).
void GstMediaEngine::prepare(const QUrl& file) {
    if (prepared_ || !source_.isEmpty() || !pipeline_) return;
    prepared_ = true;
    trial_ = gst_element_factory_make("playbin", "trial");
    if (!trial_) return;
    gst_object_ref_sink(trial_);
    g_object_set(trial_, "uri", file.toEncoded().constData(), "mute", TRUE, nullptr);
    if (GstElement* sink = gst_element_factory_make("fakesink", nullptr))
        g_object_set(trial_, "video-sink", sink, nullptr);
    gst_element_set_state(trial_, GST_STATE_PAUSED);
    trialTicks_ = 0;
    trialWatch_.start();
}

void GstMediaEngine::onMessage(GstMessage* message, unsigned generation) {
    if (generation != generation_ || !pipeline_) return;
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            // A pipeline that has failed can post more errors while it is taken down: a file
            // fails once.
            if (!errorString_.isEmpty()) break;
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const QString reason = reasonFor(error);
            if (error) g_error_free(error);
            fail(reason);
            break;
        }
        case GST_MESSAGE_EOS:
            settleTimedStart(false);
            if (state_ == State::Stopped) break;
            // The last frame stays on show; a play from here starts afresh.
            pausePipeline();
            state_ = State::Stopped;
            atEnd_ = true;
            playAfterPreroll_ = false;
            if (callbacks_.ended) callbacks_.ended();
            notifyChanged();
            break;
        case GST_MESSAGE_ASYNC_DONE:
            seeking_ = false;
            if (!prerolled_) {
                onPrerolled();
            } else {
                seekLanded();
            }
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            durationNs_ = -1;
            break;
        case GST_MESSAGE_LATENCY:
            gst_bin_recalculate_latency(GST_BIN(pipeline_));
            break;
        case GST_MESSAGE_CLOCK_LOST:
            if (state_ == State::Playing) {
                pausePipeline();
                gst_element_set_state(pipeline_, GST_STATE_PLAYING);
            }
            break;
        default:
            break;
    }
}

void GstMediaEngine::onPrerolled() {
    prerolled_ = true;
    // Asked afresh of the file now loaded: a practice copy knows its length exactly.
    durationNs_ = -1;
    gint videos = 0;
    g_object_get(pipeline_, "n-video", &videos, nullptr);
    if (videos == 0) {
        fail(QStringLiteral("no video stream"));
        return;
    }
    const bool hadVideo = std::exchange(hasVideo_, true);
    if (pendingSeekNs_ >= 0 || rate_ != 1.0) {
        const qint64 target = std::max<qint64>(pendingSeekNs_, 0);
        pendingSeekNs_ = -1;
        applySeek(target);
    }
    if (std::exchange(playAfterPreroll_, false) && state_ == State::Playing)
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    if (!hadVideo) notifyChanged();
}

void GstMediaEngine::onFrame() {
    FrameTap::Frame frame;
    if (!frames_.take(frame)) return;
    if (frame.timeNs >= 0) endSeenNs_ = std::max(endSeenNs_, frame.timeNs + frame.durationNs);
    // The first picture of a file that is to show elsewhere (a seek waits for it) is not
    // shown: the view would flash the file's start before the place sought.
    if (!prerolled_ && pendingSeekNs_ >= 0 && frame.timeNs >= 0 &&
        std::llabs(frame.timeNs - pendingSeekNs_) >= std::max<qint64>(frame.durationNs, 1)) {
        return;
    }
    if (frameWatch_) frameWatch_(frame.timeNs);
    if (callbacks_.frame) callbacks_.frame(frame.image);
}

void GstMediaEngine::seekTo(qint64 ns) {
    if (!prerolled_) {
        pendingSeekNs_ = ns;
    } else if (seeking_ && seekClock_.elapsed() < kSeekLandsMs) {
        queuedSeekNs_ = ns;
        lastPositionNs_ = ns;
        rateWaiting_ = false;  // the seek sets the speed too
    } else {
        applySeek(ns);
    }
}

void GstMediaEngine::applySeek(qint64 ns) {
    queuedSeekNs_ = -1;
    rateWaiting_ = false;
    rateTimer_.stop();
    seekTargetNs_ = ns;
    lastPositionNs_ = ns;
    seekClock_.start();
    // Times here count from the file's start; the pipeline's from where its timeline begins.
    // The start itself is asked for as 0: a program stream's seek lands on a key frame at or
    // after the time asked for, which for its first timestamp may be the second key frame.
    // Asked for as the key frame at or before 0, it is the first frame, and the play starts
    // from there: as an accurate seek to 0, its time from 0 to the first timestamp (half a
    // second in a program stream) would be waited through, the first frame held still.
    // A seek the pipeline refuses never lands: nothing waits for it.
    const auto flags = ns > 0 ? GST_SEEK_FLAG_ACCURATE
                              : GstSeekFlags(GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_BEFORE);
    seeking_ = gst_element_seek(pipeline_, rate_, GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | flags), GST_SEEK_TYPE_SET,
                                ns > 0 ? ns + frames_.startNs() : 0, GST_SEEK_TYPE_NONE,
                                GST_CLOCK_TIME_NONE);
    // The seek starts the running time afresh: no headroom is needed from here. Only once
    // it has flushed what the sinks held, or a sound waiting for its time held back would
    // be due at once.
    dropHeadroom();
}

// The seek under way has shown its frame: the next one waiting goes now. While playing, a
// change of speed waits until the picture has played on a while from there, so that a run
// of changes (a speed key held down) never holds it still.
void GstMediaEngine::seekLanded() {
    if (queuedSeekNs_ >= 0) {
        applySeek(queuedSeekNs_);
    } else if (state_ == State::Playing) {
        rateTimer_.start();
    } else if (rateWaiting_ && state_ != State::Stopped) {
        applyRate();
    }
}

void GstMediaEngine::forgetSeeks() {
    seeking_ = false;
    queuedSeekNs_ = -1;
    rateWaiting_ = false;
    rateTimer_.stop();
}

// The file is stopped at its start, or was played to its end: it is paused there.
void GstMediaEngine::holdStill() {
    state_ = State::Paused;
    if (atEnd_) {
        atEnd_ = false;
    } else {
        pausePipeline();
    }
    notifyChanged();
}

void GstMediaEngine::seek(qint64 ms) {
    if (!loaded()) return;
    settleTimedStart(true);
    usePracticeCopy();
    qint64 ns = std::max<qint64>(ms, 0) * GST_MSECOND;
    const qint64 length = duration() * GST_MSECOND;
    if (length > 0) {
        const qint64 frame =
            frames_.frameDurationNs() > 0 ? frames_.frameDurationNs() : kDefaultFrameNs;
        ns = std::min(ns, std::max<qint64>(length - frame, 0));
    }
    if (state_ == State::Stopped) holdStill();
    // Until the copy is in use, the file's own seek lands on a key frame, maybe far from ns.
    askedNs_ =
        playedFile_ == source_.toLocalFile() && PracticeCopies::needsCopy(playedFile_) ? ns : -1;
    seekTo(ns);
}

void GstMediaEngine::step(int frames) {
    if (!loaded() || frames == 0) return;
    settleTimedStart(true);
    const qint64 frame =
        frames_.frameDurationNs() > 0 ? frames_.frameDurationNs() : kDefaultFrameNs;
    // Just before the end of the frame asked for: a seek in the copy lands up to most of a
    // frame before the time asked.
    // While a seek is under way or waiting, the frame it lands on counts as shown: the one on
    // show once it has come, else the frame that holds the time sought.
    qint64 shown = frames_.frameTimeNs();
    const qint64 sought = soughtNs();
    const bool soughtShows = shown >= 0 && shown <= sought && sought < shown + frame;
    if (sought >= 0 && !soughtShows) shown = sought;
    // An accurate seek clips the first frame to the time sought, so the time on show is not
    // always a frame's start: the frames' grid tells which frame it is.
    const qint64 start = shown - shown % frame;
    const qint64 wanted = std::max<qint64>(start + (frames + 1) * frame - GST_MSECOND, 0);
    askedNs_ = -1;  // a step goes on from the frame on show
    usePracticeCopy();
    if (state_ == State::Stopped && !atEnd_) {
        holdStill();
        seekTo(0);
        return;
    }
    if (state_ != State::Paused) {
        playAfterPreroll_ = false;
        holdStill();
    }
    if (shown < 0) return;
    if (frames > 0 && prerolled_ && !seeking_) {
        gst_element_send_event(
            pipeline_, gst_event_new_step(GST_FORMAT_BUFFERS, guint64(frames), 1.0, TRUE, FALSE));
    } else {
        seekTo(wanted);  // after the seek under way, or once the copy just loaded is ready
    }
}

void GstMediaEngine::setRate(double rate) {
    rate = std::clamp(rate, 0.25, 2.0);
    if (rate == rate_) return;
    rate_ = rate;
    if (!loaded()) return;
    // Before a start timed on the cue is due, the speed's seek keeps that time (the running
    // time starts at 0 again, on the frame on show); once it is due, it is reported first.
    if (timedStartNs_ != 0 && timedStartDue()) settleTimedStart(false);
    usePracticeCopy();
    if (!prerolled_ || state_ == State::Stopped) return;  // set with the next seek or play
    if (queuedSeekNs_ >= 0) return;                       // set with the seek waiting
    if ((seeking_ && seekClock_.elapsed() < kSeekLandsMs) || rateTimer_.isActive()) {
        rateWaiting_ = true;
        return;
    }
    applyRate();
}

void GstMediaEngine::applyRate() {
    gint64 now = frames_.frameTimeNs();
    if (state_ == State::Playing || seeking_ || now < 0) {
        now = seeking_ ? seekTargetNs_ : lastPositionNs_;
        qint64 queried = 0;
        if (!seeking_ && queryPosition(queried)) now = queried;
    }
    applySeek(now);
}

// Exact positions in a program stream need its copy: asked for at the first need, and
// used from the next move once it is made (or as soon as it is, for a seek made paused that
// still stands: copyMade()). The pipeline loads the copy where the original
// was, playing on or paused as before.
void GstMediaEngine::usePracticeCopy() {
    const QString original = source_.toLocalFile();
    if (playedFile_ != original || !PracticeCopies::needsCopy(original)) return;
    if (!copyWanted_) {
        copyWanted_ = true;
        copies_.request(original, [this] {
            QMetaObject::invokeMethod(
                &context_, [this] { copyMade(); }, Qt::QueuedConnection);
        });
        return;
    }
    const QString copy = copies_.ready(original);
    if (copy.isEmpty()) return;
    settleTimedStart(true);
    reloadAt(copy);
}

// The copy asked for is made. A seek that landed on a key frame of the file's own while
// paused, with nothing done since (a take opened beside a paused lesson, which no move
// follows), is made again in the copy, exactly: it would otherwise stand until the next move.
void GstMediaEngine::copyMade() {
    if (askedNs_ < 0 || state_ != State::Paused || timedStartNs_ != 0) return;
    const QString original = source_.toLocalFile();
    if (playedFile_ != original) return;
    const QString copy = copies_.ready(original);
    if (copy.isEmpty()) return;
    const qint64 asked = askedNs_;
    reloadAt(copy);
    pendingSeekNs_ = asked;
}

// The pipeline loads file afresh at the frame on show (or sought), playing on or paused as
// before.
void GstMediaEngine::reloadAt(const QString& file) {
    const qint64 sought = soughtNs();
    const qint64 shown = sought >= 0 ? sought : frames_.frameTimeNs();
    ++generation_;
    frames_.setGeneration(generation_);
    gst_element_set_state(pipeline_, GST_STATE_READY);
    dropHeadroom();
    onCueClock_ = false;
    frames_.expectStart();
    load(file);
    prerolled_ = false;
    askedNs_ = -1;
    forgetSeeks();
    pendingSeekNs_ = std::max<qint64>(shown, 0);
    if (state_ == State::Playing) {
        playAfterPreroll_ = true;
    }
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

player::MediaEngineFactory linkedMediaEngine() {
    return [] { return std::make_unique<GstMediaEngine>(); };
}

player::MediaEngineFactory linkedMediaEngine(GstMediaEngine*& made) {
    return [&made] {
        auto engine = std::make_unique<GstMediaEngine>();
        made = engine.get();
        return engine;
    };
}

}  // namespace stepview::media
