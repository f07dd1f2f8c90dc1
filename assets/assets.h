#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>

// Every picture of the program, drawn on first use (or taken from those drawn at build time,
// see usePicturesFrom) and kept for later calls. The
// backgrounds are made for one build's screen (size: 1024 x 768 or 1280 x 1024 pixels) and
// painted unscaled from the top-left corner of a window's client area (client), which cuts
// off the rest. Rectangles are in pixels within that client area. A QGuiApplication must
// exist before any call.
namespace stepview::assets {

// Main menu: blue ground, the vendor's logo, the product name "Corvanta Dezod Glimmet" in
// yellow and, below them, a white box with the lines "View Lessons", "Get Lessons" and
// "Quit" (first letter in red). Each line is drawn vertically centred in the left part of
// its click area, so the click areas lie over the lines.
QPixmap menuBackground(QSize size, QSize client, QRect viewLine, QRect getLine, QRect quitLine);

// Information screen: blue ground, the logo at the top centre and a large white panel
// `panel`; inside it a framed box around `box` (the note label and the row of link
// buttons). With printInternetNote the frame also bears the printed words "Options below
// require an internet connection", above `box`. The panel is pure white, so labels with a
// white back blend into it.
QPixmap infoBackground(QSize size, QSize client, QRect panel, QRect box, bool printInternetNote);

// Viewer: blue field, the logo at the top centre, a white box with the heading
// "View Lessons" near each top corner, a grey panel around `picturePanel` (the large picture
// area) and a matching one around `rightColumn`. The field below the panels, where the icon
// row lies, is the plain blue of buttonFace()'s square.
QPixmap viewerBackground(QSize size, QSize client, QRect picturePanel, QRect rightColumn);

// Shown while a video starts: 597 x 464, the logo and the vendor's web host on black.
QPixmap splash();

// The viewer's icon row: 59 x 59 round wooden faces on a blue square, two-line caption.
enum class Face {
    MainMenu,
    LastLesson,
    NextLesson,
    PlayVideo,
    PauseLesson,
    PauseOff,
    StopLesson,
    SoundOff,
    SoundOn,
    RotateOne,
    ExitRotate,
    RotateAll,
    SortLesson,
    DeleteLesson,
};
inline constexpr int kFaceSize = 59;

// Captions of the active states (PauseOff, SoundOn, ExitRotate) are green, all others black.
QPixmap buttonFace(Face face);

// The information screen's round icons, 62 x 62 with transparent corners.
inline constexpr int kRoundIconSize = 62;
QPixmap mainMenuIcon();
QPixmap readDocsIcon();

// The program's mark as an icon. The application icon, in sizes 16 to 256, is the desktop's
// (installed for the menu entry, which docks and switchers show at large sizes); the window
// icon holds the sizes a window's frame and task bar show, 16 to 64: every size a window
// carries goes to the display server each time the window is shown.
QIcon applicationIcon();
QIcon windowIcon();

// The size of the splash picture.
inline constexpr QSize kSplashSize{597, 464};

// Drawing at build time: the pictures a build shows are drawn once when it is built and
// written as files of raw pixels (writeDrawnPictures writes every picture drawn so far in this
// process into `folder`; false and `error` when a file cannot be written). With
// usePicturesFrom(folder), a picture found there is shown straight from its file, mapped
// into memory, instead of being drawn again: pixel for pixel the same, with nothing to unpack
// or draw, and only the parts of it that are shown are read. A picture missing there, or one
// whose file does not fit it, is drawn as before.
void usePicturesFrom(const QString& folder);
bool writeDrawnPictures(const QString& folder, QString* error);
// The pixels of the pictures shown from their files leave the process's memory (they stay in
// the system's file cache, and are read from there again when next painted). Called once a
// window has been painted: the window system keeps its own copy of what is on show.
void releasePictureMemory();

}  // namespace stepview::assets
