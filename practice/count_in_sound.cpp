/*
 * Keeps count-in sounds as WAV files, one per interval. fileFor renders the voices with
 * renderCountIn, wraps them with wavFile and writes them once into a temporary folder made on
 * first need. It remembers each path by the interval in microseconds. Later plans whose interval
 * rounds to the same key reuse the file, and the folder lives as long as folder_ holds it.
 */
#include "practice/count_in_sound.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>

#include "practice/count_voices.h"

namespace stepview::practice {

CountInSounds::CountInSounds() : CountInSounds(countVoices(), kCountVoiceRate) {}

CountInSounds::CountInSounds(std::array<QByteArray, 4> voices, int sampleRate, QString tempFolder)
    : voices_(std::move(voices)), sampleRate_(sampleRate), tempFolder_(std::move(tempFolder)) {}

CountInSounds::~CountInSounds() = default;

QString CountInSounds::fileFor(const CountIn& plan, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return QString();
    };
    if (plan.intervalMs <= 0) return fail(QStringLiteral("no tempo for a count-in"));
    // Intervals that round to the same microsecond share a file: 500.0004 ms and 500.0 ms both
    // give key 500000.
    const qint64 key = std::llround(plan.intervalMs * 1000);
    if (const auto found = made_.constFind(key); found != made_.constEnd()) return *found;

    if (!folder_) {
        const QString parent = tempFolder_.isEmpty() ? QDir::tempPath() : tempFolder_;
        folder_ =
            std::make_unique<QTemporaryDir>(parent + QStringLiteral("/stepview-count-in-XXXXXX"));
        if (!folder_->isValid()) {
            const QString why =
                QStringLiteral("cannot make a folder for the count-in's sound in %1: %2")
                    .arg(QDir::toNativeSeparators(parent), folder_->errorString());
            // The invalid folder is dropped so that the next call tries to make one again.
            folder_.reset();
            return fail(why);
        }
    }
    const QString path = folder_->filePath(QStringLiteral("count-in-%1.wav").arg(key));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial WAV at path; nothing is cached on failure.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(wavFile(renderCountIn(plan, voices_, sampleRate_), sampleRate_)) < 0 ||
        !file.commit())
        return fail(QStringLiteral("cannot write the count-in's sound %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    made_.insert(key, path);
    return path;
}

}  // namespace stepview::practice
