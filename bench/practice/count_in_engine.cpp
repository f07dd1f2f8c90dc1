// Figures of the counts through the real media engine, its sound kept by a sound capture
// instead of a sound card, its frames delivered as the practice view gets them:
// - the count-in, run by the practice view's counts (PracticeCounts) on the engine: the
//   spacing of the four spoken counts in the rendered sound against 60 / (BPM x speed), and
//   where the lesson starts (its first frame, its first sound) against the next grid point,
//   one interval after "eight";
// - the count on show, taken from PracticeCounts on each frame the engine delivers: where it
//   changes against its grid point, in the lesson's time and in wall time.
// Every case is run kRounds times, interleaved; figures are medians and the worst case.
//
// Run under a virtual display, with ffmpeg to make the lesson:
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_count_in_engine
#include <time.h>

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
#include <functional>
#include <vector>

#include "media/gst_media_engine.h"
#include "media/sound_capture.h"
#include "media/testing/sound_analysis.h"
#include "player/headless_media.h"
#include "practice/count_voices.h"
#include "practice/practice_counts.h"
#include "tests/media/numbered_video.h"

using namespace stepview;
using media::SoundCapture;
using Source = SoundCapture::Source;

namespace {

constexpr int kRounds = 5;
constexpr int kRate = SoundCapture::kRate;
constexpr qint64 kMsNs = 1000000;
constexpr double kFrameMs = 40;  // the lesson's 25 frames a second

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool runUntil(const std::function<bool()>& done, int boundMs = 30000) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t h = values.size() / 2;
    return values.size() % 2 ? values[h] : (values[h - 1] + values[h]) / 2;
}

double worst(const std::vector<double>& values) {
    double w = 0;
    for (double v : values)
        if (std::abs(v) > std::abs(w)) w = v;
    return w;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The engine, its sound capture, the practice view's counts on it, and each frame delivered.
struct Rig {
    struct Frame {
        qint64 wallNs;   // when it reached the engine's thread
        qint64 mediaMs;  // its time in the lesson
        int count;       // the count the practice view shows over it
    };

    Rig() : sound(SoundCapture::make()), engine(QString(), sound), counts(engine) {
        player::MediaEngine::Callbacks callbacks;
        callbacks.frame = [this](const QImage&) {
            frames.push_back({monotonicNs(), engine.frameTime(), counts.countOnShow()});
        };
        engine.setCallbacks(std::move(callbacks));
    }

    bool pausedAt(qint64 ms) {
        if (engine.state() == player::MediaEngine::State::Playing) engine.pause();
        engine.seek(ms);
        if (!runUntil([&] { return std::abs(engine.frameTime() - ms) < kFrameMs; })) return false;
        runUntil([] { return false; }, 150);  // settled
        return true;
    }

    std::shared_ptr<SoundCapture> sound;
    media::GstMediaEngine engine;
    practice::PracticeCounts counts;
    std::vector<Frame> frames;
};

// The four voices' openings (20 ms) at the capture's rate: what is looked for in the sound.
std::vector<std::vector<float>> voiceOpenings() {
    std::vector<std::vector<float>> openings;
    for (const QByteArray& voice : practice::countVoices()) {
        std::vector<float> samples =
            media::testing::resampled(voice, practice::kCountVoiceRate, kRate);
        samples.resize(std::min<size_t>(samples.size(), kRate / 50));
        openings.push_back(std::move(samples));
    }
    return openings;
}

struct CountInFigures {
    std::vector<double> spacingErrorMs;  // each of the three spacings, every round
    std::vector<double> videoStartMs;    // where the video started against the next one
    std::vector<double> soundStartMs;    // where the lesson's sound started against it
    std::vector<double> firstFrameMs;    // the first frame after the one, against its due time
    std::vector<double> cueDelayMs;      // the counts' first sound after the count-in was asked
    int failed = 0;
};

void countInRound(Rig& rig, double bpm, double speed, CountInFigures& figures) {
    const qint64 fromMs = 2000;
    rig.engine.setRate(speed);
    if (!rig.pausedAt(fromMs)) {
        ++figures.failed;
        return;
    }
    rig.sound->clear();
    rig.frames.clear();
    const double interval = 60000.0 / (bpm * speed);
    qint64 playCalledNs = -1;
    const qint64 askedNs = monotonicNs();
    const bool started = rig.counts.countIn(fromMs, -1, [&] {
        playCalledNs = monotonicNs();
        rig.engine.play();
    });
    const practice::BeatGrid grid(bpm, 0);
    const qint64 startMs = grid.nextOne(fromMs);
    if (!started || !runUntil([&] {
            return !rig.frames.empty() && rig.frames.back().mediaMs > startMs + 600;
        })) {
        ++figures.failed;
        return;
    }
    rig.engine.pause();

    // The four counts in the rendered sound of the cue.
    const qint64 cueNs = rig.sound->firstNs(Source::Cue);
    figures.cueDelayMs.push_back(double(cueNs - askedNs) / kMsNs);
    const std::vector<float> cue =
        rig.sound->mix(cueNs, cueNs + qint64((4.5 * interval) * kMsNs), Source::Cue);
    static const auto openings = voiceOpenings();
    const qint64 onset = media::testing::firstSoundAt(cue, kRate, 0, 0.02f);
    std::vector<qint64> at;
    for (int i = 0; i < 4; ++i) {
        const qint64 expected = onset + qint64(std::llround(i * interval * kRate / 1000));
        at.push_back(media::testing::bestMatch(cue, openings[size_t(i)], expected - kRate / 40,
                                               expected + kRate / 40));
    }
    for (int i = 1; i < 4; ++i)
        figures.spacingErrorMs.push_back(double(at[size_t(i)] - at[size_t(i - 1)]) * 1000 / kRate -
                                         interval);
    // The next grid point: one interval after "eight".
    const double oneNs = double(cueNs) + double(at[3]) * 1e9 / kRate + interval * kMsNs;

    // The video: the first frame past the one, and where its time puts the start of the play.
    for (const Rig::Frame& frame : rig.frames) {
        if (frame.mediaMs <= startMs || playCalledNs < 0 || frame.wallNs < playCalledNs) continue;
        const double dueNs = oneNs + double(frame.mediaMs - startMs) / speed * kMsNs;
        figures.firstFrameMs.push_back((double(frame.wallNs) - dueNs) / kMsNs);
        break;
    }
    // The whole run of frames: the start that fits them best (median).
    std::vector<double> starts;
    for (const Rig::Frame& frame : rig.frames)
        if (frame.mediaMs > startMs && frame.wallNs >= playCalledNs)
            starts.push_back(double(frame.wallNs) -
                             double(frame.mediaMs - startMs) / speed * kMsNs);
    if (!starts.empty()) figures.videoStartMs.push_back((median(starts) - oneNs) / kMsNs);
    const qint64 lessonNs = rig.sound->firstNs(Source::Lesson);
    if (lessonNs >= 0) figures.soundStartMs.push_back((double(lessonNs) - oneNs) / kMsNs);
}

void countIn(Rig& rig) {
    std::printf("count-in through the engine, %d rounds each, load average %s\n", kRounds,
                qPrintable(loadAverage()));
    struct Case {
        double bpm, speed;
        CountInFigures figures;
    };
    std::vector<Case> cases;
    for (double bpm : {180.0, 160.0})
        for (double speed : {0.5, 0.75, 1.0}) cases.push_back({bpm, speed, {}});
    for (int round = 0; round < kRounds; ++round)
        for (Case& c : cases) {
            rig.counts.setSettings({c.bpm, 0, true, true});
            countInRound(rig, c.bpm, c.speed, c.figures);
        }
    std::printf(
        "  (spacing: of the counts in the rendered sound, limit +-5 ms; start: the lesson's "
        "start against\n   the next grid point, from its frames and its sound, limit +-1 frame "
        "= %.0f ms of the lesson)\n",
        kFrameMs);
    for (const Case& c : cases) {
        const auto& f = c.figures;
        std::printf(
            "  %3.0f BPM at %.2fx (%.1f ms apart): spacing error median %+.2f ms, worst %+.2f ms;"
            " video start median %+.1f ms, worst %+.1f ms; first frame median %+.1f ms; sound "
            "start median %+.1f ms, worst %+.1f ms; counts sound %.1f ms after the call (worst "
            "%.1f ms)%s\n",
            c.bpm, c.speed, 60000 / (c.bpm * c.speed), median(f.spacingErrorMs),
            worst(f.spacingErrorMs), median(f.videoStartMs), worst(f.videoStartMs),
            median(f.firstFrameMs), median(f.soundStartMs), worst(f.soundStartMs),
            median(f.cueDelayMs), worst(f.cueDelayMs),
            f.failed ? qPrintable(QStringLiteral(" (%1 rounds failed)").arg(f.failed)) : "");
    }
    std::printf("  load average after: %s\n", qPrintable(loadAverage()));
}

struct ChangeFigures {
    std::vector<double> mediaErrorMs;  // frame of the change against its grid point
    std::vector<double> wallErrorMs;   // when that frame came against when the point was due
    int changes = 0, skipped = 0, failed = 0;
    int within = 0;            // changes within +-30 ms of the lesson's time
    int frames = 0, gaps = 0;  // frames delivered, and frames missing between them
};

void changesRound(Rig& rig, double bpm, double speed, ChangeFigures& figures) {
    rig.counts.setSettings({bpm, 130, true, false});
    const practice::BeatGrid grid(bpm, 130);
    rig.engine.setRate(speed);
    if (!rig.pausedAt(500)) {
        ++figures.failed;
        return;
    }
    rig.frames.clear();
    rig.engine.play();
    if (!runUntil([&] { return !rig.frames.empty() && rig.frames.back().mediaMs > 5500; })) {
        ++figures.failed;
        return;
    }
    rig.engine.pause();
    // Wall time of a media time on this play: the offset that fits the frames best.
    std::vector<double> offsets;
    for (const Rig::Frame& frame : rig.frames)
        if (frame.mediaMs > 520)
            offsets.push_back(double(frame.wallNs) - double(frame.mediaMs) / speed * kMsNs);
    const double offset = median(offsets);
    for (size_t i = 1; i < rig.frames.size(); ++i) {
        const Rig::Frame& before = rig.frames[i - 1];
        const Rig::Frame& frame = rig.frames[i];
        if (before.mediaMs <= 520) continue;
        ++figures.frames;
        figures.gaps += int(std::lround(double(frame.mediaMs - before.mediaMs) / kFrameMs)) - 1;
        if (frame.count == before.count) continue;
        ++figures.changes;
        if (frame.count != before.count % 8 + 1) ++figures.skipped;
        // The grid point of the change: where the beat of the new count begins.
        const qint64 point = grid.pointMs(grid.beatIndex(frame.mediaMs + qint64(kFrameMs / 2)));
        figures.mediaErrorMs.push_back(double(frame.mediaMs - point));
        figures.within += std::abs(frame.mediaMs - point) <= 30;
        figures.wallErrorMs.push_back(
            (double(frame.wallNs) - (offset + double(point) / speed * kMsNs)) / kMsNs);
    }
}

void countChanges(Rig& rig) {
    std::printf(
        "count on show, on the frames the engine delivers, %d rounds each, load average %s\n",
        kRounds, qPrintable(loadAverage()));
    struct Case {
        double bpm, speed;
        ChangeFigures figures;
    };
    std::vector<Case> cases;
    for (double speed : {0.5, 0.75, 1.0}) cases.push_back({180, speed, {}});
    for (int round = 0; round < kRounds; ++round)
        for (Case& c : cases) changesRound(rig, c.bpm, c.speed, c.figures);
    std::printf(
        "  (first frame with the new count against its grid point: in the lesson's time, limit "
        "+-30 ms; in wall time, as seen)\n");
    for (const Case& c : cases) {
        const auto& f = c.figures;
        std::printf(
            "  %3.0f BPM at %.2fx: %d frames delivered, %d missing; %d changes, %d within the "
            "limit, %d counts skipped; lesson time median %+.1f ms, worst %+.1f ms; wall time "
            "median %+.1f ms, worst %+.1f ms%s\n",
            c.bpm, c.speed, f.frames, f.gaps, f.changes, f.within, f.skipped,
            median(f.mediaErrorMs), worst(f.mediaErrorMs), median(f.wallErrorMs),
            worst(f.wallErrorMs),
            f.failed ? qPrintable(QStringLiteral(" (%1 rounds failed)").arg(f.failed)) : "");
    }
    std::printf("  load average after: %s\n", qPrintable(loadAverage()));
}

}  // namespace

int main(int argc, char** argv) {
    player::testing::prepareHeadlessMedia();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString lesson = folder.filePath(QStringLiteral("lesson.mkv"));
    if (!folder.isValid() ||
        !media::testing::makeNumberedVideo(lesson, media::testing::NumberedVideo::lasting(12))) {
        std::fprintf(stderr, "cannot make the lesson %s with ffmpeg\n", qPrintable(lesson));
        return 1;
    }
    Rig rig;
    if (!rig.engine.started()) {
        std::fprintf(stderr, "the media engine cannot be started\n");
        return 1;
    }
    rig.engine.setSource(QUrl::fromLocalFile(lesson));
    if (!rig.pausedAt(0)) {
        std::fprintf(stderr, "the lesson %s does not play\n", qPrintable(lesson));
        return 1;
    }
    countIn(rig);
    countChanges(rig);
    return 0;
}
