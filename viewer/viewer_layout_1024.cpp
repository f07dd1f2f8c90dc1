/*
 * The viewer's layout for the 1024 build, in twips given as left, top, width, height, built once
 * on the first call and shared by reference with every caller.
 */
#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1024() {
    // The first nine icon slots step 960 twips from 1200, while Sort and Delete sit at 11160 and
    // 13680, under the right column whose left edge is 10920.
    static const ViewerLayout layout{
        .smallPicture = {10920, 1560, 4215, 3735},
        .codeCaption = {10920, 5280, 4215, 375},
        .descriptionCaption = {10920, 5640, 4215, 705},
        .listHeader = {10920, 6360, 4215, 375},
        .lessonList = {10920, 6720, 4215, 3360},
        .lessonPicture = {240, 1560, 10560, 8475},
        .player = {240, 1560, 10560, 8520},
        .splash = {480, 1920, 10035, 7920},
        .iconLeft = {1200, 2160, 3120, 4080, 5040, 6000, 6960, 7920, 8880, 11160, 13680},
        .iconTop = 10200,
        .codeCaptionPoints = 12,
        .descriptionPoints = 12,
        .listPoints = 11.25,
        .listText = QColor(0x40, 0x40, 0x40),
    };
    return layout;
}

}  // namespace stepview
