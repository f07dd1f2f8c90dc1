// Playback: the continuation of playback after a selection.
#include "viewer/viewer_screen.h"

namespace stepview {

void ViewerScreen::continuePlayback() {
    // Plays nothing yet: the playback buttons decide here whether the lesson now on show
    // is played.
}

}  // namespace stepview
