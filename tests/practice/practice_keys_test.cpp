/*
 * Checks actionFor, which maps a key code and its modifiers to an Action or to none. The first
 * test walks a table case by case; the second sweeps printable and special key codes under five
 * modifier sets to prove every action has a key, then checks that helpLines names each action in
 * exactly one line.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "practice/practice_keys.h"

using stepview::practice::Action;
using stepview::practice::actionFor;

namespace {

TEST(PracticeKeysTest, EachKeyHasItsAction) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        // An empty optional means actionFor leaves the key unhandled, as in the rows left to the
        // system.
        std::optional<Action> expected;
    } cases[] = {
        {Qt::Key_Space, none, Action::PlayPause},
        {Qt::Key_Left, none, Action::Back1s},
        {Qt::Key_Right, none, Action::Forward1s},
        {Qt::Key_Left, Qt::ShiftModifier, Action::Back5s},
        {Qt::Key_Right, Qt::ShiftModifier, Action::Forward5s},
        {Qt::Key_Left, Qt::KeypadModifier, Action::Back1s},
        {Qt::Key_Comma, none, Action::FrameBack},
        {Qt::Key_Period, none, Action::FrameForward},
        {Qt::Key_BracketLeft, none, Action::Slower},
        {Qt::Key_BracketRight, none, Action::Faster},
        // Where [ and ] need AltGr (or Shift) the key still is the bracket.
        {Qt::Key_BracketLeft, Qt::ShiftModifier, Action::Slower},
        {Qt::Key_Backspace, none, Action::NormalSpeed},
        {Qt::Key_M, none, Action::Mirror},
        {Qt::Key_A, none, Action::MarkA},
        {Qt::Key_B, none, Action::MarkB},
        {Qt::Key_L, none, Action::Loop},
        {Qt::Key_L, Qt::ShiftModifier, Action::ClearMarks},
        {Qt::Key_G, none, Action::Gap},
        {Qt::Key_R, none, Action::Trainer},
        {Qt::Key_Home, none, Action::ToLoopStart},
        {Qt::Key_F, none, Action::FullScreen},
        {Qt::Key_F11, none, Action::FullScreen},
        {Qt::Key_Question, Qt::ShiftModifier, Action::Help},
        {Qt::Key_F1, none, Action::Help},
        {Qt::Key_PageUp, none, Action::PreviousLesson},
        {Qt::Key_PageDown, none, Action::NextLesson},
        {Qt::Key_Escape, none, Action::Leave},
        // The counts on the beat.
        {Qt::Key_T, none, Action::TapTempo},
        {Qt::Key_T, Qt::ShiftModifier, Action::TempoUp},
        {Qt::Key_T, Qt::ControlModifier, Action::TempoDown},
        {Qt::Key_1, none, Action::MarkOne},
        {Qt::Key_1, Qt::KeypadModifier, Action::MarkOne},
        {Qt::Key_Comma, Qt::AltModifier, Action::OneBack},
        {Qt::Key_Period, Qt::AltModifier, Action::OneForward},
        {Qt::Key_C, none, Action::Counts},
        {Qt::Key_K, none, Action::CountIn},
        // Zoom: + with or without Shift (on the keypad too), = where + needs Shift.
        {Qt::Key_Plus, Qt::ShiftModifier, Action::ZoomIn},
        {Qt::Key_Plus, Qt::KeypadModifier, Action::ZoomIn},
        {Qt::Key_Equal, none, Action::ZoomIn},
        {Qt::Key_Minus, none, Action::ZoomOut},
        {Qt::Key_Minus, Qt::KeypadModifier, Action::ZoomOut},
        {Qt::Key_0, none, Action::WholePicture},
        {Qt::Key_Z, none, Action::Feet},
        {Qt::Key_Z, Qt::ShiftModifier, Action::Feet},
        {Qt::Key_I, Qt::ControlModifier, Action::AddToLibrary},
        {Qt::Key_I, none, {}},
        {Qt::Key_L, Qt::ControlModifier, Action::PracticeLog},
        // The takes.
        {Qt::Key_O, none, Action::OpenTake},
        {Qt::Key_V, none, Action::TakeStacked},
        {Qt::Key_H, none, Action::TakeOver},
        {Qt::Key_U, none, Action::TakeSound},
        {Qt::Key_Tab, none, Action::SwitchSide},
        // Sections and routines.
        {Qt::Key_N, none, Action::SaveSection},
        {Qt::Key_N, Qt::ShiftModifier, Action::UpdateSection},
        {Qt::Key_S, none, Action::SectionsPanel},
        {Qt::Key_Down, Qt::ControlModifier, Action::NextSection},
        {Qt::Key_Up, Qt::ControlModifier, Action::PreviousSection},
        {Qt::Key_F2, none, Action::RenameSection},
        {Qt::Key_Delete, none, Action::DeleteSection},
        {Qt::Key_Z, Qt::ControlModifier, Action::UndoDelete},
        {Qt::Key_W, none, Action::RoutinePanel},
        {Qt::Key_Up, Qt::AltModifier, Action::StepUp},
        {Qt::Key_Down, Qt::AltModifier, Action::StepDown},
        {Qt::Key_Down, none, {}},
        // The camera: Ctrl+K and K, Ctrl+R and R are kept apart.
        {Qt::Key_K, Qt::ControlModifier, Action::Camera},
        {Qt::Key_R, Qt::ControlModifier, Action::RecordTake},
        {Qt::Key_D, none, Action::DelayLonger},
        {Qt::Key_D, Qt::ShiftModifier, Action::DelayShorter},
        {Qt::Key_P, none, Action::FreezeCamera},
        {Qt::Key_D, Qt::ControlModifier, {}},
        // Left to the system.
        {Qt::Key_Backtab, Qt::ShiftModifier, {}},
        {Qt::Key_Comma, Qt::AltModifier | Qt::ShiftModifier, {}},
        {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {Qt::Key_M, Qt::ControlModifier, {}},
        {Qt::Key_Minus, Qt::ControlModifier, {}},
    };
    for (const auto& c : cases) {
        // The trace gives key and modifiers in hex, so a failing row can be found in the table.
        SCOPED_TRACE(testing::Message()
                     << "key 0x" << std::hex << c.key << " modifiers 0x" << c.modifiers.toInt());
        // Comparing optionals, so a key mapped where none is expected fails as well as a wrong
        // action.
        EXPECT_EQ(actionFor(c.key, c.modifiers), c.expected);
    }
}

// Every action can be had from the keyboard, and the help names each in one line.
TEST(PracticeKeysTest, EveryActionHasAKeyAndOneLineInTheHelp) {
    QSet<int> reached;
    // Only these five sets are tried: an action reachable only with, say, the keypad or Alt+Shift
    // would be reported as having no key.
    const Qt::KeyboardModifiers modifierSets[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ControlModifier, Qt::AltModifier,
                                                  Qt::ControlModifier | Qt::ShiftModifier};
    QList<int> keys;
    // 0x20 to 0x7e is the printable ASCII range, where Qt's key codes equal the character codes.
    for (int key = 0x20; key <= 0x7e; ++key) keys << key;
    // Key_Escape to Key_F35 is Qt's contiguous block of special keys, taking in Tab, Backspace,
    // Return, Home, the arrows, paging keys and the function keys.
    for (int key = Qt::Key_Escape; key <= Qt::Key_F35; ++key) keys << key;
    for (const int key : keys) {
        for (const Qt::KeyboardModifiers modifiers : modifierSets) {
            // Keys with no action add nothing; reached holds each action's number once.
            if (const auto action = actionFor(key, modifiers)) reached.insert(int(*action));
        }
    }
    QHash<int, int> inHelp;
    for (const stepview::practice::HelpLine& line : stepview::practice::helpLines()) {
        // A help line that names no action fails, reported by its keys text.
        EXPECT_FALSE(line.actions.isEmpty()) << line.keys.toStdString();
        // Counting per action lets an action named in two lines show up as 2.
        for (const Action action : line.actions) ++inHelp[int(action)];
    }
    // Walks 0 to kActionCount − 1, so Action's values are taken as numbered from zero without
    // gaps.
    for (int action = 0; action < stepview::practice::kActionCount; ++action) {
        EXPECT_TRUE(reached.contains(action)) << "no key for action " << action;
        // value() gives 0 for an action in no line, so one missing from the help and one named
        // twice both fail.
        EXPECT_EQ(inHelp.value(action), 1) << "help lines for action " << action;
    }
}

}  // namespace
