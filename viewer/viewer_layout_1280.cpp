#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1280() {
    static const ViewerLayout layout{
        .Image1 = {240, 2160, 13680, 11115},
    };
    return layout;
}

}  // namespace stepview
