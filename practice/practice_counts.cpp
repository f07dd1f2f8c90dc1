#include "practice/practice_counts.h"

#include <QPainter>

#include "practice/counts_painting.h"

namespace stepview::practice {

namespace {

CountInSounds& soundsOr(CountInSounds* given, std::unique_ptr<CountInSounds>& own) {
    if (given) return *given;
    own = std::make_unique<CountInSounds>();
    return *own;
}

// "0:12.48"
QString timeText(qint64 ms) {
    return QStringLiteral("%1:%2")
        .arg(ms / 60000)
        .arg(double(ms % 60000) / 1000, 5, 'f', 2, QLatin1Char('0'));
}

}  // namespace

PracticeCounts::PracticeCounts(player::MediaEngine& engine, CountInSounds* sounds, QObject* parent)
    : QObject(parent),
      engine_(engine),
      sounds_(soundsOr(sounds, ownSounds_)),
      runner_(engine, sounds_) {
    wallClock_.start();
}

PracticeCounts::~PracticeCounts() {
    runner_.cancel();
}

void PracticeCounts::setSettings(const BeatSettings& settings) {
    runner_.cancel();
    counts_.setSettings(settings);
}

qint64 PracticeCounts::frameOnShow() const {
    const qint64 frame = engine_.frameTime();
    return frame >= 0 ? frame : engine_.position();
}

QString PracticeCounts::act(Key key) {
    const BeatSettings before = counts_.settings();
    QString line;
    switch (key) {
        case Key::Tap:
            if (engine_.state() != player::MediaEngine::State::Playing || runner_.running()) {
                line = QStringLiteral("Tap the tempo while the lesson plays");
            } else if (counts_.tap(engine_.position(), wallClock_.elapsed())) {
                line = counts_.tempoText();
            } else {
                line = QStringLiteral("Tap on");
            }
            break;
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
    if ((key == Key::Counts || key == Key::CountIn) && !counts_.grid().isSet())
        line += QStringLiteral(": tap the tempo (T) and mark the 1 (1)");
    if (!(counts_.settings() == before)) emit settingsChanged();
    return line;
}

int PracticeCounts::countOnShow() const {
    const qint64 frame = engine_.frameTime();
    if (frame < 0) return 0;
    return counts_.countToShow(frame, engine_.frameDuration());
}

void PracticeCounts::paint(QPainter& painter, const QRect& picture) const {
    if (!counts_.settings().counts) return;
    paintCounts(painter, picture, countOnShow(), counts_.tempoText());
}

bool PracticeCounts::countIn(qint64 fromMs, qint64 endMs, std::function<void()> play) {
    if (!counts_.countsIn()) return false;
    return runner_.start(counts_.grid(), fromMs, endMs, std::move(play));
}

}  // namespace stepview::practice
