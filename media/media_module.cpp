// The media module's entry points, which the player resolves when it first needs the media
// layer (player/media_module.h).
#include <memory>

#include "media/gst_camera.h"
#include "media/gst_media_engine.h"
#include "media/gst_take_recorder.h"
#include "media/media_probe.h"

extern "C" Q_DECL_EXPORT stepview::player::MediaEngine* stepview_make_media_engine() {
    auto engine = std::make_unique<stepview::media::GstMediaEngine>();
    return engine->started() ? engine.release() : nullptr;
}

// A probe that cannot start GStreamer says so for every file it is asked about.
extern "C" Q_DECL_EXPORT stepview::media::MediaChecks* stepview_make_media_checks() {
    return new stepview::media::MediaProbe;
}

// The camera and the recorder of takes; null where GStreamer cannot start.
extern "C" Q_DECL_EXPORT stepview::player::Camera* stepview_make_camera() {
    auto camera = std::make_unique<stepview::media::GstCamera>();
    return camera->started() ? camera.release() : nullptr;
}

extern "C" Q_DECL_EXPORT stepview::player::TakeRecorder* stepview_make_take_recorder() {
    auto recorder = std::make_unique<stepview::media::GstTakeRecorder>();
    return recorder->started() ? recorder.release() : nullptr;
}
