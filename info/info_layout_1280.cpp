/*
 * Holds the other build of the information screen layout: twip rectangles, point sizes and
 * captions with their spacing blanks, built on the first call and returned by reference.
 */
#include "info/info_layout.h"

namespace stepview {

const InfoLayout& infoLayout1280() {
    // A function-local static, so every call returns the same object. Unlike the other build, the
    // site link is not bold and backgroundInternetNote is false, so the background does not bear
    // the note text. The main menu button (975) is larger than its 930-twip picture, while the
    // documentation button (855) is smaller.
    static const InfoLayout layout{
        .heading = {5280, 2520, 8175, 495},
        .internetNote = {3480, 9000, 7935, 375},
        .membersDownloadLink = {5160, 9600, 2175, 735},
        .membersLessonsLink = {7440, 9600, 2055, 735},
        .freeDownloadLink = {9600, 9600, 1815, 735},
        .siteLink = {5640, 11040, 3615, 735},
        .mainMenuPicture = {4200, 10920, 930, 930},
        .mainMenuButton = {4200, 10920, 975, 975},
        .readDocsPicture = {9720, 10920, 930, 930},
        .readDocsButton = {9720, 10920, 855, 855},
        .noInternetNotice = {6120, 8040, 3495, 735},
        .internetNotePoints = 11.25,
        .membersDownloadCaption = QStringLiteral("         Download          Members Lessons"),
        .membersLessonsCaption = QStringLiteral("    View Lessons          for Members "),
        .freeDownloadCaption = QStringLiteral("     Download         Free Lessons"),
        .linkPoints = 11.25,
        .siteLinkLead = QStringLiteral("     Corvanta Internet Site"),
        .siteLinkGap = 14,
        .siteLinkPoints = 14.25,
        .siteLinkBold = false,
        .backgroundInternetNote = false,
    };
    return layout;
}

}  // namespace stepview
