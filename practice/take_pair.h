#pragma once

#include <QString>
#include <QUrl>

#include "player/media_engine.h"
#include "practice/side_clock.h"

// The lesson and the dancer's take played side by side: the take's engine follows the
// lesson's through the side clock, so that whatever plays, pauses, seeks, steps or changes
// the speed of the lesson (a key, the bar, the loop, the count-in) does so to the take too,
// and the two show the same moment of the count. One of them sounds, never both. What each
// side shows (its mirror, its zoom, the layout) is kept here too, for the view to draw. No
// window: the view passes on what the lesson's engine reports.
namespace stepview::practice {

class TakePair {
public:
    enum class Side { Lesson, Take };
    enum class Layout {
        SideBySide,  // the two beside each other
        Stacked,     // the take below the lesson
        Over,        // the take half-transparent over the lesson
    };
    struct Look {
        bool mirror = false;
        double zoom = 1.0;
    };

    TakePair(player::MediaEngine& lesson, player::MediaEngine& take);

    // Opens the take beside the lesson, at the frame of the count the lesson shows, paused,
    // with its sound off unless the take's sound was chosen.
    void open(const QUrl& take, const SideTiming& lesson, const SideTiming& takeTiming);
    void close();
    bool isOpen() const { return open_; }

    // A new one or tempo on either side: the take moves to the lesson's count.
    void setTiming(const SideTiming& lesson, const SideTiming& take);
    const SideClock& clock() const { return clock_; }

    // --- The take follows the lesson ---
    // The lesson's engine changed state: the take plays or pauses with it, at the rate that
    // keeps the counts together; a pause leaves it on the lesson's count.
    void lessonChanged();
    // The lesson shows the frame at ms. Paused (a seek, a step), the take moves to its frame
    // nearest the same count. Playing, the take is set right where it has drifted more than
    // a frame of its own from the count, waits at its start while the lesson is before it
    // and stops at its end; a seek while playing is such a drift.
    void lessonFrameShown(qint64 ms);

    // "take at 1.04× to stay on the count" while the take plays at a rate of its own, else
    // empty.
    QString rateNote() const;

    // --- Sound: the lesson's, or the take's; the other muted ---
    bool takeSounds() const { return takeSounds_; }
    void setTakeSounds(bool take);
    void switchSound() { setTakeSounds(!takeSounds_); }

    // --- Focus, looks and layout ---
    Side focus() const { return focus_; }
    void switchFocus() { focus_ = focus_ == Side::Lesson ? Side::Take : Side::Lesson; }
    Look& look(Side side) { return side == Side::Lesson ? lessonLook_ : takeLook_; }
    const Look& look(Side side) const { return side == Side::Lesson ? lessonLook_ : takeLook_; }
    Layout layout() const { return layout_; }
    void setLayout(Layout layout) { layout_ = layout; }
    // V: one above the other, and back beside each other; H: the take over the lesson, and
    // back.
    void switchStacked();
    void switchOver();

private:
    // The take to the frame of the count the lesson shows at lessonMs.
    void align(qint64 lessonMs);
    qint64 seekTarget(qint64 lessonMs) const;
    // The start of the lesson's frame that shows at ms.
    qint64 lessonFrameStart(qint64 ms) const;
    qint64 takeDuration() const;
    void applySound();
    void applyRate();
    bool lessonPlays() const;

    player::MediaEngine& lesson_;
    player::MediaEngine& take_;
    SideClock clock_;
    bool open_ = false;
    double rateSet_ = 0;
    bool takeSounds_ = false;
    Side focus_ = Side::Lesson;
    Look lessonLook_;
    Look takeLook_;
    Layout layout_ = Layout::SideBySide;
};

}  // namespace stepview::practice
