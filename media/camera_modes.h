#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include "player/camera.h"

typedef struct _GstCaps GstCaps;

// The modes a camera offers, read from its caps, and the one chosen for a size asked for.
namespace stepview::media {

// The modes of caps: JPEG and raw ones, each size once per kind at its highest rate, largest
// first. Other formats (H.264 and the like) are left out.
QList<player::CameraMode> modesOf(const GstCaps* caps);

// The mode for size: of the sizes offered, the one nearest it; at that size, the fastest
// mode, and of equally fast ones the compressed one (a 720p camera gives 30 fps in JPEG and
// far fewer raw). -1 where there is none.
int chooseMode(const QList<player::CameraMode>& modes, const QSize& size);

// The caps that ask the camera for mode (a new reference).
GstCaps* capsFor(const player::CameraMode& mode);

// "1280×720 JPEG, 30 fps", for notices.
QString describe(const player::CameraMode& mode);

}  // namespace stepview::media
