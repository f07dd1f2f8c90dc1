#pragma once

#include <QString>

#include "ui/twips.h"

namespace stepview {

// The information screen's controls, captions and fonts in one build.
struct InfoLayout {
    ui::TwipsRect heading;
    ui::TwipsRect internetNote;
    ui::TwipsRect membersDownloadLink;
    ui::TwipsRect membersLessonsLink;
    ui::TwipsRect freeDownloadLink;
    ui::TwipsRect siteLink;
    ui::TwipsRect mainMenuPicture;
    ui::TwipsRect mainMenuButton;
    ui::TwipsRect readDocsPicture;
    ui::TwipsRect readDocsButton;
    ui::TwipsRect noInternetNotice;

    double internetNotePoints;
    QString membersDownloadCaption;
    QString membersLessonsCaption;
    QString freeDownloadCaption;
    double linkPoints;     // membersDownloadLink, membersLessonsLink, freeDownloadLink (bold)
    QString siteLinkLead;  // the caption up to and including "Corvanta Internet Site"
    int siteLinkGap;       // blanks between it and the web host
    double siteLinkPoints;
    bool siteLinkBold;
    // The framed box of the background also bears "Options below require an internet connection".
    bool backgroundInternetNote;
};

const InfoLayout& infoLayout1024();
const InfoLayout& infoLayout1280();

}  // namespace stepview
