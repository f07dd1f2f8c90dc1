#include "info/info_layout.h"

namespace stepview {

const InfoLayout& infoLayout1280() {
    static const InfoLayout layout{
        .Label12 = {5280, 2520, 8175, 495},
        .Label3 = {3480, 9000, 7935, 375},
        .MemDown = {5160, 9600, 2175, 735},
        .viewlessons = {7440, 9600, 2055, 735},
        .freeDown = {9600, 9600, 1815, 735},
        .Membership = {5640, 11040, 3615, 735},
        .Image1 = {4200, 10920, 930, 930},
        .Label1 = {4200, 10920, 975, 975},
        .Image2 = {9720, 10920, 930, 930},
        .Read = {9720, 10920, 855, 855},
        .nointernet = {6120, 8040, 3495, 735},
        .label3Points = 11.25,
        .memDownCaption = QStringLiteral("         Download          Members Lessons"),
        .viewlessonsCaption = QStringLiteral("    View Lessons          for Members "),
        .freeDownCaption = QStringLiteral("     Download         Free Lessons"),
        .linkPoints = 11.25,
        .membershipLead = QStringLiteral("     Corvanta Internet Site"),
        .membershipGap = 14,
        .membershipPoints = 14.25,
        .membershipBold = false,
        .backgroundInternetNote = false,
    };
    return layout;
}

}  // namespace stepview
