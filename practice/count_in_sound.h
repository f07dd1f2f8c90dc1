#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include "practice/count_in.h"

// The count-in's sound as WAV files for the media engine's cue: one per interval between the
// counts (tempo times speed), made on first need in a temporary folder of this program that
// goes when it ends.
namespace stepview::practice {

class CountInSounds {
public:
    // The spoken counts carried in the program.
    CountInSounds();
    // Other voices (mono 16-bit samples at sampleRate) and another folder to make the
    // temporary folder in, for tests.
    CountInSounds(std::array<QByteArray, 4> voices, int sampleRate, QString tempFolder = {});
    ~CountInSounds();

    // The file that sounds plan's four counts, written (temporary file and rename) when it is
    // first asked for. Empty, with the reason in error, when it cannot be made.
    QString fileFor(const CountIn& plan, QString* error = nullptr);

private:
    std::array<QByteArray, 4> voices_;
    int sampleRate_;
    QString tempFolder_;  // empty: the system's
    std::unique_ptr<QTemporaryDir> folder_;
    QHash<qint64, QString> made_;  // by interval in microseconds
};

}  // namespace stepview::practice
