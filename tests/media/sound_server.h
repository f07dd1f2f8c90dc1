#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A real sound server for the tests and benchmarks that judge the sound as a listener would
// hear it: a PulseAudio server of the process's own, with a null sink whose monitor is
// recorded (parec), and what the counts and beats of a count-in sound like in a recording.
namespace stepview::media::testing {

class SoundServer {
public:
    static constexpr int kRate = 48000;  // the recording: mono 32-bit float samples

    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts pulseaudio in a runtime folder of its own, with a null sink as its only output,
    // and points this process's sound at it (PULSE_SERVER). False, with the reason in error,
    // where pulseaudio is not installed or does not start.
    bool start(QString* error);

    // Records what the null sink plays from now on, until stopRecording() returns it.
    bool startRecording(QString* error);
    std::vector<float> stopRecording();

private:
    QTemporaryDir folder_;
    QProcess server_;
    std::unique_ptr<QProcess> recorder_;
};

// Where the counts and the beats after them lie in a recording of a count-in: "five" to
// "eight" found by their openings (voices: the four voices' openings at SoundServer::kRate),
// then each beat's sound (a burst) from the one on, against the grid one interval apart after
// "eight".
struct BeatsHeard {
    bool countsFound = false;
    double eightMs = -1;  // where "eight" begins in the recording
    // Per beat from the one: its onset against the grid point (ms), NaN where none was found,
    // and how long it sounds (ms).
    std::vector<double> offsetMs;
    std::vector<double> lengthMs;
};
BeatsHeard beatsAfterCounts(const std::vector<float>& recording,
                            const std::vector<std::vector<float>>& voices, double intervalMs,
                            int beats);

}  // namespace stepview::media::testing
