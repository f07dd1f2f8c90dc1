// The beats after a count-in as a real sound server plays them: the engine's sound goes to a
// PulseAudio server of this process's own (a null sink), whose monitor is recorded. The lesson
// sounds a 30-ms 3 kHz burst on every beat at 125 BPM, the one at 0.40 s; it is counted in
// from its start, so that it starts on the one with a burst as its very first sound. Printed
// for each speed and round: the one (heard or not, its onset against the grid point one
// interval after "eight", its length against the 30 ms the speed stretches it to) and each
// later beat against its grid point. The limits: the one heard whole, its onset within one
// frame (40 ms), every later beat within 5 ms. For comparison, the same lesson played without
// a count-in: the spacing of its beats.
//
//   bench_count_in_sound_server [ROUNDS]      (needs pulseaudio, parec and ffmpeg)
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "media/gst_media_engine.h"
#include "media/testing/sound_analysis.h"
#include "player/headless_media.h"
#include "practice/count_in_runner.h"
#include "practice/count_in_sound.h"
#include "practice/count_voices.h"
#include "tests/media/numbered_video.h"
#include "tests/media/sound_server.h"

using namespace stepview;
using media::testing::SoundServer;

namespace {

constexpr double kBpm = 125;
constexpr qint64 kOneMs = 400;
constexpr double kBurstMs = 30;
constexpr int kBeats = 8;

bool runUntil(const std::function<bool()>& done, int boundMs = 20000) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

std::vector<std::vector<float>> voiceOpenings() {
    std::vector<std::vector<float>> openings;
    for (const QByteArray& voice : practice::countVoices()) {
        std::vector<float> samples =
            media::testing::resampled(voice, practice::kCountVoiceRate, SoundServer::kRate);
        samples.resize(std::min<size_t>(samples.size(), SoundServer::kRate / 50));
        openings.push_back(std::move(samples));
    }
    return openings;
}

bool pausedAtStart(media::GstMediaEngine& engine) {
    if (engine.state() == player::MediaEngine::State::Playing) engine.pause();
    engine.seek(0);
    if (!runUntil([&] { return engine.frameTime() >= 0 && engine.frameTime() < 40; })) return false;
    runFor(300);
    return true;
}

// With STEPVIEW_BENCH_KEEP naming a folder, a recording is written there as raw mono 32-bit
// float samples at SoundServer::kRate.
void keep(const std::vector<float>& recording, const QString& name) {
    const QString folder = qEnvironmentVariable("STEPVIEW_BENCH_KEEP");
    if (folder.isEmpty()) return;
    QFile file(folder + QStringLiteral("/") + name + QStringLiteral(".f32"));
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(recording.data()),
                   qint64(recording.size() * sizeof(float)));
}

// The onsets of the bursts in a recording of a plain play, in ms.
std::vector<double> burstOnsets(const std::vector<float>& recording) {
    std::vector<double> onsets;
    qint64 from = 0;
    while (true) {
        const qint64 at = media::testing::firstSoundAt(recording, SoundServer::kRate, from, 0.05f);
        if (at < 0) break;
        onsets.push_back(at * 1000.0 / SoundServer::kRate);
        from = at + SoundServer::kRate / 10;  // past the burst
    }
    return onsets;
}

}  // namespace

int main(int argc, char** argv) {
    // The sound goes to the server: its sink, not the one that discards the sound.
    qputenv("GST_PLUGIN_FEATURE_RANK", "pulsesink:MAX");
    player::testing::prepareHeadlessMedia();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    SoundServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir folder;
    const QString lesson = folder.filePath(QStringLiteral("beats.mkv"));
    media::testing::NumberedVideo video = media::testing::NumberedVideo::lasting(12);
    const double beatS = 60 / kBpm;
    video.soundSource =
        QStringLiteral("aevalsrc='if(lt(mod(t-%1+%2,%3),%4),0.5*sin(2*PI*3000*t),0)':s=48000:d=12")
            .arg(kOneMs / 1000.0)
            .arg(beatS * 20)
            .arg(beatS)
            .arg(kBurstMs / 1000);
    // Stored as it is, so that each burst lies on its grid point in the file itself.
    video.soundCodec = QStringLiteral("pcm_s16le");
    if (!folder.isValid() || !media::testing::makeNumberedVideo(lesson, video)) {
        std::fprintf(stderr, "cannot make the lesson with ffmpeg\n");
        return 1;
    }
    media::GstMediaEngine engine{QString()};
    engine.setSource(QUrl::fromLocalFile(lesson));
    practice::CountInSounds sounds;
    practice::CountInRunner runner(engine, sounds);
    const practice::BeatGrid grid(kBpm, kOneMs);
    const auto voices = voiceOpenings();
    if (!pausedAtStart(engine)) {
        std::fprintf(stderr, "the lesson does not play\n");
        return 1;
    }
    std::printf(
        "beats after a count-in through a PulseAudio null sink, %d rounds a speed\n"
        "  (limits: the one heard whole, onset within +-40 ms of its grid point; later beats "
        "within +-5 ms)\n",
        rounds);
    for (double speed : {0.5, 0.75, 1.0}) {
        engine.setRate(speed);
        const double interval = 60000 / (kBpm * speed);
        int wholeOnes = 0, onesOnTime = 0, laterOnTime = 0, later = 0;
        double worstLater = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!pausedAtStart(engine) || !server.startRecording(&error)) {
                std::printf("  %.2fx round %d: failed %s\n", speed, round, qPrintable(error));
                continue;
            }
            runFor(400);
            runner.start(grid, 0, -1, [&] { engine.play(); });
            runFor(int(5 * interval + kBeats * interval + 400));
            engine.pause();
            runFor(200);
            const std::vector<float> recording = server.stopRecording();
            keep(recording, QStringLiteral("%1x-%2").arg(speed).arg(round));
            const auto heard =
                media::testing::beatsAfterCounts(recording, voices, interval, kBeats);
            if (!heard.countsFound) {
                std::printf("  %.2fx round %d: the counts are not found in %zu samples\n", speed,
                            round, recording.size());
                continue;
            }
            const double oneLength = heard.lengthMs[0];
            const bool whole =
                !std::isnan(heard.offsetMs[0]) && oneLength >= 0.8 * kBurstMs / speed;
            wholeOnes += whole;
            onesOnTime += whole && std::abs(heard.offsetMs[0]) <= 40;
            std::printf("  %.2fx round %d: the one %s %+.1f ms, %.0f ms long (%.0f whole); then",
                        speed, round, whole ? "heard" : "CUT or MISSING", heard.offsetMs[0],
                        oneLength, kBurstMs / speed);
            for (size_t k = 1; k < heard.offsetMs.size(); ++k) {
                const double offset = heard.offsetMs[k];
                std::printf(" %+.1f", offset);
                ++later;
                if (!std::isnan(offset) && std::abs(offset) <= 5) ++laterOnTime;
                if (std::isnan(offset) || std::abs(offset) > std::abs(worstLater))
                    worstLater = std::isnan(offset) ? 9999 : offset;
            }
            std::printf(" ms\n");
        }
        std::printf(
            "  %.2fx: the one whole %d of %d, on time %d; later beats within 5 ms %d of %d, "
            "worst %+.1f ms\n",
            speed, wholeOnes, rounds, onesOnTime, laterOnTime, later, worstLater);

        // Without a count-in: the spacing of the beats against the interval.
        if (pausedAtStart(engine) && server.startRecording(&error)) {
            runFor(300);
            engine.play();
            runFor(int(kBeats * interval + 800));
            engine.pause();
            runFor(200);
            const std::vector<double> onsets = burstOnsets(server.stopRecording());
            double worst = 0;
            for (size_t i = 2; i < onsets.size(); ++i) {
                const double error = onsets[i] - onsets[i - 1] - interval;
                if (std::abs(error) > std::abs(worst)) worst = error;
            }
            std::printf("  %.2fx without a count-in: %zu beats, spacing worst %+.1f ms\n", speed,
                        onsets.size(), worst);
        }
    }
    return 0;
}
