/*
 * Builds the 1280 x 1024 build's layout profile from that size's menu, information and viewer
 * layouts; it has the same fields as the 1024 profile, with other values.
 */
#include "app/menu_layout.h"
#include "info/info_layout.h"
#include "program/layout_profile.h"
#include "viewer/viewer_layout.h"

namespace stepview {

const LayoutProfile& profile1280() {
    // Made once on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const LayoutProfile profile{
        .build = Build::Screen1280,
        .name = QStringLiteral("stepview2"),
        .screenWidth = 1280,
        .screenHeight = 1024,
        .ownExecutable = QStringLiteral("c:\\cvglim\\stepview2.exe"),
        .menuReturnTarget = QStringLiteral("c:\\cvglim\\stepview2.exe"),
        .windowSize = {19110, 14880},
        .captionGap = 2,
        .playerHeight = 10900,
        .playerWidth = 13395,
        .menu = menuLayout1280(),
        .info = infoLayout1280(),
        .viewer = viewerLayout1280(),
    };
    return profile;
}

}  // namespace stepview
