// Figures for the counts on the beat, from the parts that make them:
// - the frame on which the count shown changes, against its grid point, at 25 and 29.97
//   frames a second (the speed changes how long a frame shows, never which frame shows the
//   new count: the counts come from the frame's media time);
// - the tempo from 8 taps at a steady 180 BPM with ±10 ms of random jitter, against the bare
//   median of the intervals, and the same taps on a loaded machine, handled late;
// - the spacing of the four spoken counts in the count-in's rendered sound, found by matching
//   each voice in it, at several tempi and speeds.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "practice/beat_grid.h"
#include "practice/count_in.h"
#include "practice/count_voices.h"
#include "practice/tap_tempo.h"

using namespace stepview::practice;

namespace {

void countChanges() {
    std::printf(
        "count changes on the frames shown (first frame with the new count - grid point)\n");
    for (double frame : {40.0, 1001.0 / 30}) {
        double worst = 0;
        double sum = 0;
        int changes = 0;
        for (double bpm = 150; bpm <= 220; bpm += 3.7) {
            for (qint64 one : {0, 13, 517, 1999}) {
                const BeatGrid grid(bpm, one);
                int previous = -1;
                for (int n = 0; n * frame < 60000; ++n) {
                    const qint64 time = std::llround(n * frame);
                    const int count = grid.countOfFrame(time, frame);
                    if (previous >= 0 && count != previous) {
                        // The grid point this change belongs to: the nearest one.
                        const double error = double(time - grid.nearestPoint(time));
                        worst = std::max(worst, std::abs(error));
                        sum += std::abs(error);
                        ++changes;
                    }
                    previous = count;
                }
            }
        }
        std::printf("  %.2f frames/s: %d changes, mean |error| %.1f ms, worst %.1f ms (limit 30)\n",
                    1000 / frame, changes, sum / changes, worst);
    }
}

double medianOnly(const std::vector<qint64>& taps) {
    std::vector<double> intervals;
    for (size_t i = 1; i < taps.size(); ++i) intervals.push_back(double(taps[i] - taps[i - 1]));
    std::sort(intervals.begin(), intervals.end());
    const size_t h = intervals.size() / 2;
    const double m = intervals.size() % 2 ? intervals[h] : (intervals[h - 1] + intervals[h]) / 2;
    return 60000 / m;
}

void tapping() {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> jitter(-10, 10);
    const int runs = 100000;
    struct Figures {
        int within = 0;
        double sum = 0, worst = 0;
        void add(double bpm) {
            const double error = std::abs(bpm - 180);
            within += error <= 1;
            sum += error;
            worst = std::max(worst, error);
        }
    } estimate, median;
    for (int run = 0; run < runs; ++run) {
        std::vector<qint64> taps;
        for (int i = 0; i < 8; ++i)
            taps.push_back(std::llround(i * 60000.0 / 180 + jitter(random)));
        estimate.add(tempoOfTaps(taps));
        median.add(medianOnly(taps));
    }
    std::printf("8 taps at 180 BPM, uniform jitter of +-10 ms, %d runs\n", runs);
    for (const auto& [name, f] :
         {std::pair{"tempo of the taps", estimate}, {"bare median", median}})
        std::printf("  %-18s within 180 +- 1 BPM: %.1f %%, mean |error| %.2f BPM, worst %.2f BPM\n",
                    name, 100.0 * f.within / runs, f.sum / runs, f.worst);
}

// Taps on a loaded machine: two threads spin, a thread standing for the window system stamps
// each tap when it is made (at 180 BPM with +-10 ms of random jitter) and hands it on, and
// the main thread, busy for up to 300 ms at a time, handles the taps late, reading the
// playing lesson's position only then. The tempo from the stamps (as the view takes it)
// against the tempo from the positions read when the taps are handled.
void loadedTapping() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto msSince = [start](Clock::time_point t) {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
    };
    std::atomic<bool> loaded{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
        load.emplace_back([&loaded] {
            volatile unsigned spin = 0;
            while (loaded.load(std::memory_order_relaxed)) spin = spin + 1;
        });

    std::mt19937 random(29);
    std::uniform_real_distribution<double> jitter(-10, 10);
    std::uniform_int_distribution<int> busyMs(0, 300);
    std::printf(
        "8 taps at 180 BPM, +-10 ms jitter, two busy loops, the main thread busy up to "
        "300 ms between events\n");
    for (double speed : {1.0, 0.5}) {
        const int runs = speed == 1.0 ? 10 : 5;
        std::vector<double> stamped, handled;
        qint64 latest = 0;  // the latest a tap was handled, after its key went down
        for (int run = 0; run < runs; ++run) {
            std::mutex lock;
            std::vector<qint64> stamps;
            const auto tapsFrom = Clock::now() + std::chrono::milliseconds(100);
            std::vector<double> offsets;
            for (int i = 0; i < 8; ++i) offsets.push_back(jitter(random));
            // A key's stamp is the time it went down (the kernel's, for a real keyboard); the
            // window system hands it on when it gets to run.
            std::thread windowSystem([&] {
                for (int i = 0; i < 8; ++i) {
                    const auto down =
                        tapsFrom + std::chrono::microseconds(std::llround(
                                       (i * 60000.0 / 180 / speed + offsets[i]) * 1000));
                    std::this_thread::sleep_until(down);
                    const std::lock_guard<std::mutex> hold(lock);
                    stamps.push_back(msSince(down));
                }
            });
            const qint64 lessonFrom = msSince(tapsFrom) - 2000;  // the lesson's 2 s at the first
            TapTimeline timeline;
            TapTempo byStamp, byHandling;
            size_t done = 0;
            while (done < 8) {
                // Busy with other work, then the events that came meanwhile.
                const auto busyUntil = Clock::now() + std::chrono::milliseconds(busyMs(random));
                while (Clock::now() < busyUntil) {
                }
                std::vector<qint64> ready;
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    ready.assign(stamps.begin() + qsizetype(done), stamps.end());
                }
                for (qint64 stamp : ready) {
                    const qint64 now = msSince(Clock::now());
                    latest = std::max(latest, now - stamp);
                    const qint64 position = qint64(std::llround((now - lessonFrom) * speed));
                    byStamp.tap(timeline.lessonTime(stamp, position, speed), stamp);
                    byHandling.tap(position, now);
                    ++done;
                }
            }
            windowSystem.join();
            stamped.push_back(byStamp.bpm());
            handled.push_back(byHandling.bpm());
        }
        for (const auto& [name, figures] :
             {std::pair{"from the stamps", stamped}, {"as handled", handled}}) {
            double worst = 0;
            int within = 0;
            for (double bpm : figures) {
                worst = std::max(worst, std::abs(bpm - 180));
                within += std::abs(bpm - 180) <= 1;
            }
            std::printf(
                "  %.2fx %-16s %d of %d runs within 180 +- 1 BPM, worst %.2f BPM off "
                "(read %.1f to %.1f)\n",
                speed, name, within, runs, worst, *std::min_element(figures.begin(), figures.end()),
                *std::max_element(figures.begin(), figures.end()));
        }
        std::printf("  %.2fx taps handled up to %lld ms after their key went down\n", speed,
                    static_cast<long long>(latest));
    }
    loaded = false;
    for (std::thread& t : load) t.join();
}

qint16 sampleOf(const QByteArray& pcm, qint64 i) {
    return reinterpret_cast<const qint16*>(pcm.constData())[i];
}

// Where voice lies in sound near expected (samples), by the best match of its first 20 ms.
qint64 locate(const QByteArray& sound, const QByteArray& voice, qint64 expected, int rate) {
    const qint64 window = std::min<qint64>(voice.size() / 2, rate / 50);
    const qint64 search = rate / 20;  // +- 50 ms
    qint64 best = expected;
    double bestScore = -1;
    for (qint64 at = std::max<qint64>(0, expected - search); at <= expected + search; ++at) {
        if (at + window > sound.size() / 2) break;
        double dot = 0, energy = 0;
        for (qint64 s = 0; s < window; ++s) {
            dot += double(sampleOf(sound, at + s)) * sampleOf(voice, s);
            energy += double(sampleOf(sound, at + s)) * sampleOf(sound, at + s);
        }
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

void countInSpacing() {
    const auto voices = countVoices();
    const int rate = kCountVoiceRate;
    std::printf("count-in: spacing of the four counts in the rendered sound (limit +- 5 ms)\n");
    for (double bpm : {160.0, 180.0, 200.0}) {
        for (double speed : {0.5, 0.75, 1.0, 1.5, 2.0}) {
            const CountIn plan = planCountIn(BeatGrid(bpm, 0), speed, 0, -1);
            const QByteArray sound = renderCountIn(plan, voices, rate);
            double worst = 0;
            qint64 previous = 0;
            for (int i = 0; i < 4; ++i) {
                const qint64 at =
                    locate(sound, voices[i], std::llround(i * plan.intervalMs * rate / 1000), rate);
                if (i > 0)
                    worst = std::max(
                        worst, std::abs(double(at - previous) * 1000 / rate - plan.intervalMs));
                previous = at;
            }
            std::printf("  %3.0f BPM at %.2fx: %.1f ms apart, worst spacing error %.2f ms\n", bpm,
                        speed, plan.intervalMs, worst);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    countChanges();
    tapping();
    loadedTapping();
    countInSpacing();
    return 0;
}
