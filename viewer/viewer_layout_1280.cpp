/*
 * The viewer's layout for the 1280 build, with the same fields in twips, built once on the first
 * call and returned by reference to every caller.
 */
#include "viewer/viewer_layout.h"

namespace stepview {

const ViewerLayout& viewerLayout1280() {
    // rightColumn() here runs from the small picture's top, 2040, down to the list's bottom, 7080
    // + 6270, which gives a height of 11310 twips.
    static const ViewerLayout layout{
        .smallPicture = {14040, 2040, 5055, 3975},
        .codeCaption = {14040, 5520, 5055, 615},
        .descriptionCaption = {14040, 6000, 5055, 705},
        .listHeader = {14040, 6720, 5055, 375},
        .lessonList = {14040, 7080, 5055, 6270},
        .lessonPicture = {240, 2160, 13680, 11115},
        .player = {360, 2280, 13560, 10875},
        .splash = {2520, 4080, 10035, 7920},
        .iconLeft = {2760, 3720, 4680, 5640, 6600, 7560, 8520, 9480, 10440, 14640, 17160},
        .iconTop = 13680,
        .codeCaptionPoints = 14.25,
        .descriptionPoints = 14.25,
        .listPoints = 14.25,
        .listText = QColor(0x00, 0x00, 0x00),
    };
    return layout;
}

}  // namespace stepview
