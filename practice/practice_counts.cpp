/*
 * Ties the beat counts to the media engine: keys and typed tempos change the BeatCounts settings,
 * the frame on show picks the count painted, and a CountInRunner counts plays in with sounds that
 * are given or owned here. Each change of the remembered settings emits settingsChanged(), found
 * by comparing with a copy taken before. A tap is placed in lesson time from its event stamp
 * through TapTimeline or, without one, from the engine's position now and a wall clock started at
 * construction.
 */
#include "practice/practice_counts.h"

#include <QPainter>

#include <cmath>

#include "practice/counts_painting.h"

namespace stepview::practice {

namespace {

// Creates and owns the sounds only when none are given; own must outlive the reference returned.
CountInSounds& soundsOr(CountInSounds* given, std::unique_ptr<CountInSounds>& own) {
    if (given) return *given;
    own = std::make_unique<CountInSounds>();
    return *own;
}

// "0:12.48", rounded to the hundredth.
QString timeText(qint64 ms) {
    // Adding 5 rounds to the nearest hundredth: 12485 ms gives 1249 hundredths, so 0 minutes, 12
    // seconds and 49.
    const qint64 hundredths = (ms + 5) / 10;
    return QStringLiteral("%1:%2.%3")
        .arg(hundredths / 6000)
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Members are built in declaration order, so ownSounds_ exists before soundsOr fills it and the
// runner gets sounds_ already bound.
PracticeCounts::PracticeCounts(player::MediaEngine& engine, CountInSounds* sounds, QObject* parent)
    : QObject(parent),
      engine_(engine),
      sounds_(soundsOr(sounds, ownSounds_)),
      runner_(engine, sounds_) {
    wallClock_.start();
}

PracticeCounts::~PracticeCounts() {
    // A count-in under way ends before the runner and the sounds it uses are destroyed.
    runner_.cancel();
}

void PracticeCounts::setSettings(const BeatSettings& settings) {
    runner_.cancel();
    counts_.setSettings(settings);
    // Taps made before these settings are not joined with later ones.
    tapTimeline_.restart();
}

qint64 PracticeCounts::frameOnShow() const {
    const qint64 frame = engine_.frameTime();
    // Before any frame has been shown, the engine's position is used.
    return frame >= 0 ? frame : engine_.position();
}

QString PracticeCounts::tap(qint64 stampMs) {
    // Taps count only while playing and not counting in; otherwise the tap run restarts, so a
    // stale tap never joins the next.
    if (engine_.state() != player::MediaEngine::State::Playing || runner_.running()) {
        tapTimeline_.restart();
        return QStringLiteral("Tap the tempo while the lesson plays");
    }
    const double before = counts_.settings().bpm;
    bool tempo = false;
    // With a stamp, TapTimeline maps it to lesson time from the position and rate; without one the
    // tap is taken at the position now and the wall clock, and the timeline restarts.
    if (stampMs > 0) {
        const qint64 media = tapTimeline_.lessonTime(stampMs, engine_.position(), engine_.rate());
        tempo = counts_.tap(media, stampMs);
    } else {
        tapTimeline_.restart();
        tempo = counts_.tap(engine_.position(), wallClock_.elapsed());
    }
    // A tap that gives no tempo yet only confirms it was taken.
    if (!tempo) return QStringLiteral("Tap on");
    if (counts_.settings().bpm != before) emit settingsChanged();
    return counts_.tempoText();
}

QString PracticeCounts::setTempo(double bpm) {
    const double before = counts_.settings().bpm;
    // A refused tempo changes nothing; the line names the range.
    if (!counts_.setBpm(bpm))
        return QStringLiteral("A tempo is %1 to %2 BPM")
            .arg(TapTempo::kMinBpm)
            .arg(TapTempo::kMaxBpm);
    if (counts_.settings().bpm != before) emit settingsChanged();
    return counts_.tempoText();
}

QString PracticeCounts::act(Key key) {
    const BeatSettings before = counts_.settings();
    QString line;
    switch (key) {
        case Key::Tap:
            return tap(0);
        case Key::TempoUp:
        case Key::TempoDown: {
            if (before.bpm <= 0) {
                line = QStringLiteral("Tap the tempo (T) or type it first");
                break;
            }
            // Rounded first: a tapped 121.6 goes to 123 up or 121 down.
            const double nudged = std::round(before.bpm) + (key == Key::TempoUp ? 1 : -1);
            // At the end of the range the tempo stays and its own text shows.
            line = counts_.setBpm(nudged) ? counts_.tempoText() : bpmText(before.bpm);
            break;
        }
        case Key::MarkOne:
            counts_.markOne(frameOnShow());
            line = QStringLiteral("1 at %1").arg(timeText(counts_.settings().one));
            break;
        case Key::OneBack:
        case Key::OneForward:
            if (counts_.moveOne(key == Key::OneBack ? -1 : 1, engine_.frameDuration())) {
                line = QStringLiteral("1 at %1").arg(timeText(counts_.settings().one));
            } else {
                line = QStringLiteral("Mark the 1 first");
            }
            break;
        case Key::Counts:
            counts_.setCountsShown(!before.counts);
            line = counts_.settings().counts ? QStringLiteral("Counts on")
                                             : QStringLiteral("Counts off");
            break;
        case Key::CountIn:
            counts_.setCountIn(!before.countIn);
            if (!counts_.settings().countIn) runner_.cancel();
            line = counts_.settings().countIn ? QStringLiteral("Count-in on")
                                              : QStringLiteral("Count-in off");
            break;
    }
    // These switches show nothing until the grid has a tempo and a one, so the line says what is
    // missing.
    if ((key == Key::Counts || key == Key::CountIn) && !counts_.grid().isSet())
        line += QStringLiteral(": tap the tempo (T) and mark the 1 (1)");
    // One check after the switch covers every key; a tap returned early and emitted on its own.
    if (!(counts_.settings() == before)) emit settingsChanged();
    return line;
}

int PracticeCounts::countOnShow() const {
    const qint64 frame = engine_.frameTime();
    // No frame shown yet: no count.
    if (frame < 0) return 0;
    return counts_.countToShow(frame, engine_.frameDuration());
}

void PracticeCounts::paint(QPainter& painter, const QRect& picture) const {
    if (!counts_.settings().counts) return;
    paintCounts(painter, picture, countOnShow(), counts_.tempoText());
}

bool PracticeCounts::countIn(qint64 fromMs, qint64 endMs, std::function<void()> play) {
    // False leaves the caller to play at once.
    if (!counts_.countsIn()) return false;
    return runner_.start(counts_.grid(), fromMs, endMs, std::move(play));
}

}  // namespace stepview::practice
