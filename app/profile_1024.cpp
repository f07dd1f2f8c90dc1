/*
 * Builds the 1024 x 768 build's layout profile from that size's menu, information and viewer
 * layouts, and gives every caller the same instance.
 */
#include "app/menu_layout.h"
#include "info/info_layout.h"
#include "program/layout_profile.h"
#include "viewer/viewer_layout.h"

namespace stepview {

const LayoutProfile& profile1024() {
    // Function-local static: built on the first call and kept to the program's end, so the
    // returned reference stays valid.
    static const LayoutProfile profile{
        .build = Build::Screen1024,
        .name = QStringLiteral("stepview1"),
        .screenWidth = 1024,
        .screenHeight = 768,
        .ownExecutable = QStringLiteral("c:\\cvglim\\stepview1.exe"),
        .menuReturnTarget = QStringLiteral("c:\\cvglim\\stepview1.exe"),
        .windowSize = {15270, 11145},
        .captionGap = 1,
        .playerHeight = 8475,
        .playerWidth = 10575,
        .menu = menuLayout1024(),
        .info = infoLayout1024(),
        .viewer = viewerLayout1024(),
    };
    return profile;
}

}  // namespace stepview
