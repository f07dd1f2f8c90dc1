// The media module's entry point, which the player resolves when it first needs the media
// layer (player/media_module.h).
#include <memory>

#include "media/gst_media_engine.h"

extern "C" Q_DECL_EXPORT stepview::player::MediaEngine* stepview_make_media_engine() {
    auto engine = std::make_unique<stepview::media::GstMediaEngine>();
    return engine->started() ? engine.release() : nullptr;
}
