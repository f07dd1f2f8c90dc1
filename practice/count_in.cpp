/*
 * Plans and renders the count-in. planCountIn turns the grid's tempo and the speed into four count
 * times, a play time and a start on grid.nextOne. renderCountIn mixes the four voices into one
 * buffer of 16-bit samples, each voice placed on its count. wavFile wraps such samples in a WAV
 * header. A plan with intervalMs 0 makes renderCountIn return an empty buffer, so the plan must
 * come first.
 */
#include "practice/count_in.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stepview::practice {

CountIn planCountIn(const BeatGrid& grid, double speed, qint64 fromMs, qint64 endMs) {
    CountIn plan;
    plan.startMs = fromMs;
    if (!grid.isSet() || speed <= 0) return plan;
    // Example: 120 BPM at speed 0.5 gives 60000 / 60 = 1000 ms between counts, so the counts fall
    // at 0, 1000, 2000 and 3000 and play at 4000.
    plan.intervalMs = 60000.0 / (grid.bpm() * speed);
    for (int i = 0; i < 4; ++i) plan.countMs[i] = std::llround(i * plan.intervalMs);
    plan.playMs = std::llround(4 * plan.intervalMs);
    const qint64 one = grid.nextOne(fromMs);
    // The start moves to the next one only when that one falls before endMs, or when the end is
    // unknown; otherwise the lesson starts at fromMs.
    if (endMs < 0 || one < endMs) plan.startMs = one;
    return plan;
}

QByteArray renderCountIn(const CountIn& countIn, const std::array<QByteArray, 4>& voices,
                         int sampleRate) {
    if (countIn.intervalMs <= 0 || sampleRate <= 0) return {};
    // Rounds a time to the nearest sample: at 22050 Hz, 500 ms gives 11025.
    const auto sampleAt = [&](double ms) { return qint64(std::llround(ms * sampleRate / 1000)); };
    std::array<qint64, 5> starts{};
    for (int i = 0; i < 4; ++i) starts[i] = sampleAt(i * countIn.intervalMs);
    starts[4] = sampleAt(4 * countIn.intervalMs);

    // A voice cut short fades out over its last 5 ms, so that the cut does not click.
    const qint64 fade = std::max<qint64>(1, sampleRate / 200);
    // The buffer lasts at least until play time. A voice before the last is capped at the next
    // count, so only the last voice, which is never cut, can run past starts[4].
    qint64 total = starts[4];
    for (int i = 0; i < 4; ++i) {
        const qint64 length = std::min<qint64>(voices[i].size() / 2, starts[i + 1] - starts[i]);
        total = std::max(total, starts[i] + (i == 3 ? voices[i].size() / 2 : length));
    }
    // The buffer starts zero-filled, so gaps between voices stay silent and an empty voice adds
    // nothing.
    QByteArray out(total * 2, '\0');
    auto* target = reinterpret_cast<qint16*>(out.data());
    for (int i = 0; i < 4; ++i) {
        const qint64 available = voices[i].size() / 2;
        const qint64 length =
            i == 3 ? available : std::min<qint64>(available, starts[i + 1] - starts[i]);
        const bool cut = length < available;
        for (qint64 s = 0; s < length; ++s) {
            qint16 sample;
            std::memcpy(&sample, voices[i].constData() + 2 * s, 2);
            double value = sample;
            // Over its last fade samples a cut voice falls linearly to 1/fade of full; at 22050 Hz
            // fade is 110 samples.
            if (cut && length - s < fade) value *= double(length - s) / double(fade);
            target[starts[i] + s] = qint16(std::lround(value));
        }
    }
    return out;
}

QByteArray wavFile(const QByteArray& samples, int sampleRate) {
    QByteArray wav;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size counts every byte after this field: the 36 header bytes that follow, plus the
    // data.
    u32(quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(quint32(sampleRate));
    // Byte rate, then block align: two bytes per frame for mono 16-bit.
    u32(quint32(sampleRate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(samples.size()));
    const auto* in = reinterpret_cast<const qint16*>(samples.constData());
    // Each sample is written little-endian whatever the host order; memcpy reads it without
    // assuming the buffer is aligned.
    for (qsizetype i = 0; i < samples.size() / 2; ++i) {
        qint16 v;
        std::memcpy(&v, in + i, 2);
        u16(quint16(v));
    }
    return wav;
}

}  // namespace stepview::practice
