/*
 * Holds one build of the information screen layout: rectangles for every control in twips, label
 * and link font sizes in points, and the link captions, whose runs of blanks set where the words
 * fall. It is built on the first call and returned by reference.
 */
#include "info/info_layout.h"

namespace stepview {

const InfoLayout& infoLayout1024() {
    // A function-local static, so every call returns the same object. The click buttons sit at the
    // same origin as their 930-twip pictures but are smaller (855), so each picture lies under its
    // button. backgroundInternetNote is true here, so the background also bears the internet note.
    static const InfoLayout layout{
        .heading = {3360, 1680, 8175, 495},
        .internetNote = {2880, 6720, 6135, 375},
        .membersDownloadLink = {4320, 7200, 1695, 615},
        .membersLessonsLink = {6120, 7200, 1455, 615},
        .freeDownloadLink = {7680, 7200, 1335, 615},
        .siteLink = {4560, 8280, 2895, 615},
        .mainMenuPicture = {2760, 8160, 930, 930},
        .mainMenuButton = {2760, 8160, 855, 855},
        .readDocsPicture = {8280, 8160, 930, 930},
        .readDocsButton = {8280, 8160, 855, 855},
        .noInternetNotice = {5400, 5880, 3495, 735},
        .internetNotePoints = 9,
        .membersDownloadCaption = QStringLiteral("          Download          Members Lessons"),
        .membersLessonsCaption = QStringLiteral("  View Lessons      for Members "),
        .freeDownloadCaption = QStringLiteral("     Download        Free Lessons"),
        .linkPoints = 8.25,
        .siteLinkLead = QStringLiteral("  Corvanta Internet Site"),
        .siteLinkGap = 9,
        .siteLinkPoints = 12,
        .siteLinkBold = true,
        .backgroundInternetNote = true,
    };
    return layout;
}

}  // namespace stepview
