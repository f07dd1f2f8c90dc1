#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1024() {
    static const ViewerLayout layout{
        .Image2 = {10920, 1560, 4215, 3735},
        .Label1 = {10920, 5280, 4215, 375},
        .Label3 = {10920, 5640, 4215, 705},
        .Label11 = {10920, 6360, 4215, 375},
        .List1 = {10920, 6720, 4215, 3360},
        .Image1 = {240, 1560, 10560, 8475},
        .WindowsMediaPlayer1 = {240, 1560, 10560, 8520},
        .Image3 = {480, 1920, 10035, 7920},
        .iconLeft = {1200, 2160, 3120, 4080, 5040, 6000, 6960, 7920, 8880, 11160, 13680},
        .iconTop = 10200,
        .label1Points = 12,
        .label3Points = 12,
        .list1Points = 11.25,
        .list1Text = QColor(0x40, 0x40, 0x40),
    };
    return layout;
}

}  // namespace stepview
