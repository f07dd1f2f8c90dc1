#pragma once

#include <gst/gst.h>

namespace stepview::media {

// GStreamer started once for the process (the engine, the camera and the recorder share it);
// false when it cannot be.
inline bool startGStreamer() {
    static const bool started = gst_init_check(nullptr, nullptr, nullptr);
    return started;
}

}  // namespace stepview::media
