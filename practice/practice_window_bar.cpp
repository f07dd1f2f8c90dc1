/*
 * Gathers the view's whole state into one ControlBar::State and hands it to the control bar, with
 * the video's zoom factor sent apart; the bar only shows what it is given.
 */
#include "practice/control_bar.h"
#include "practice/practice_window.h"
#include "practice/video_view.h"

// What the control bar shows of the view.
namespace stepview::practice {

void PracticeWindow::refresh() {
    ControlBar::State s;
    s.playing = playingOrAboutTo();
    s.position = lastShown_;
    // Without a media layer the duration is sent as -1.
    s.duration = engine_ ? engine_->duration() : -1;
    s.speed = loop_.speed();
    s.mirror = mirror_;
    s.a = loop_.a();
    s.b = loop_.b();
    s.loopOn = loop_.loopOn();
    s.gapSeconds = loop_.gapSeconds();
    s.trainer = loop_.trainerOn();
    s.playedMs = playedMsNow();
    s.loops = loop_.repeatsCompleted();
    // Counts exist only with a media layer; otherwise the beat fields keep State's defaults.
    if (counts_) {
        const BeatSettings& beats = counts_->settings();
        s.bpm = beats.bpm;
        s.one = beats.one;
        s.counts = beats.counts;
        s.countIn = beats.countIn;
    }
    s.fullScreen = isFullScreen();
    bar_->showState(s);
    bar_->showZoom(video_->zoom().factor());
}

}  // namespace stepview::practice
