#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1024() {
    static const ViewerLayout layout{
        .Image1 = {240, 1560, 10560, 8475},
    };
    return layout;
}

}  // namespace stepview
