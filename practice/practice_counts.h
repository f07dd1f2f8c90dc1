#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

#include "player/media_engine.h"
#include "practice/beat_counts.h"
#include "practice/count_in_runner.h"
#include "practice/count_in_sound.h"

class QPainter;

// The counts in the practice view: the keys that tap the tempo, mark and move the one and
// switch the counts and the count-in; the counts painted over the picture from the frame on
// show; plays and repeats of the loop counted in; loop marks snapped to the counts.
namespace stepview::practice {

class PracticeCounts final : public QObject {
    Q_OBJECT

public:
    enum class Key { Tap, TempoUp, TempoDown, MarkOne, OneBack, OneForward, Counts, CountIn };

    // sounds: null for the spoken counts the program carries.
    explicit PracticeCounts(player::MediaEngine& engine, CountInSounds* sounds = nullptr,
                            QObject* parent = nullptr);
    ~PracticeCounts() override;

    // The lesson's counts as remembered; a count-in under way ends.
    void setSettings(const BeatSettings& settings);
    const BeatSettings& settings() const { return counts_.settings(); }

    // Carries out a key; returns a line for the view to show for a moment (empty: none). A
    // tap is taken when it is handled; tap() takes it when it was made.
    QString act(Key key);
    // A tap of the tempo made at stampMs of the window system's clock (a key or click event's
    // timestamp), placed in the lesson's time however late it is handled; 0: no stamp, the
    // tap is taken now. Returns the line to show, as act() does.
    QString tap(qint64 stampMs);
    // The tempo typed: a whole number of beats a minute, 20 to 400. Returns the line to show.
    QString setTempo(double bpm);
    // Paints the count of the frame on show and the tempo over the picture (an overlay of
    // the view, drawn unmirrored).
    void paint(QPainter& painter, const QRect& picture) const;
    // The count of the frame on show; 0 for none.
    int countOnShow() const;

    // With the count-in on (and a tempo and a one): counts in a play from fromMs (endMs: the
    // loop's end, -1 for the lesson's), and calls play when the lesson is to start; true.
    // False, with nothing done, when the play is not to be counted in: the caller plays.
    bool countIn(qint64 fromMs, qint64 endMs, std::function<void()> play);
    // Ends a count-in under way (a pause, a seek, a step, another lesson).
    void cancelCountIn() { runner_.cancel(); }
    bool countingIn() const { return runner_.running(); }
    // The count-in under way, or the last one.
    const CountIn& countInPlan() const { return runner_.plan(); }

    // Where a loop mark at ms lands: on the nearest count with a tempo and a one.
    qint64 snapped(qint64 ms) const { return counts_.snapped(ms); }

signals:
    // The remembered settings changed.
    void settingsChanged();

private:
    qint64 frameOnShow() const;

    player::MediaEngine& engine_;
    std::unique_ptr<CountInSounds> ownSounds_;
    CountInSounds& sounds_;
    CountInRunner runner_;
    BeatCounts counts_;
    QElapsedTimer wallClock_;  // for taps that come without a stamp
    TapTimeline tapTimeline_;
};

}  // namespace stepview::practice
