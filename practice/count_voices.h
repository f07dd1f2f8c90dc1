#pragma once

#include <QByteArray>

#include <array>

// The spoken counts "five", "six", "seven" and "eight" of the count-in, made when the program
// is built and carried in it: mono 16-bit samples (host order) at kCountVoiceRate, each
// beginning with its sound.
namespace stepview::practice {

inline constexpr int kCountVoiceRate = 22050;

// The four voices in order; an empty one where the program carries none.
std::array<QByteArray, 4> countVoices();

}  // namespace stepview::practice
