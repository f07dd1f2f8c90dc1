#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "player/camera.h"
#include "player/media_engine.h"
#include "player/media_module.h"
#include "practice/practice_keys.h"
#include "store/camera_choice.h"

class QMenu;
class QToolButton;

// The camera beside the lesson in the practice view: Ctrl+K opens it where a take shows
// (the layouts of V and H apply), mirrored, late by the delay chosen (D, Shift+D, or typed
// in its menu), frozen with P and then browsed with the arrows and , / . ; the state shows
// in words over its picture. Ctrl+R records a take of the lesson danced along: each frame
// stamped with the lesson position it was taken at, the take put in the lesson's takes
// folder once complete and opened beside the lesson at once, on it by its stamps. A camera
// that is missing, busy or fails leaves a notice naming it on its side and nothing else
// stops: the lesson plays on. The camera chosen, its size and the delay are remembered for
// the library (store/camera_choice.h).
namespace stepview::practice {

struct CountIn;
class CameraFeed;
class TakeRecording;
class TakeSide;
class VideoView;

class CameraSide final : public QObject {
    Q_OBJECT

public:
    // takes: whose side the camera shows on; lessonView: where passing notices go; menu: the
    // control bar's button the camera's menu hangs on.
    CameraSide(TakeSide& takes, VideoView& lessonView, QToolButton& menu);
    ~CameraSide() override;

    // What makes the camera and the recorder (the media module beside the program unless
    // set); made when first needed.
    void setFactories(player::CameraFactory camera, player::TakeRecorderFactory recorder);
    // The lesson that plays, and how to start it (counted in where the count-in is on).
    void attach(player::MediaEngine& lesson, std::function<void()> playLesson);

    // Carries out the camera's actions, and while its picture is frozen the arrows and
    // , / . (which browse it); false for every other action.
    bool act(Action action);

    // --- Where the lesson is, for the stamps of a take ---
    // The lesson shows ms (a frame shown, a play or a pause).
    void lessonAt(qint64 ms, double rate, bool playing);
    // A count-in began now: the lesson starts at plan's start, at rate.
    void countingIn(const CountIn& plan, double rate);
    // The lesson or its loop reached its end, or the lesson is left: a recording stops.
    void lessonEnded();

    // --- What shows ---
    bool isOpen() const;
    bool recording() const;
    qint64 delayMs() const { return choice_.delayMs; }
    bool frozen() const;
    // The state in words, as drawn over the camera's picture ("Delay 5 s", "Frozen …").
    QString stateText() const;
    // The camera's feed while it has been opened once; null before.
    CameraFeed* feed() const { return feed_.get(); }
    VideoView* view() const;

    // The delay typed in the menu (0 to 60 s) or chosen by key, kept.
    void setDelayMs(qint64 ms);
    // Opens the camera of id at size, as chosen in the menu; kept.
    void choose(const QString& id, QSize size);

private:
    bool makeCamera();
    void open();
    void close();
    void toggleRecording();
    void startRecording();
    void cycleDelay(int direction);
    void pass(const QString& notice);
    void keep();
    void fillMenu();
    void onFrame(const player::CameraFrame& frame);
    void paintState(QPainter& painter, const QRect& frameRect) const;

    TakeSide& takes_;
    VideoView& lessonView_;
    QToolButton& button_;
    QMenu* menu_;
    player::CameraFactory makeCamera_;
    player::TakeRecorderFactory makeRecorder_;
    player::MediaEngine* lesson_ = nullptr;
    std::function<void()> playLesson_;
    store::CameraChoice choice_;
    std::unique_ptr<player::Camera> camera_;
    std::unique_ptr<CameraFeed> feed_;
    std::unique_ptr<player::TakeRecorder> recorder_;
    std::unique_ptr<TakeRecording> recording_;
    QString recordingCode_;  // the lesson the take being recorded belongs to
    QSize shape_;            // of the camera's pictures, once they came
    bool shown_ = false;
};

}  // namespace stepview::practice
