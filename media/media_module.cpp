// The media module's entry point, which the player resolves when it first needs the media
// layer (player/media_module.h).
#include "media/qt_media_engine.h"

extern "C" Q_DECL_EXPORT stepview::player::MediaEngine* stepview_make_media_engine() {
    return new stepview::media::QtMediaEngine;
}
