#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "player/media_engine.h"
#include "practice/played_time.h"
#include "practice/practice_counts.h"
#include "practice/practice_keys.h"
#include "practice/practice_loop.h"
#include "practice/practice_recorder.h"
#include "store/practice_memory.h"
#include "store/sections.h"

namespace stepview::practice {

class CameraSide;
class ControlBar;
class FullScreenBar;
class PictureBarLayout;
class TakeSide;
class PracticeSections;
class RoutinePanel;
class SectionsPanel;
class VideoDrop;
class VideoView;
class OutsideFiles;

// The practice view: a window of its own in which one lesson of the list plays large, at
// its true proportions, slowed down or sped up with the pitch kept, mirrored, looped
// between two marks and stepped frame by frame, driven by keys (practice_keys.h) and the
// mouse. What is set for a lesson is remembered in the practice memory and comes back when
// the lesson is opened again.
class PracticeWindow final : public QWidget {
    Q_OBJECT

public:
    // codes: the lessons of the list, in its order; index: the one to open. makeEngine
    // makes the media layer (once, here); memory is the library's practice memory, which
    // outlives the window.
    // With outside, the view plays those files instead (codes is not used), each remembered
    // by its content until it is added to the library.
    PracticeWindow(QStringList codes, int index, const player::MediaEngineFactory& makeEngine,
                   store::PracticeMemory& memory, OutsideFiles* outside = nullptr);
    ~PracticeWindow() override;

    // The lesson's code: for a file from outside the library, its key in the practice memory.
    QString code() const { return codes_.value(index_); }
    // What the title and the notices call it: the code, or the file's name.
    QString shownName() const;
    // The file at index, from outside the library, has been added as the lesson of code:
    // what is remembered for it goes to the lesson.
    void keptAsLesson(int index, const QString& code);
    // Practises video files from outside the library from now on, as if given on the command
    // line: the first opens, Page Up / Page Down go through them. A view opened on files
    // takes the new ones in their place.
    void practiseFiles(const QStringList& paths);
    // Whether the view plays files from outside the library rather than lessons of the list.
    bool practisesFiles() const { return outside_ != nullptr; }
    int lessonIndex() const { return index_; }
    // The window's size and place on its screen when it opens: about 80 % of the screen's
    // free area, centred.
    static QRect openingGeometry(const QRect& available);

    // Carries out an action as its key does.
    void act(Action action);

    VideoView* videoView() const { return video_; }
    ControlBar* controlBar() const { return bar_; }
    const PracticeLoop& loop() const { return loop_; }
    bool mirrored() const { return mirror_; }
    player::MediaEngine* engine() const { return engine_.get(); }
    bool gapPending() const { return gapTimer_.isActive(); }
    // The counts on the beat; null without a media layer.
    PracticeCounts* counts() const { return counts_.get(); }
    // Logs the repeats played; null without a media layer.
    PracticeRecorder* recorder() const { return recorder_.get(); }
    // The takes beside the lesson.
    TakeSide* takes() const { return takes_.get(); }
    // The camera beside the lesson.
    CameraSide* camera() const { return camera_.get(); }
    // What a video dropped on the view does.
    VideoDrop* drops() const { return drops_.get(); }
    // The lesson's sections and the routines; null without a media layer.
    PracticeSections* sections() const { return sections_.get(); }
    // What is remembered for the lesson on show, as it stands now.
    store::LessonPractice practiceNow() const;

signals:
    // The window has closed; the practice memory is written.
    void closed();
    // Ctrl+I or the button, on a file from outside the library.
    void addToLibraryRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab switches the side with the focus (a key of the view) rather than a child's focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Opens the lesson at index of the list, playing or paused where it was left.
    void openLesson(int index, bool play);
    void leaveLesson();
    void onFrame(const QImage& frame);
    void onChanged();
    void onEnded();
    void repeatLoop();
    void playPause();
    // Plays from fromMs on, counted in when the count-in is on.
    void startPlay(qint64 fromMs);
    void actOnCounts(PracticeCounts::Key key);
    // A tap of the tempo made at stampMs of the window system's clock (0: now).
    void tapAt(qint64 stampMs);
    void seekTo(qint64 ms);
    void step(int frames);
    void changeSpeed(void (PracticeLoop::*change)());
    // What the sections and routines ask of the view.
    void makeSections();
    // What a video dropped on the view does (practice_window_files.cpp).
    void makeDrops();
    void applySection(const store::Section& section);
    bool openByCode(const QString& code);
    void refresh();
    void scheduleSave();
    void saveNow();
    qint64 shownTime() const;
    qint64 playedMsNow() const;
    bool playing() const;
    // Playing, or waiting out the gap or a count-in before it plays.
    bool playingOrAboutTo() const;

    QStringList codes_;
    OutsideFiles* outside_;
    std::unique_ptr<OutsideFiles> ownFiles_;  // files dropped on a view opened on lessons
    int index_ = -1;
    store::PracticeMemory& memory_;
    std::unique_ptr<player::MediaEngine> engine_;
    QString engineFailure_;  // why the media layer could not be made
    std::unique_ptr<PracticeCounts> counts_;
    std::unique_ptr<PracticeRecorder> recorder_;  // the practice log's entries
    std::unique_ptr<TakeSide> takes_;             // gone before the lesson's engine and counts
    std::unique_ptr<CameraSide> camera_;          // on the takes' side: gone before it
    std::unique_ptr<PracticeSections> sections_;
    std::unique_ptr<VideoDrop> drops_;
    VideoView* video_;
    SectionsPanel* sectionsPanel_;
    RoutinePanel* routinePanel_;
    ControlBar* bar_;
    PictureBarLayout* layout_;
    FullScreenBar* fullScreen_;

    // The lesson on show.
    PracticeLoop loop_;
    bool mirror_ = false;
    bool ended_ = false;
    qint64 lastShown_ = 0;
    PlayedTime played_;         // counted while the frames move on in a play
    QElapsedTimer frameClock_;  // when each frame came, for played_
    QString lessonNotice_;      // what failed for the lesson on show

    QTimer gapTimer_;
    QTimer saveTimer_;
    bool closing_ = false;
};

}  // namespace stepview::practice
