#pragma once

#include <QString>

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

}  // namespace stepview::player
