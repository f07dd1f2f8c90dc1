#pragma once

#include <QListWidget>
#include <QString>

#include <memory>

#include "app/program.h"
#include "player/video_player.h"
#include "store/lesson_record.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/picture.h"
#include "viewer/lesson_table.h"
#include "viewer/viewer_layout.h"

namespace stepview {

// The executable every way out of the viewer starts, in both builds; on a 1280 x 1024
// screen it hands over to stepview2 again.
inline const QString kViewerReturnExecutable = QStringLiteral("c:\\cvglim\\stepview1.exe");

// The controls of one icon slot. A slot with one state has no second picture or click area.
// Within a slot the second state's click area lies in front of the first's; so does its
// picture, except in the auto-advance slot, where the idle picture lies in front.
struct IconSlotControls {
    ui::Picture* picture = nullptr;
    ui::Label* clickArea = nullptr;
    ui::Picture* secondPicture = nullptr;
    ui::Label* secondClickArea = nullptr;
};

// The lesson viewer: a large picture area where the lesson's video plays, the lesson's
// small picture, code, description and the list of all lessons on the right, and a row of
// icon buttons along the bottom. Its three ways out (the Main Menu button, a click on the
// full-index message, unloading the window) stop the player, store the list position in the
// settings record where they must, and end the program or hand over to the main menu.
class FrmSpell final : public ui::Form {
    Q_OBJECT
public:
    explicit FrmSpell(Program& program);
    ~FrmSpell() override;

    // --- Right-hand column ---
    ui::Picture* Image2;  // small copy of the lesson picture
    ui::Label* Label1;    // " " + code + " "
    ui::Label* Label3;    // the lesson's description
    ui::Label* Label11;   // list header
    QListWidget* List1;   // one entry per lesson

    // --- Large picture area, back to front ---
    ui::Picture* Image1;  // large copy of the lesson picture
    ui::Label* Wordel;    // the delete prompt's box
    ui::Label* Wordelyes;
    ui::Label* Wordelno;
    ui::Label* WordNo;    // the home lesson cannot be deleted
    ui::Label* datafull;  // the index is full; a click leaves the viewer
    ui::Picture* Image3;  // splash while a video starts
    // In front of everything on the window while shown.
    std::unique_ptr<player::VideoPlayer> WindowsMediaPlayer1;

    // --- Icon row: pictures (never take clicks) and their click areas ---
    ui::Picture* Image4;
    ui::Label* Label4;  // main menu
    ui::Picture* Label5image;
    ui::Label* Label5;  // previous
    ui::Picture* Label6image;
    ui::Label* Label6;  // next
    ui::Picture* Label2image;
    ui::Label* Label2;  // play
    ui::Picture* Pauseimage;
    ui::Label* pause;
    ui::Picture* Pauseoffimage;
    ui::Label* Pauseoff;  // continue
    ui::Picture* Stopimage;
    ui::Label* stop;
    ui::Picture* VideomuteImage;
    ui::Label* Videomute;  // sound off
    ui::Picture* videomuteoffimage;
    ui::Label* videomuteoff;      // sound on again
    ui::Picture* Videoautoimage;  // Rotate One, at the auto-repeat slot
    ui::Label* Arepeat;           // repeat on
    ui::Picture* Arepeatoffimage;
    ui::Label* Arepeatoff;      // repeat off
    ui::Picture* Arepeatimage;  // Rotate All, at the auto-advance slot
    ui::Label* Videoauto;       // advance on
    ui::Picture* videoautoffimage;
    ui::Label* Videoautoff;  // advance off
    ui::Picture* Label8image;
    ui::Label* Label8;  // sort
    ui::Picture* Label7image;
    ui::Label* Label7;  // delete

    IconSlotControls iconSlot(IconSlot slot) const;

    // --- Viewer state: 0 when the window is created ---
    qint16 CurrentSlot = 0;       // slot of the lesson on show
    qint16 LastSelectedSlot = 0;  // slot chosen by the last list selection
    qint16 PlayMode = 0;          // 0 normal, 1 auto-repeat, 2 auto-advance
    qint16 MuteOn = 0;            // 1 while the user has switched the sound off
    qint16 VideoStarted = 0;      // 1 from the Play button until Stop, Previous or Next
    qint16 TableScanned = 0;      // 1 once the lesson table has been rescanned
    // The viewer's one record buffer: every read and write of the index passes through it.
    store::LessonRecord CurrentRecord;
    LessonTableArray LessonTable;

    // The stop action (a click on `stop`): resets the play mode, the player and the mute,
    // auto-repeat and auto-advance slots; leaves MuteOn and the pause slot as they are.
    void stopAction();

    // Shuts the player down, resets the auto-repeat slot and stores the list position of
    // List1 in ValueB of the settings record. When the index cannot be opened or written
    // the program is ended with a report and false is returned: the caller stops at once.
    bool Repoff();

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void createRightColumn(const ViewerLayout& layout);
    void createPictureArea(const ViewerLayout& layout);
    void createIconRow(const ViewerLayout& layout);

    // The ways out.
    void mainMenuClicked();
    void datafullClicked();
    // Starts the main menu's executable afresh and ends the program.
    void relaunch();

    Program& program_;
};

}  // namespace stepview
