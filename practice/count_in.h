#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

#include "practice/beat_grid.h"

// The count-in before a play or a repeat of the loop: "five, six, seven, eight" at the
// lesson's tempo times the speed, and the lesson starting on the next "one".
namespace stepview::practice {

struct CountIn {
    // Time between two counts, in milliseconds of wall time: 60 / (tempo × speed) seconds.
    double intervalMs = 0;
    // When each of the four counts sounds, from the start of the count-in (wall time).
    std::array<qint64, 4> countMs{};
    // When the lesson starts playing, from the start of the count-in: one interval after
    // "eight".
    qint64 playMs = 0;
    // Where the lesson starts: the first "1" at or after the position asked for, or that
    // position itself when no "1" comes before endMs.
    qint64 startMs = 0;
};

// The count-in for a play from fromMs at the given speed; a lesson that ends (or a loop that
// ends) at endMs (-1: unknown). An empty count-in (intervalMs 0) without a grid or speed.
CountIn planCountIn(const BeatGrid& grid, double speed, qint64 fromMs, qint64 endMs);

// The sound of the count-in: mono 16-bit samples (host order) at sampleRate. Each of the
// four voices (the spoken "five" to "eight", each beginning with its sound) starts on its
// count, to the sample; a voice longer than the interval is cut off, faded, where the next
// one begins. The sound lasts until the lesson starts or the last voice ends.
QByteArray renderCountIn(const CountIn& countIn, const std::array<QByteArray, 4>& voices,
                         int sampleRate);

// A WAV file of mono 16-bit samples (host order) at sampleRate.
QByteArray wavFile(const QByteArray& samples, int sampleRate);

}  // namespace stepview::practice
