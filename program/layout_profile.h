#pragma once

#include <QSize>
#include <QString>

#include "program/vendor_site.h"
#include "ui/twips.h"

namespace stepview {

// Each screen keeps its own geometry of both builds; the profile refers to it.
struct MenuLayout;
struct InfoLayout;
struct ViewerLayout;

// The two builds: stepview1 laid out for 1024 x 768, stepview2 for 1280 x 1024.
enum class Build { Screen1024, Screen1280 };

// Every value that differs between the two builds. Each executable carries exactly one,
// chosen when it is built. (The version values of each build are set where the platform
// keeps them: app/CMakeLists.txt writes them into the desktop entry or the resource file.)
struct LayoutProfile {
    Build build;
    QString name;     // "stepview1"
    int screenWidth;  // the screen the layout is made for, in pixels
    int screenHeight;
    QString ownExecutable;     // "c:\cvglim\stepview1.exe"
    QString menuReturnTarget;  // started by the information screen's return to the menu
    ui::TwipsSize windowSize;  // every screen's window
    int captionGap;            // blanks between the product caption and the web host
    int playerHeight;          // given to the player before each play, in twips
    int playerWidth;
    const MenuLayout& menu;
    const InfoLayout& info;
    const ViewerLayout& viewer;

    // The screen the layout is made for; each screen's background picture has its size.
    QSize designScreen() const { return {screenWidth, screenHeight}; }

    // "Corvanta Dezod Glimmet v2.01" + CaptionGap blanks + the web host.
    QString windowCaption() const {
        return kProductCaption + QString(captionGap, u' ') + kVendorHost;
    }
};

// The two profiles; each executable's main refers to one of them only.
const LayoutProfile& profile1024();
const LayoutProfile& profile1280();

}  // namespace stepview
