#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1280() {
    static const ViewerLayout layout{
        .Image2 = {14040, 2040, 5055, 3975},
        .Label1 = {14040, 5520, 5055, 615},
        .Label3 = {14040, 6000, 5055, 705},
        .Label11 = {14040, 6720, 5055, 375},
        .List1 = {14040, 7080, 5055, 6270},
        .Image1 = {240, 2160, 13680, 11115},
        .WindowsMediaPlayer1 = {360, 2280, 13560, 10875},
        .Image3 = {2520, 4080, 10035, 7920},
        .iconLeft = {2760, 3720, 4680, 5640, 6600, 7560, 8520, 9480, 10440, 14640, 17160},
        .iconTop = 13680,
        .label1Points = 14.25,
        .label3Points = 14.25,
        .list1Points = 14.25,
        .list1Text = QColor(0x00, 0x00, 0x00),
    };
    return layout;
}

}  // namespace stepview
