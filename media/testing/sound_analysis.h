#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// Measures of a rendered sound for the tests and benchmarks of the media engine: its pitch,
// its level, and where a known sound lies in it.
namespace stepview::media::testing {

// The frequency of the spectrum's peak between loHz and hiHz (Hann window), to about
// 0.01 Hz; 0 for too short a sound.
double peakFrequency(const std::vector<float>& samples, int rate, double loHz, double hiHz);

// How far hz lies from reference, in cents (1200 to the octave).
double centsBetween(double hz, double reference);

// The root mean square of samples [from, to).
double rms(const std::vector<float>& samples, qint64 from, qint64 to);

// The first sample at or after from where the level over 1 ms exceeds threshold; -1 for none.
qint64 firstSoundAt(const std::vector<float>& samples, int rate, qint64 from, float threshold);

// Where pattern matches sound best (normalised cross-correlation), its start searched in
// [from, to]; -1 where it does not fit.
qint64 bestMatch(const std::vector<float>& sound, const std::vector<float>& pattern, qint64 from,
                 qint64 to);

// Mono 16-bit samples (host order) at fromRate as floats at toRate (linear interpolation).
std::vector<float> resampled(const QByteArray& pcm16, int fromRate, int toRate);

}  // namespace stepview::media::testing
