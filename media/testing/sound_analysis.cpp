/*
 * Measures mono float sound for tests: its peak frequency, found by Goertzel power over
 * Hann-windowed samples in a coarse and then a fine scan; its level as a root mean square; the
 * first 1 ms over a threshold; and where a pattern fits best by correlation. It also converts
 * 16-bit samples to floats at another rate. The functions share no state, and every position is a
 * sample index.
 */
#include "media/testing/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace stepview::media::testing {

namespace {

// The power of the windowed samples at hz (Goertzel).
double powerAt(const std::vector<double>& windowed, int rate, double hz) {
    // Goertzel coefficient 2cos(2π·hz/rate): at rate 48000 and 12000 Hz it is 0.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (double x : windowed) {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // The squared magnitude at hz from the last two states of the recurrence.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Takes the first count samples, weighted from 0 at both ends to 1 in the middle, which keeps the
// edges of the stretch from spreading power over the spectrum.
std::vector<double> hann(const std::vector<float>& samples, size_t count) {
    std::vector<double> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] =
            samples[i] * 0.5 * (1 - std::cos(2 * std::numbers::pi * double(i) / double(count - 1)));
    return out;
}

}  // namespace

double peakFrequency(const std::vector<float>& samples, int rate, double loHz, double hiHz) {
    // Fewer than a tenth of a second of samples, 4800 at 48000 Hz, gives 0.
    if (samples.size() < size_t(rate / 10) || hiHz <= loHz) return 0;
    // A coarse scan on half the sound finds the peak's neighbourhood; a fine one on all of it
    // the peak.
    const std::vector<double> coarse = hann(samples, samples.size() / 2);
    // Half the bin width of the coarse window: 48000 samples at 48000 Hz make a 24000-sample
    // window, so bins are 2 Hz apart and the step is 1 Hz.
    const double coarseStep = 0.5 * rate / double(coarse.size());
    double best = loHz, bestPower = -1;
    for (double hz = loHz; hz <= hiHz; hz += coarseStep) {
        const double power = powerAt(coarse, rate, hz);
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    const std::vector<double> fine = hann(samples, samples.size());
    // The fine scan covers two coarse steps either side in 0.01 Hz steps, and can go below loHz or
    // above hiHz.
    const double from = best - 2 * coarseStep, to = best + 2 * coarseStep;
    bestPower = -1;
    for (double hz = from; hz <= to; hz += 0.01) {
        const double power = powerAt(fine, rate, hz);
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

double centsBetween(double hz, double reference) {
    // 880 Hz against 440 gives 1200; a value under the reference gives a negative number.
    return 1200 * std::log2(hz / reference);
}

double rms(const std::vector<float>& samples, qint64 from, qint64 to) {
    // The range is clamped to the samples; an empty range gives 0.
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, qint64(samples.size()));
    if (to <= from) return 0;
    double sum = 0;
    for (qint64 i = from; i < to; ++i) sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(to - from));
}

qint64 firstSoundAt(const std::vector<float>& samples, int rate, qint64 from, float threshold) {
    // The 1 ms window is rate/1000 samples and at least 1, for example 48 at 48000 Hz; it moves
    // one sample at a time, so the onset is found to the sample.
    const qint64 window = std::max(1, rate / 1000);
    for (qint64 at = std::max<qint64>(from, 0); at + window <= qint64(samples.size()); ++at)
        if (rms(samples, at, at + window) > threshold) return at;
    return -1;
}

qint64 bestMatch(const std::vector<float>& sound, const std::vector<float>& pattern, qint64 from,
                 qint64 to) {
    const qint64 length = qint64(pattern.size());
    // The last start where the whole pattern fits; a pattern longer than the sound leaves no
    // start, and the result is -1.
    to = std::min<qint64>(to, qint64(sound.size()) - length);
    qint64 best = -1;
    double bestScore = -2;
    for (qint64 at = std::max<qint64>(from, 0); at <= to; ++at) {
        double dot = 0, energy = 0;
        for (qint64 i = 0; i < length; ++i) {
            const double x = sound[size_t(at + i)];
            dot += x * pattern[size_t(i)];
            energy += x * x;
        }
        // Only the sound window's energy divides the score; the pattern's energy is the same for
        // every start, so it does not change which start wins. A silent window scores 0.
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

std::vector<float> resampled(const QByteArray& pcm16, int fromRate, int toRate) {
    const qint64 count = pcm16.size() / 2;
    std::vector<float> in(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        qint16 sample;
        // memcpy reads each sample without assuming alignment; dividing by 32768 gives values in
        // [-1, 1).
        std::memcpy(&sample, pcm16.constData() + 2 * i, 2);
        in[size_t(i)] = float(sample) / 32768.0f;
    }
    if (count == 0 || fromRate <= 0 || toRate <= 0) return {};
    // For example, 22050 samples at 22050 Hz become 48000 at 48000 Hz.
    const qint64 outCount = count * toRate / fromRate;
    std::vector<float> out(static_cast<size_t>(outCount));
    for (qint64 i = 0; i < outCount; ++i) {
        const double at = double(i) * fromRate / toRate;
        const auto low = qint64(at);
        // The next sample is clamped to the last one, so the end interpolates against itself and
        // reads nothing past the input.
        const qint64 high = std::min(low + 1, count - 1);
        const double t = at - double(low);
        out[size_t(i)] = float(in[size_t(low)] * (1 - t) + in[size_t(high)] * t);
    }
    return out;
}

}  // namespace stepview::media::testing
