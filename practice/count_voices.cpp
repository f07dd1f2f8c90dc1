/*
 * Loads the four spoken counts from the program's resources as raw 16-bit samples, leaving a voice
 * empty where its resource cannot be opened.
 */
#include "practice/count_voices.h"

#include <QFile>
#include <QtEndian>

namespace stepview::practice {

std::array<QByteArray, 4> countVoices() {
    static const char* const names[] = {"five", "six", "seven", "eight"};
    std::array<QByteArray, 4> voices;
    for (int i = 0; i < 4; ++i) {
        QFile file(QStringLiteral(":/practice/counts/%1.raw").arg(QLatin1String(names[i])));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QByteArray samples = file.readAll();
        // Drops a trailing odd byte so that the data holds only whole samples.
        samples.truncate(samples.size() & ~qsizetype(1));
        // Stored little-endian.
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            // Swaps each byte pair into host order on big-endian hosts.
            for (qsizetype s = 0; s + 1 < samples.size(); s += 2)
                std::swap(samples[s], samples[s + 1]);
        }
        voices[i] = samples;
    }
    return voices;
}

}  // namespace stepview::practice
