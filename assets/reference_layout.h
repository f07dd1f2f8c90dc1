#pragma once

#include <QRect>
#include <QSize>

// Where the controls lie that the backgrounds are drawn around, in pixels within the client
// area, for the two screens the program is laid out for. The screens keep their own layout;
// these figures are the same control positions, used to place the painted parts.
namespace stepview::assets::reference {

// The usable client area of a window whose background picture has `picture`'s size:
// 1018 x 743 for 1024 x 768 and 1274 x 992 for 1280 x 1024. The rest of the picture is
// cut off by the window frame.
QSize clientArea(QSize picture);

struct MenuLines {
    QRect view;  // lblSpell
    QRect get;   // lblhelp
    QRect quit;  // lblQuit
};

struct InfoAreas {
    QRect panel;  // holds every control of the screen
    QRect box;    // the note label and the row of link buttons
    bool internetNote;
};

struct ViewerAreas {
    QRect picture;      // Image1
    QRect rightColumn;  // Image2 down to the bottom of List1
};

// For sizes other than 1280 x 1024 the 1024 x 768 layout is returned.
MenuLines menuLines(QSize size);
InfoAreas infoAreas(QSize size);
ViewerAreas viewerAreas(QSize size);

}  // namespace stepview::assets::reference
