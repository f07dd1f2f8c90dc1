#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "player/media_engine.h"
#include "practice/practice_keys.h"
#include "practice/stamped_take.h"
#include "practice/take_chooser.h"
#include "practice/take_copy.h"
#include "practice/take_pair.h"
#include "store/practice_memory.h"
#include "store/takes.h"

class QMenu;
class QToolButton;

// The dancer's takes of the lesson on show, in the practice view: a take opens beside the
// lesson (O, a file dropped on the view, or the takes menu at the take's corner) and follows
// it through a TakePair on an engine of its own, made when the first take opens. A video is
// copied in as a take on a thread of its own (TakeCopy), the view answering meanwhile. The
// side with the focus (Tab) is outlined, and the mirror, the zoom, the one and the tapped
// tempo act on it; V and H lay the two out, U chooses whose sound plays. The takes menu
// hides the take without removing it, and shows it again. What each take was set to, the
// layout and whether the take is hidden are remembered with the lesson. Takes are kept for
// lessons of the library only: a file from outside it has none.
namespace stepview::practice {

class PracticeCounts;
class SidesView;
class VideoView;

class TakeSide final : public QObject {
    Q_OBJECT

public:
    // window: the practice view, over which the file dialog opens; lessonView: the lesson's
    // picture, which the take's side takes into a picture of both (picture()). makeEngine
    // makes the take's media layer when the first take opens.
    TakeSide(QWidget& window, VideoView& lessonView, player::MediaEngineFactory makeEngine);
    ~TakeSide() override;

    // The lesson's picture and the take's, for the view's layout.
    QWidget* picture() const;
    VideoView* takeView() const;
    QToolButton* takesButton() const { return button_; }
    // The lesson's engine and counts, which the take follows; without them no take opens.
    void attach(player::MediaEngine& lesson, PracticeCounts& lessonCounts);
    // What O opens; a file dialog unless set.
    void setChooser(TakeChooser chooser) { chooser_ = std::move(chooser); }
    // What copies a video in as a take; store::addTake unless set. Not while a copy runs.
    void setCopier(TakeCopy::Copier copier);

    // A lesson opens: the take on show when it was left opens beside it, else the newest.
    void openLesson(const QString& code, const store::LessonPractice& remembered);
    // The lesson is left: its take closes.
    void leaveLesson();
    // The takes' part of what is remembered for the lesson, as it stands.
    void remember(store::LessonPractice& practice) const;

    // Carries out the takes' actions, and those that act on the side with the focus while
    // it is the take; false for the lesson's.
    bool act(Action action);
    // A tap of the tempo stamped stampMs; true when it was the take's.
    bool tapAt(qint64 stampMs);
    // What the lesson's engine reports, passed on.
    void lessonChanged();
    void lessonFrameShown(qint64 ms);

    // Starts copying the video at path in as a take of the lesson, with a notice while it
    // copies; once copied, the take opens if its lesson is still on show. false, with a
    // notice, when no copy starts (no lesson of the library, another copy under way); a copy
    // that fails says so in a notice naming the file.
    bool addTake(const QString& path);
    bool copying() const { return copy_->running(); }
    // Opens the lesson's take of that name beside it.
    void chooseTake(const QString& name);
    // Deletes the take; the newest of those left opens where it was on show.
    void removeTake(const QString& name);
    // A take just recorded into the lesson's takes folder opens beside it, on the lesson by
    // its stamps.
    void recorded(const store::Take& take);

    // The camera takes the take's place beside the lesson (its picture in takeView(), of
    // that shape), laid out as a take is; the take on show comes back when it closes.
    void setCameraShown(bool shown, QSize shape = {});
    bool cameraShown() const { return camera_; }

    // Hides the take on show without removing it, or shows the take hidden again.
    void setTakeHidden(bool hidden);
    bool takeHidden() const { return !hidden_.isEmpty(); }

    // The code of the lesson of the library on show; empty for none (a file from outside).
    QString lessonCode() const { return code_; }
    const QList<store::Take>& takes() const { return takes_; }
    // The take on show; empty for none.
    QString takeOnShow() const { return shown_; }
    bool takeFocused() const { return focusTake_ && !shown_.isEmpty(); }
    TakePair::Layout layout() const { return layout_; }
    bool takeSounds() const { return takeSound_; }
    player::MediaEngine* engine() const { return engine_.get(); }
    // "take at 1.04× to stay on the count" while that applies; else empty.
    QString rateNote() const;

signals:
    // Something remembered changed.
    void changed();
    // The take's picture was clicked.
    void clicked();
    // A copy started by addTake() has ended, copied or not.
    void copyEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool makeEngine();
    void show(const QString& name);
    void closeTake();
    void onFrame(const QImage& frame);
    store::TakePractice lookNow() const;
    std::optional<StampedTimings> stampedTimings() const;
    SideTiming lessonTiming() const;
    SideTiming takeTiming() const;
    void timingChanged();
    void arrange();
    void fillMenu();
    void placeButton();
    void copied(bool ok, const store::Take& take, const QString& error);
    void pass(const QString& notice);
    QString noTakeNotice() const;
    void paintFocus(QPainter& painter, const QRect& frameRect, bool take) const;

    QWidget& window_;
    VideoView& lessonView_;
    SidesView* sides_;
    QToolButton* button_;
    QMenu* menu_;
    player::MediaEngineFactory makeEngine_;
    TakeChooser chooser_;
    TakeCopy* copy_;
    player::MediaEngine* lesson_ = nullptr;
    PracticeCounts* lessonCounts_ = nullptr;
    std::unique_ptr<player::MediaEngine> engine_;
    std::unique_ptr<TakePair> pair_;
    std::unique_ptr<PracticeCounts> counts_;

    QString code_;
    QList<store::Take> takes_;
    QString shown_;
    QString hidden_;                            // the take hidden, not on show; empty: none
    QMap<QString, store::TakePractice> looks_;  // the takes not on show, as remembered
    TakePair::Layout layout_ = TakePair::Layout::SideBySide;
    bool takeSound_ = false;
    bool focusTake_ = false;
    // The take on show follows the lesson by its stamps (while no one or tempo is set for it).
    std::optional<StampLine> stamped_;
    bool camera_ = false;
    QSize cameraShape_;
    QString beforeCamera_;  // the take on show when the camera opened
};

}  // namespace stepview::practice
