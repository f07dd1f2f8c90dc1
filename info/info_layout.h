#pragma once

#include <QString>

#include "ui/twips.h"

namespace stepview {

// The information screen's controls, captions and fonts in one build.
struct InfoLayout {
    ui::TwipsRect Label12;
    ui::TwipsRect Label3;
    ui::TwipsRect MemDown;
    ui::TwipsRect viewlessons;
    ui::TwipsRect freeDown;
    ui::TwipsRect Membership;
    ui::TwipsRect Image1;
    ui::TwipsRect Label1;
    ui::TwipsRect Image2;
    ui::TwipsRect Read;
    ui::TwipsRect nointernet;

    double label3Points;
    QString memDownCaption;
    QString viewlessonsCaption;
    QString freeDownCaption;
    double linkPoints;       // MemDown, viewlessons, freeDown (bold)
    QString membershipLead;  // the caption up to and including "Corvanta Internet Site"
    int membershipGap;       // blanks between it and the web host
    double membershipPoints;
    bool membershipBold;
    // The framed box of the background also bears "Options below require an internet connection".
    bool backgroundInternetNote;
};

const InfoLayout& infoLayout1024();
const InfoLayout& infoLayout1280();

}  // namespace stepview
