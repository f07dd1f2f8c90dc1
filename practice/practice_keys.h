#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

// The keys of the practice view, by the key's value (Qt::Key), not by the text it types, so
// that they are the same on every keyboard layout where the key exists.
namespace stepview::practice {

enum class Action {
    PlayPause,
    Back1s,
    Forward1s,
    Back5s,
    Forward5s,
    FrameBack,
    FrameForward,
    Slower,
    Faster,
    NormalSpeed,
    Mirror,
    MarkA,
    MarkB,
    Loop,
    ClearMarks,
    Gap,
    Trainer,
    ToLoopStart,
    FullScreen,
    Help,
    PreviousLesson,
    NextLesson,
    Leave,  // leaves full screen, or closes the view
    // The counts on the beat.
    TapTempo,
    TempoUp,  // +1 BPM
    TempoDown,
    MarkOne,
    OneBack,
    OneForward,
    Counts,
    CountIn,
    // Zoom (practice/zoom_view.h).
    ZoomIn,
    ZoomOut,
    WholePicture,  // back to 1x
    Feet,
    // A file from outside the library becomes a lesson.
    AddToLibrary,
    PracticeLog,  // the practice log's view (practice/practice_log_view.h)
    // The dancer's takes beside the lesson (practice/take_side.h).
    OpenTake,
    TakeStacked,  // one above the other, or back beside each other
    TakeOver,     // the take half-transparent over the lesson, or back
    TakeSound,    // the take's sound or the lesson's
    SwitchSide,   // the focus to the other side
    // Sections and routines (practice/practice_sections.h).
    SaveSection,
    UpdateSection,  // the section chosen takes the loop's A-B
    SectionsPanel,
    NextSection,
    PreviousSection,
    RenameSection,
    DeleteSection,
    UndoDelete,
    RoutinePanel,
    StepUp,  // the routine's selected step moves up / down
    StepDown,
    // The camera beside the lesson (practice/camera_side.h).
    Camera,       // opens or closes it
    DelayLonger,  // the camera's delay: none, 2, 5, 10, 30 s
    DelayShorter,
    FreezeCamera,  // the delayed picture stays; the arrows and , / . browse it
    RecordTake,    // a take of the lesson danced along, from the camera
};
// Every action, for the checks that each has a key and a line in the help.
inline constexpr int kActionCount = int(Action::RecordTake) + 1;

// The action of a key press; nothing for a key the view leaves alone. Keys with Ctrl, Alt
// or Meta do nothing here, but for Alt+, and Alt+., which move the one by a frame, Ctrl+T,
// which slows the tempo, Ctrl+I, which adds a file to the library, Ctrl+L, which opens the
// practice log, Ctrl+Up and Ctrl+Down, which go to a section, Ctrl+Z, which takes a section's
// deletion or update back, Alt+Up and Alt+Down, which move a routine's step, and Ctrl+K and
// Ctrl+R, which open the camera and record a take.
std::optional<Action> actionFor(int key, Qt::KeyboardModifiers modifiers);

// The help overlay's lines: the keys, then what they do.
struct HelpLine {
    QString keys;
    QString does;
    QList<Action> actions;  // what the line's keys do
};
QList<HelpLine> helpLines();

}  // namespace stepview::practice
