/*
 * Adds up wall-clock time between frames that move on during a play.
 */
#include "practice/played_time.h"

#include <algorithm>

namespace stepview::practice {

void PlayedTime::frameShown(qint64 frameMs, qint64 wallMs, bool playing) {
    if (!playing) {
        stopped();
        return;
    }
    // The wall time stays at the last frame that moved, so a stall counts once, clamped, when
    // frames differ again.
    if (lastWallMs_ >= 0 && frameMs == lastFrameMs_) return;  // the picture stands still
    // A clock going back adds 0; a 3 s stall adds 500.
    if (lastWallMs_ >= 0) totalMs_ += std::clamp<qint64>(wallMs - lastWallMs_, 0, kLongestStepMs);
    lastFrameMs_ = frameMs;
    lastWallMs_ = wallMs;
}

}  // namespace stepview::practice
