#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "player/video_player.h"
#include "program/program.h"
#include "store/lesson_record.h"
#include "store/lesson_table.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/picture.h"
#include "viewer/viewer_layout.h"

namespace stepview {

// The executable every way out of the viewer starts, in both builds; on a 1280 x 1024
// screen it hands over to stepview2 again.
inline const QString kViewerReturnExecutable = QStringLiteral("c:\\cvglim\\stepview1.exe");

// How a play goes on when its video ends: stop, play the same lesson again, or go on to
// the next lesson of the list.
enum class PlayMode : qint16 { Normal, Repeat, Advance };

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
class ViewerScreen final : public ui::Form {
    Q_OBJECT
public:
    explicit ViewerScreen(Program& program);
    ~ViewerScreen() override;

    // --- Right-hand column ---
    ui::Picture* smallPicture;      // small copy of the lesson picture
    ui::Label* codeCaption;         // " " + code + " "
    ui::Label* descriptionCaption;  // the lesson's description
    ui::Label* listHeader;          // list header
    ui::ListBox* lessonList;        // one entry per lesson

    // --- Large picture area, back to front ---
    ui::Picture* lessonPicture;  // large copy of the lesson picture
    ui::Label* deletePrompt;     // the delete prompt's box
    ui::Label* deleteYes;
    ui::Label* deleteNo;
    ui::Label* homeLessonNotice;  // the home lesson cannot be deleted
    ui::Label* indexFullNotice;   // the index is full; a click leaves the viewer
    ui::Picture* splash;          // splash while a video starts
    // Says what failed (a rewrite of the index, the deletion of a media file); a click closes it.
    ui::Label* problemNotice;
    // In front of everything on the window while shown.
    std::unique_ptr<player::VideoPlayer> player;
    // Inside the player's area, hidden with it: why the lesson's video cannot be played.
    ui::Label* playerNotice;

    // --- Icon row: pictures (never take clicks) and their click areas ---
    ui::Picture* mainMenuPicture;
    ui::Label* mainMenuButton;  // main menu
    ui::Picture* previousPicture;
    ui::Label* previousButton;  // previous
    ui::Picture* nextPicture;
    ui::Label* nextButton;  // next
    ui::Picture* playPicture;
    ui::Label* playButton;  // play
    ui::Picture* pausePicture;
    ui::Label* pauseButton;
    ui::Picture* continuePicture;
    ui::Label* continueButton;  // continue
    ui::Picture* stopPicture;
    ui::Label* stopButton;
    ui::Picture* soundOffPicture;
    ui::Label* muteButton;  // sound off
    ui::Picture* soundOnPicture;
    ui::Label* unmuteButton;     // sound on again
    ui::Picture* repeatPicture;  // Rotate One, at the auto-repeat slot
    ui::Label* repeatOnButton;   // repeat on
    ui::Picture* repeatExitPicture;
    ui::Label* repeatOffButton;   // repeat off
    ui::Picture* advancePicture;  // Rotate All, at the auto-advance slot
    ui::Label* advanceOnButton;   // advance on
    ui::Picture* advanceExitPicture;
    ui::Label* advanceOffButton;  // advance off
    ui::Picture* sortPicture;
    ui::Label* sortButton;  // sort
    ui::Picture* deletePicture;
    ui::Label* deleteButton;  // delete

    IconSlotControls iconSlot(IconSlot slot) const;

    // --- Viewer state: 0 when the window is created ---
    qint16 currentSlot = 0;       // slot of the lesson on show
    qint16 lastSelectedSlot = 0;  // slot chosen by the last list selection
    PlayMode playMode = PlayMode::Normal;
    qint16 muteOn = 0;        // 1 while the user has switched the sound off
    qint16 videoStarted = 0;  // 1 from the Play button until Stop, Previous or Next
    qint16 tableScanned = 0;  // 1 once the lesson table has been rescanned
    // The viewer's one record buffer: every read and write of the index passes through it.
    store::LessonRecord currentRecord;
    store::LessonTable lessonTable;
    // The slot of each entry of lessonList, in list order.
    QList<int> entrySlots;
    qint16 listOffset = 0;  // read from ValueB of record 1 when the list position is set

    // The stop action (a click on `stopButton`): resets the play mode, the player and the mute,
    // auto-repeat and auto-advance slots; leaves muteOn and the pause slot as they are.
    void stopAction();

    // Shuts the player down, resets the auto-repeat slot and stores the list position of
    // lessonList in ValueB of the settings record (currentRecord then holds the record as
    // written). When it cannot be stored, says so in a one-line notice and returns false; the
    // caller goes on.
    bool storeListPosition();

    // Fills the lesson table and the list from the index, shows the first lesson and ends
    // with restoreSelection(). Runs when the viewer loads, and again after a sort or a
    // deletion.
    void loadLessons();
    // When the index changed on disk since the list was filled (lessons removed, added or
    // sorted by another program), fills the lesson table and the list again without a
    // selection event: the list position stays on the entry of the same code (on the same
    // position when that lesson is gone), and currentSlot on the lesson on show. Runs before
    // every read of a lesson's record by its slot. False when nothing changed or the index
    // cannot be read.
    bool followIndexChanges();
    // Reports a full index and sets the list's starting position from ValueB of record 1;
    // each change of the position raises the selection event.
    void restoreSelection();

    // The selection event: raised by every change of the list position (a click, the arrow
    // keys, code). Shows the entry's lesson and ends with the continuation of playback.
    void lessonSelected();
    // Enter in the list: shows the selected entry's lesson again, leaving playback alone.
    void enterPressed();
    // Reads the selected entry's record and shows its code, description and pictures.
    // False when a step failed (the rest is skipped).
    bool showSelectedLesson();
    // Previous and Next: move the list position one entry up or down.
    void previousClicked();
    void nextClicked();
    // The last step of the selection event: may play the lesson now on show.
    void continuePlayback();

    // Sort: the index rebuilt in code order, the viewer reloaded.
    void sortClicked();
    // Video files dropped on the list: a play under way ends, the files are imported by the
    // library's import (library/lesson_import.h), a short report shows over the picture area,
    // and the list reloads showing the first lesson added.
    void importDropped(const QStringList& paths);
    void acceptDrops();
    // Delete: the prompt (or the home lesson's message), NO, the message's click, YES.
    void deleteClicked();
    void deleteNoClicked();
    void homeLessonNoticeClicked();
    void deleteYesClicked();
    // After a deletion: the list emptied, the icon slots shown again, the list position
    // stored (-1) and the viewer reloaded.
    void rebuildAfterDeletion();

    // --- Playback buttons ---
    // Play: plays the lesson on show, then shows its captions and the small picture.
    void playClicked();
    // Plays the lesson on show in the player and returns when its video has ended: at once
    // in normal mode; in auto-repeat mode once the mode has changed; in auto-advance mode
    // after the next lesson's action (which plays the following lessons) has returned.
    // Clicks are handled meanwhile. Throws player::PlayerError when the lesson cannot be
    // played or a player operation fails.
    void playLesson();
    void pauseClicked();
    void continueClicked();
    void muteClicked();
    void unmuteClicked();
    void repeatOnClicked();
    void repeatOffClicked();
    void advanceOnClicked();
    void advanceOffClicked();

protected:
    void onLoad() override;
    void onUnload() override;
    // Esc answers NO to the delete prompt.
    void onKeyPress(int charCode) override;

private:
    void prepareFirstPlay();
    void createRightColumn(const ViewerLayout& layout);
    void createPictureArea(const ViewerLayout& layout);
    void createIconRow(const ViewerLayout& layout);

    // Runs a click's action. A failure that no step of it skips ends the program with a
    // one-line report of what failed; inside an action that skips failing steps it is
    // skipped there and noticed in the player's area.
    void runClick(void (ViewerScreen::*action)(), const QString& what);
    // Failures of the steps run through it are skipped (noticed in the player's area), also
    // those of clicks that code raises meanwhile; clicks the user makes during a play wait
    // are actions of their own.
    class SkippedFailures {
    public:
        explicit SkippedFailures(ViewerScreen& viewer);
        ~SkippedFailures();
        SkippedFailures(const SkippedFailures&) = delete;
        SkippedFailures& operator=(const SkippedFailures&) = delete;
        void run(const std::function<void()>& step);

    private:
        ViewerScreen& viewer_;
    };
    void showPlayFailure(const QString& notice);
    void showMuteIdle();
    // The lesson on show's video file; throws when there is no lesson there or its code is
    // no file name.
    QString lessonVideo() const;
    // Waits until the player reads stopped; false when the program is ending.
    bool waitForEnd();
    // Sleeps until the user clicks, presses a key or closes the window; false when the
    // program is ending.
    bool waitForUserInput();
    bool programEnding() const;
    int skipping_ = 0;  // > 0 while failing steps are skipped

    // The ways out.
    void mainMenuClicked();
    void indexFullNoticeClicked();
    // Starts the main menu's executable afresh and ends the program.
    void relaunch();

    // The slot a list position stands for: its entry's slot; 0 for no entry. A position
    // without a known slot stands for slot position + 1.
    int slotOfListPosition(int position) const;
    // currentSlot from the list position (1 when no entry is selected), its record read into
    // currentRecord with the code moved to the left. False when the index cannot be read.
    bool readSelectedSlot();
    // The code caption and the description caption of the lesson on show.
    void showCodeCaption();
    void showCaptions();
    // Both pictures show the lesson's picture file; a missing or unreadable file (or an
    // unsafe code) leaves them empty. The file is decoded once per event.
    void showPictures();
    // A new event may decode the picture again.
    void forgetDecodedPicture() { decodedPicturePath_.reset(); }
    void hideDeleteOverlays();
    // The first steps of Previous and Next: playback stopped and hidden, the auto-repeat slot
    // idle, the pictures shown.
    void leaveLessonOnShow(bool showAdvancePicture, bool clearVideo);
    // Shows what failed over the picture area.
    void showProblem(const QString& text);
    // The code of the lesson on show, or nothing when no lesson is.
    std::optional<QString> shownLessonCode() const;
    // The next lesson to show after a deletion: the first slot after currentSlot (on from 999
    // to 1) that held a lesson before it; currentRecord gets the packed slot just before it.
    void chooseLessonAfterDeletion(const QList<store::LessonRecord>& packedSlots);
    // Each entry's tooltip is its whole description, shown where the entry is cut short.
    void setEntryTips(const QStringList& descriptions);
    // The slot that holds code in the lesson table, or 0.
    int slotOfCode(const QString& code) const;
    // The index as the lesson table and the list were filled from it.
    store::IndexStamp indexStamp_;
    // The Windows path of the picture decoded in this event.
    std::optional<QString> decodedPicturePath_;
    // Lesson pictures are decoded on a worker thread while the window goes on.
    ui::PictureDecoder pictureDecoder_;

    Program& program_;
};

}  // namespace stepview
