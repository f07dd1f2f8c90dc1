// The engine's cues (short sounds beside the lesson, such as a count-in) and the lesson's
// start timed on them.
#include "media/gst_media_engine.h"

#include <QUrl>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace stepview::media {

namespace {

// How long a cue may take to load before it starts anyway (its beginning then cut).
constexpr GstClockTime kCueLoadBoundNs = 300 * GST_MSECOND;
// How long before a timed start the pipeline starts playing silence, so that a sound
// server's output is running when the first sound comes (a PulseAudio stream's buffer is
// 200 ms). A start called off before it is due flushes what the sinks hold before the
// headroom is dropped: the first sound never comes out early.
constexpr qint64 kHeadroomNs = 400 * GST_MSECOND;

// A first frame due this far into a play, or less, after a fresh start plays when due.
constexpr qint64 kLeadInKeptNs = 50 * GST_MSECOND;

// A sound output's ways of keeping to a clock not its own (GstAudioBaseSinkSlaveMethod):
// moving its samples when the clocks drift apart (its default), or not at all.
constexpr int kSlaveSkew = 1;
constexpr int kSlaveNone = 2;

// GStreamer's system clock, which the cues and a start timed on them keep to.
quint64 clockNowNs() {
    GstClock* clock = gst_system_clock_obtain();
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return now;
}

}  // namespace

void GstMediaEngine::playCue(const QString& file) {
    startCue(file);
}

quint64 GstMediaEngine::startCue(const QString& file) {
    settleTimedStart(true);
    if (cue_) {
        gst_element_set_state(cue_, GST_STATE_NULL);
        gst_object_unref(cue_);
        cue_ = nullptr;
    }
    if (file.isEmpty() || !pipeline_) return clockNowNs();
    cue_ = gst_element_factory_make("playbin", "cue");
    if (!cue_) return clockNowNs();
    gst_object_ref_sink(cue_);
    // Sound only, at its own speed: none of the lesson's tempo filter, rate or volume.
    g_object_set(cue_, "flags", 1 << 1, nullptr);
    if (sound_) {
        if (GstElement* kept = sound_->makeSink(SoundCapture::Source::Cue))
            g_object_set(cue_, "audio-sink", kept, nullptr);
    }
    // On the system clock, whatever sound output plays it: the lesson can be timed against
    // it on that same clock.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(cue_), clock);
    gst_object_unref(clock);
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    g_object_set(cue_, "uri", uri.constData(), nullptr);
    // Loaded before it starts, so that its first sound is due as this returns: what is timed
    // against the cue (a count-in starts the lesson on its beat) counts from here, not from
    // whenever the file has been read. A local sound file takes a few milliseconds; one that
    // takes longer than the bound has its start cut rather than the time moved.
    if (gst_element_set_state(cue_, GST_STATE_PAUSED) == GST_STATE_CHANGE_ASYNC)
        gst_element_get_state(cue_, nullptr, nullptr, kCueLoadBoundNs);
    const quint64 start = clockNowNs();
    gst_element_set_start_time(cue_, GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(cue_, start);
    gst_element_set_state(cue_, GST_STATE_PLAYING);
    return start;
}

// The lesson is paused on its start, its first frame at running time 0 (a flushing seek
// starts the running time afresh, at any speed). On the cue's clock (GStreamer's system
// clock, which every sound output can keep to), with its start fixed at the cue's start
// plus the lead, the pipeline goes to PLAYING now and its sinks hold the first frame and
// sound until they are due: nothing on this thread needs to be on time.
//
// A sound output kept to a clock not its own starts once the running time reaches 0, and
// places the first sound where the running time is then: by the time its output has started,
// that place is already being played, and the sound written there is lost (a sound server
// drops about its buffer's length). So the running time starts a headroom before the start,
// and the sinks are held back by as much: the output starts on the silence before the first
// sound, which comes to it well ahead of where the output plays.
bool GstMediaEngine::playCueThenPlay(const QString& file, double leadMs) {
    if (!loaded() || !prerolled_ || state_ == State::Stopped || leadMs < 0) return false;
    if (state_ == State::Playing) pause();
    const quint64 start = startCue(file) + quint64(std::llround(leadMs * GST_MSECOND));
    const qint64 headroom =
        std::clamp<qint64>(qint64(start) - qint64(clockNowNs()), 0, kHeadroomNs);
    GstClock* clock = gst_system_clock_obtain();
    // Fixed for the pipeline's next clock choice, and set at once for a pipeline that has
    // chosen one before and keeps it.
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), clock);
    gst_element_set_clock(pipeline_, clock);
    gst_object_unref(clock);
    onCueClock_ = true;
    gst_element_set_start_time(pipeline_, GST_CLOCK_TIME_NONE);
    gst_element_set_base_time(pipeline_, start - quint64(headroom));
    holdSinksBack(headroom);
    timedStartNs_ = start;
    playAfterPreroll_ = false;
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    timedStartTimer_.start(int(std::ceil(leadMs)));
    return true;
}

bool GstMediaEngine::timedStartDue() const {
    return clockNowNs() >= timedStartNs_;
}

void GstMediaEngine::settleTimedStart(bool callOff) {
    if (timedStartNs_ == 0) return;
    timedStartTimer_.stop();
    const bool due = timedStartDue();
    timedStartNs_ = 0;
    // With a start time again, the pipeline takes its running time when it pauses and sets
    // its start afresh when it plays, as for any play. Before the start nothing has played:
    // paused first (a running time taken then would be short of 0), and played from 0 next.
    if (due) {
        gst_element_set_start_time(pipeline_, 0);
        if (callOff) pausePipeline();
    } else {
        const qint64 sought = soughtNs();
        const qint64 shown = sought >= 0 ? sought : std::max<qint64>(frames_.frameTimeNs(), 0);
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
        gst_element_set_start_time(pipeline_, 0);
        // A sink woken to play just before the pause can still play its first buffer when it
        // is due: a flushing seek to the frame on show drops it.
        seekTo(shown);
        dropHeadroom();
    }
    gst_pipeline_auto_clock(GST_PIPELINE(pipeline_));
    if (callOff || !due) return;
    state_ = State::Playing;
    atEnd_ = false;
    notifyChanged();
}

void GstMediaEngine::holdSinksBack(qint64 ns) {
    headroomNs_ = ns;
    std::lock_guard lock(sinkMutex_);
    sinkHeadroomNs_ = ns;
    writeSinkOffsets();
}

void GstMediaEngine::skipLeadIn(qint64 runningNs) {
    std::lock_guard lock(sinkMutex_);
    // A frame due within a frame or so of the start plays as it comes.
    const qint64 skip = runningNs > kLeadInKeptNs ? runningNs : 0;
    if (skip == leadInNs_) return;
    leadInNs_ = skip;
    writeSinkOffsets();
}

void GstMediaEngine::writeSinkOffsets() {
    const qint64 ns = sinkHeadroomNs_;
    const qint64 offset = sinkHeadroomNs_ - leadInNs_;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline_));
    GValue item = G_VALUE_INIT;
    bool more = true;
    while (more) {
        switch (gst_iterator_next(elements, &item)) {
            case GST_ITERATOR_OK:
                if (auto* element = g_value_get_object(&item); GST_IS_BASE_SINK(element)) {
                    gst_base_sink_set_ts_offset(GST_BASE_SINK(element), offset);
                    // A sound output kept to the cue's clock from a start on it stays where
                    // that start put it, rather than being moved by tens of milliseconds to
                    // follow its own clock's drift (over a play too short for any to show).
                    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "slave-method"))
                        g_object_set(element, "slave-method", ns > 0 ? kSlaveNone : kSlaveSkew,
                                     nullptr);
                }
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC:
                gst_iterator_resync(elements);
                break;
            default:
                more = false;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

void GstMediaEngine::dropHeadroom() {
    if (headroomNs_ != 0) holdSinksBack(0);
}

void GstMediaEngine::pausePipeline() {
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    if (headroomNs_ != 0) {
        // Taken at the pause from the clock, the running time counts the headroom too.
        const GstClockTime at = gst_element_get_start_time(pipeline_);
        if (GST_CLOCK_TIME_IS_VALID(at))
            gst_element_set_start_time(
                pipeline_, at > GstClockTime(headroomNs_) ? at - GstClockTime(headroomNs_) : 0);
        dropHeadroom();
    }
    if (std::exchange(onCueClock_, false)) {
        // The clock the pipeline chose for the timed start is lost to it: it chooses its own
        // again when it next plays, from the running time it paused at.
        GstClock* clock = gst_element_get_clock(pipeline_);
        GstElement* child = nullptr;
        GstIterator* children = gst_bin_iterate_elements(GST_BIN(pipeline_));
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(children, &item) == GST_ITERATOR_OK)
            child = GST_ELEMENT(g_value_dup_object(&item));
        g_value_unset(&item);
        gst_iterator_free(children);
        if (clock && child)
            gst_element_post_message(child, gst_message_new_clock_lost(GST_OBJECT(child), clock));
        if (child) gst_object_unref(child);
        if (clock) gst_object_unref(clock);
    }
}

}  // namespace stepview::media
