/*
 * Maps a key and its modifiers to a practice Action, and lists the help lines with the actions
 * each describes. actionFor() first matches the few chords with Ctrl or Alt, then refuses any
 * other key held with Ctrl, Alt or Meta, and reads the rest by key alone, Shift choosing between
 * paired actions. helpLines() gives for each line the key text, what it does and the actions it
 * covers.
 */
#include "practice/practice_keys.h"

namespace stepview::practice {

// Empty for a key with no action.
std::optional<Action> actionFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's keys are the keys they stand for.
    modifiers &= ~Qt::KeypadModifier;
    // The modifiers must equal Alt exactly: with Shift added, Alt+, is no OneBack, and the Alt
    // check below refuses it.
    if (modifiers == Qt::AltModifier && key == Qt::Key_Comma) return Action::OneBack;
    // Plain , and . step a frame; with Alt they move the one instead.
    if (modifiers == Qt::AltModifier && key == Qt::Key_Period) return Action::OneForward;
    // Ctrl+T lowers the tempo, while Shift+T, further down, raises it.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_T) return Action::TempoDown;
    if (modifiers == Qt::ControlModifier && key == Qt::Key_I) return Action::AddToLibrary;
    if (modifiers == Qt::ControlModifier && key == Qt::Key_L) return Action::PracticeLog;
    // Ctrl with the up and down arrows goes through sections; Alt with them moves a routine step.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Down) return Action::NextSection;
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Up) return Action::PreviousSection;
    // Ctrl+Z takes back a section's delete or update, as the help describes; plain Z is the feet.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Z) return Action::UndoDelete;
    if (modifiers == Qt::AltModifier && key == Qt::Key_Up) return Action::StepUp;
    if (modifiers == Qt::AltModifier && key == Qt::Key_Down) return Action::StepDown;
    // Ctrl+K is the camera; plain K switches the count-in.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_K) return Action::Camera;
    // Ctrl+R records a take; plain R is the speed trainer.
    if (modifiers == Qt::ControlModifier && key == Qt::Key_R) return Action::RecordTake;
    // Any other chord with Ctrl, Alt or Meta has no action, so Ctrl+Space does not play; Shift
    // alone goes on to the switch.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    // Shift only chooses between the two actions of a key; elsewhere it is ignored, so Shift+M
    // mirrors as M does.
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
        case Qt::Key_Space:
            return Action::PlayPause;
        case Qt::Key_Left:
            // Shift makes the jump 5 s instead of 1 s.
            return shift ? Action::Back5s : Action::Back1s;
        case Qt::Key_Right:
            return shift ? Action::Forward5s : Action::Forward1s;
        case Qt::Key_Comma:
            return Action::FrameBack;
        case Qt::Key_Period:
            return Action::FrameForward;
        case Qt::Key_BracketLeft:
            return Action::Slower;
        case Qt::Key_BracketRight:
            return Action::Faster;
        case Qt::Key_Backspace:
            return Action::NormalSpeed;
        case Qt::Key_M:
            return Action::Mirror;
        case Qt::Key_A:
            return Action::MarkA;
        case Qt::Key_B:
            return Action::MarkB;
        case Qt::Key_L:
            // Shift+L clears both marks; plain L switches the loop.
            return shift ? Action::ClearMarks : Action::Loop;
        case Qt::Key_G:
            return Action::Gap;
        case Qt::Key_R:
            return Action::Trainer;
        case Qt::Key_Home:
            return Action::ToLoopStart;
        // Two keys for full screen, F and F11.
        case Qt::Key_F:
        case Qt::Key_F11:
            return Action::FullScreen;
        // Shift is not checked here, so a ? typed with Shift still gives Help.
        case Qt::Key_Question:
        case Qt::Key_F1:
            return Action::Help;
        case Qt::Key_PageUp:
            return Action::PreviousLesson;
        case Qt::Key_PageDown:
            return Action::NextLesson;
        case Qt::Key_Escape:
            return Action::Leave;
        case Qt::Key_T:
            // Shift+T raises the tempo by one; plain T taps it.
            return shift ? Action::TempoUp : Action::TapTempo;
        // The keypad's 1 counts too, its modifier being dropped above.
        case Qt::Key_1:
            return Action::MarkOne;
        case Qt::Key_C:
            return Action::Counts;
        case Qt::Key_K:
            return Action::CountIn;
        // Plus and Equal both zoom in, so the key works with Shift or without.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return Action::ZoomIn;
        case Qt::Key_Minus:
            return Action::ZoomOut;
        // The keypad's 0 also zooms back to the whole picture.
        case Qt::Key_0:
            return Action::WholePicture;
        case Qt::Key_Z:
            return Action::Feet;
        case Qt::Key_O:
            return Action::OpenTake;
        case Qt::Key_V:
            return Action::TakeStacked;
        case Qt::Key_H:
            return Action::TakeOver;
        case Qt::Key_U:
            return Action::TakeSound;
        case Qt::Key_Tab:
            // Shift+Tab gives no action rather than SwitchSide.
            return shift ? std::optional<Action>() : Action::SwitchSide;
        case Qt::Key_N:
            // Shift+N makes the section take A to B; plain N saves a new one.
            return shift ? Action::UpdateSection : Action::SaveSection;
        case Qt::Key_S:
            return Action::SectionsPanel;
        case Qt::Key_F2:
            return Action::RenameSection;
        case Qt::Key_Delete:
            return Action::DeleteSection;
        case Qt::Key_W:
            return Action::RoutinePanel;
        case Qt::Key_D:
            // Plain D lengthens the camera delay, Shift+D shortens it.
            return shift ? Action::DelayShorter : Action::DelayLonger;
        case Qt::Key_P:
            return Action::FreezeCamera;
        // Any other key, with or without Shift, has no action.
        default:
            return {};
    }
}

// Lines in the order the help shows them, each with its key text, what it does and every action it
// covers.
QList<HelpLine> helpLines() {
    // One line may cover several actions, such as the arrows with their Shift forms; each Action
    // actionFor() can return appears in one of them.
    return {
        {QStringLiteral("Space"), QStringLiteral("play / pause"), {Action::PlayPause}},
        {QStringLiteral("\u2190 / \u2192"),
         QStringLiteral("back / forward 1 s (with Shift 5 s)"),
         {Action::Back1s, Action::Forward1s, Action::Back5s, Action::Forward5s}},
        {QStringLiteral(", / ."),
         QStringLiteral("one frame back / forward (pauses)"),
         {Action::FrameBack, Action::FrameForward}},
        {QStringLiteral("[ / ]"),
         QStringLiteral("speed \u2212 / + 0.05; Backspace: 1.00"),
         {Action::Slower, Action::Faster, Action::NormalSpeed}},
        {QStringLiteral("M"), QStringLiteral("mirror left\u2013right on / off"), {Action::Mirror}},
        {QStringLiteral("A / B"),
         QStringLiteral("loop start / loop end at the frame on show"),
         {Action::MarkA, Action::MarkB}},
        {QStringLiteral("L"),
         QStringLiteral("loop on / off; Shift+L clears A and B"),
         {Action::Loop, Action::ClearMarks}},
        {QStringLiteral("G"),
         QStringLiteral("gap between repeats: none, 1 s, 2 s, 4 s"),
         {Action::Gap}},
        {QStringLiteral("R"),
         QStringLiteral("speed trainer: each repeat +0.05, up to 1.00"),
         {Action::Trainer}},
        {QStringLiteral("Home"),
         QStringLiteral("to the loop start (or the lesson start)"),
         {Action::ToLoopStart}},
        {QStringLiteral("F, F11"),
         QStringLiteral("full screen on / off (or double-click)"),
         {Action::FullScreen}},
        {QStringLiteral("T"),
         QStringLiteral("tap the tempo (from the second tap)"),
         {Action::TapTempo}},
        {QStringLiteral("Shift+T / Ctrl+T"),
         QStringLiteral("tempo +1 / \u2212 1 BPM (or type it in the bar)"),
         {Action::TempoUp, Action::TempoDown}},
        {QStringLiteral("1"),
         QStringLiteral("the count 1 at the frame on show"),
         {Action::MarkOne}},
        {QStringLiteral("Alt+, / Alt+."),
         QStringLiteral("the 1 a frame back / forward"),
         {Action::OneBack, Action::OneForward}},
        {QStringLiteral("C"), QStringLiteral("counts on / off"), {Action::Counts}},
        {QStringLiteral("K"),
         QStringLiteral("count-in \u201cfive, six, seven, eight\u201d on / off"),
         {Action::CountIn}},
        {QStringLiteral("+ or = / \u2212"),
         QStringLiteral("zoom in / out; Ctrl+wheel about the pointer; drag to pan"),
         {Action::ZoomIn, Action::ZoomOut}},
        {QStringLiteral("0"),
         QStringLiteral("zoom back to the whole picture"),
         {Action::WholePicture}},
        {QStringLiteral("Z"),
         QStringLiteral("the feet: the lower part at 2\u00d7; Z again: back"),
         {Action::Feet}},
        {QStringLiteral("Ctrl+L"),
         QStringLiteral("the practice log: minutes, days in a row, speeds"),
         {Action::PracticeLog}},
        {QStringLiteral("O"),
         QStringLiteral("open a video of yours as a take beside the lesson (or drop it here)"),
         {Action::OpenTake}},
        {QStringLiteral("V / H"),
         QStringLiteral("the take below / half-transparent over the lesson; again: beside"),
         {Action::TakeStacked, Action::TakeOver}},
        {QStringLiteral("Tab"),
         QStringLiteral("lesson or take: M, zoom, 1, Alt+, / Alt+. and T act on the outlined one"),
         {Action::SwitchSide}},
        {QStringLiteral("U"),
         QStringLiteral("the take's sound or the lesson's"),
         {Action::TakeSound}},
        {QStringLiteral("N / Shift+N"),
         QStringLiteral("save A\u2013B as a section (type its name) / the section takes A\u2013B"),
         {Action::SaveSection, Action::UpdateSection}},
        {QStringLiteral("S"), QStringLiteral("sections panel on / off"), {Action::SectionsPanel}},
        {QStringLiteral("Ctrl+\u2193 / Ctrl+\u2191"),
         QStringLiteral("next / previous section (or click it)"),
         {Action::NextSection, Action::PreviousSection}},
        {QStringLiteral("F2 / Delete"),
         QStringLiteral("rename / delete the section; Ctrl+Z undoes a delete or Shift+N"),
         {Action::RenameSection, Action::DeleteSection, Action::UndoDelete}},
        {QStringLiteral("W"),
         QStringLiteral("routine panel on / off; Space pauses a routine"),
         {Action::RoutinePanel}},
        {QStringLiteral("Alt+\u2191 / Alt+\u2193"),
         QStringLiteral("move the routine's step up / down (or drag it)"),
         {Action::StepUp, Action::StepDown}},
        {QStringLiteral("Ctrl+K"),
         QStringLiteral("the camera beside the lesson, mirrored; again: closes it"),
         {Action::Camera}},
        {QStringLiteral("D / Shift+D"),
         QStringLiteral("camera delay longer / shorter: none, 2, 5, 10, 30 s"),
         {Action::DelayLonger, Action::DelayShorter}},
        {QStringLiteral("P"),
         QStringLiteral(
             "freeze the camera; frozen, \u2190 / \u2192 and , / . browse its last minute"),
         {Action::FreezeCamera}},
        {QStringLiteral("Ctrl+R"),
         QStringLiteral("record a take dancing along; again: stop (it opens beside the lesson)"),
         {Action::RecordTake}},
        {QStringLiteral("Page Up / Down"),
         QStringLiteral("previous / next lesson or file (a routine's step while it runs)"),
         {Action::PreviousLesson, Action::NextLesson}},
        {QStringLiteral("Ctrl+I"),
         QStringLiteral("a file from outside: add it to the library"),
         {Action::AddToLibrary}},
        {QStringLiteral("Esc"), QStringLiteral("leave full screen, else close"), {Action::Leave}},
        {QStringLiteral("? or F1"), QStringLiteral("this help; any key closes it"), {Action::Help}},
    };
}

}  // namespace stepview::practice
