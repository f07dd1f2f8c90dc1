#include "info/info_layout.h"

namespace stepview {

const InfoLayout& infoLayout1024() {
    static const InfoLayout layout{
        .Label12 = {3360, 1680, 8175, 495},
        .Label3 = {2880, 6720, 6135, 375},
        .MemDown = {4320, 7200, 1695, 615},
        .viewlessons = {6120, 7200, 1455, 615},
        .freeDown = {7680, 7200, 1335, 615},
        .Membership = {4560, 8280, 2895, 615},
        .Image1 = {2760, 8160, 930, 930},
        .Label1 = {2760, 8160, 855, 855},
        .Image2 = {8280, 8160, 930, 930},
        .Read = {8280, 8160, 855, 855},
        .nointernet = {5400, 5880, 3495, 735},
        .label3Points = 9,
        .memDownCaption = QStringLiteral("          Download          Members Lessons"),
        .viewlessonsCaption = QStringLiteral("  View Lessons      for Members "),
        .freeDownCaption = QStringLiteral("     Download        Free Lessons"),
        .linkPoints = 8.25,
        .membershipLead = QStringLiteral("  Corvanta Internet Site"),
        .membershipGap = 9,
        .membershipPoints = 12,
        .membershipBold = true,
        .backgroundInternetNote = true,
    };
    return layout;
}

}  // namespace stepview
