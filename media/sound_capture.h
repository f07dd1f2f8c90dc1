#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

// The sound an engine renders, kept instead of played: for tests and benchmarks on machines
// without a sound device. Its sink stands where the sound output would, after the tempo
// filter and the volume, and keeps to the pipeline's clock as an output does, so that the
// timing is real, and plays sound that reaches it at another speed as an output would, its
// pitch changed with it. Nothing is written anywhere: the sound stays in memory.
namespace stepview::media {

class SoundCapture : public std::enable_shared_from_this<SoundCapture> {
public:
    // The sound is kept as mono 32-bit float samples at this rate.
    static constexpr int kRate = 48000;
    // Which pipeline of the engine made it: the lesson's, or a cue's.
    enum class Source { Lesson, Cue };

    // A stretch of sound: its first sample was due at clockNs, on GStreamer's system clock
    // (the monotonic clock, which every pipeline of the process shares).
    struct Stretch {
        Source source = Source::Lesson;
        qint64 clockNs = 0;
        std::vector<float> samples;
        qint64 endNs() const { return clockNs + qint64(samples.size()) * 1000000000 / kRate; }
    };

    static std::shared_ptr<SoundCapture> make() {
        return std::shared_ptr<SoundCapture>(new SoundCapture);
    }
    SoundCapture(const SoundCapture&) = delete;
    SoundCapture& operator=(const SoundCapture&) = delete;

    // A sound sink for a pipeline (a new floating element) that keeps what reaches it as
    // source's sound; null where GStreamer lacks an element for it.
    GstElement* makeSink(Source source);

    // What was kept so far, in the order it was due (of one source, or of all).
    std::vector<Stretch> stretches(std::optional<Source> source = std::nullopt) const;
    // The clock time the first sample was due and the time the last one ended; -1 for none.
    qint64 firstNs(std::optional<Source> source = std::nullopt) const;
    qint64 endNs(std::optional<Source> source = std::nullopt) const;
    // The sound mixed as the speakers would have played it, from fromNs (clock time) to toNs,
    // kRate samples a second; silence where nothing was due.
    std::vector<float> mix(qint64 fromNs, qint64 toNs,
                           std::optional<Source> source = std::nullopt) const;
    void clear();

    // From a sink's streaming thread.
    void keep(Source source, GstSample* sample, GstElement* sink);

private:
    SoundCapture() = default;

    mutable std::mutex mutex_;
    std::vector<Stretch> stretches_;  // guarded by mutex_
};

}  // namespace stepview::media
