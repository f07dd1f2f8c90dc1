#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "media/media_checks.h"
#include "player/camera.h"
#include "player/media_engine.h"

namespace stepview::player {

// The file of the media module, as the build names it ("libstepview-media.so").
QString mediaModuleFile();

// Makes the engine from the media module in folder, loading the module at its first call.
// A module that cannot be loaded, or lacks its entry point, throws PlayerError naming the
// module file and the reason.
MediaEngineFactory mediaModule(const QString& folder);

// The module beside the running program (QCoreApplication::applicationDirPath()), which
// is where the build and the install put it.
MediaEngineFactory mediaModule();

// Makes the media checks of a lesson's intake; throws PlayerError when it cannot.
using MediaChecksFactory = std::function<std::unique_ptr<media::MediaChecks>()>;

// The media checks from the media module in folder (by default beside the running program),
// loading the module at the first call as mediaModule() does, with the same errors.
MediaChecksFactory mediaChecksModule(const QString& folder);
MediaChecksFactory mediaChecksModule();

// The camera and the recorder of takes from the media module in folder (by default beside
// the running program), loaded as mediaModule() loads it, with the same errors; a module
// that cannot start GStreamer throws PlayerError too.
using CameraFactory = std::function<std::unique_ptr<Camera>()>;
using TakeRecorderFactory = std::function<std::unique_ptr<TakeRecorder>()>;
CameraFactory cameraModule(const QString& folder);
CameraFactory cameraModule();
TakeRecorderFactory takeRecorderModule(const QString& folder);
TakeRecorderFactory takeRecorderModule();

}  // namespace stepview::player
