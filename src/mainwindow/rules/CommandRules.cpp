// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/rules/CommandRules.h"

#include <Qt>

#include <functional>

namespace orva {

namespace { } // namespace

std::map<int, bool> menuSettings(const CommandState &state)
{
    const ProgramState s = state.programState;
    const bool free = isFree(s);
    // Only the commands listed here get an entry; any other command is absent from the map, and
    // the caller decides what absence means.
    std::map<int, bool> enabled;
    for (int command : { Command::Instruction, Command::StartPreTest, Command::StartTraining,
                         Command::StartMainTest, Command::HearingCheck })
        enabled[command] = mayStartRun(s);
    enabled[Command::AbortRun] = isRunActive(s);
    for (int command : { Command::Options, Command::AudioSetup, Command::LatencyTest,
                         Command::AudioDevices, Command::PlaybackVolume, Command::RecordingVolume,
                         Command::Language, Command::ReportView, Command::MainView, Command::New,
                         Command::OpenDatabase, Command::TrainingSettings })
        enabled[command] = free;
    enabled[Command::Print] = free && state.mayPrint;
    // A saved run has nothing left to save under its own name; a copy under another may be made.
    const bool runAtHand = s == ProgramState::DataLoaded || s == ProgramState::ExpCompleted;
    // DataLoaded allows SaveAs but never Save. ExpCompleted allows Save only while the run is not
    // yet marked Saved.
    enabled[Command::Save] =
        s == ProgramState::ExpCompleted && state.maySave && state.runState != RunState::Saved;
    enabled[Command::SaveAs] = runAtHand && state.maySave;
    enabled[Command::ReviewAnswers] = free && runAtHand;
    return enabled;
}

std::map<ChildWindow, bool> windowSettings(const CommandState &state)
{
    using W = ChildWindow;
    // Only the windows named in the branch that applies get an entry. The report view takes
    // precedence over the program state. In a state that is neither startable nor ExpRunning, with
    // the report view off, the map comes back empty.
    std::map<ChildWindow, bool> visible;
    const auto set = [&](std::initializer_list<ChildWindow> windows, bool show) {
        for (ChildWindow window : windows)
            visible[window] = show;
    };
    const ProgramState s = state.programState;
    if (state.reportView) {
        set({ W::CurrentSyllable, W::CurrentSyllables, W::RemainingSyllables, W::ReactionTime,
              W::RejectButton, W::WrongButton, W::Evaluation },
            false);
        set({ W::AbortButton, W::PrintButton, W::ShowTestsBox, W::ShowSyllablesBox,
              W::ReportScrollBar },
            true);
    } else if (mayStartRun(s)) {
        set({ W::PrintButton, W::ShowTestsBox, W::ShowSyllablesBox, W::ReportScrollBar,
              W::RemainingSyllables, W::CurrentSyllable, W::ReactionTime, W::CurrentSyllables,
              W::WrongButton, W::RejectButton, W::AbortButton },
            false);
        // Among startable states, the evaluation panel is hidden only in Idle.
        visible[W::Evaluation] = s != ProgramState::Idle;
    } else if (s == ProgramState::ExpRunning) {
        set({ W::PrintButton, W::ShowTestsBox, W::ShowSyllablesBox, W::ReportScrollBar }, false);
        // Test mode always shows one syllable. Otherwise group display chooses the group panel,
        // and exactly one of the two panels is visible.
        const bool single = state.testMode || !state.groupDisplay;
        visible[W::CurrentSyllable] = single;
        visible[W::CurrentSyllables] = !single;
        set({ W::RemainingSyllables, W::ReactionTime, W::AbortButton, W::RejectButton,
              W::WrongButton },
            true);
        visible[W::Evaluation] = false;
    }
    return visible;
}

KeyAction translateAccelerator(int key, bool shift, ProgramState state)
{
    KeyAction action;
    const auto command = [&](int number) {
        action.command = number;
        action.focusMainWindow = true;
        action.consumed = true;
    };
    // Backspace, Delete and Space act only in WaitForKey and leave focus where it is. The function
    // keys and Escape are consumed in every state and move focus to the main window, so F10 is
    // swallowed with Command::Nothing. Unlisted keys return the default KeyAction.
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (state == ProgramState::WaitForKey) {
            action.command = Command::RejectSyllable;
            action.consumed = true;
        }
        break;
    case Qt::Key_Space:
        if (state == ProgramState::WaitForKey) {
            action.command = Command::MarkWrong;
            action.consumed = true;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab and Backtab both step backwards (-1); plain Tab steps forward (1).
        action.tab = (shift || key == Qt::Key_Backtab) ? -1 : 1;
        action.consumed = true;
        break;
    case Qt::Key_Escape:
    case Qt::Key_F8:
        command(Command::AbortRun);
        break;
    case Qt::Key_F1:
        command(Command::Help);
        break;
    case Qt::Key_F2:
        command(Command::ReviewAnswers);
        break;
    case Qt::Key_F3:
        command(Command::New);
        break;
    case Qt::Key_F4:
        command(Command::StartTraining);
        break;
    case Qt::Key_F5:
        command(Command::Instruction);
        break;
    case Qt::Key_F6:
        command(Command::StartPreTest);
        break;
    case Qt::Key_F7:
        command(Command::StartMainTest);
        break;
    case Qt::Key_F9:
        command(Command::HearingCheck);
        break;
    case Qt::Key_F10:
        command(Command::Nothing);
        break;
    default:
        break;
    }
    return action;
}

int nextInTabOrder(int focused, int count, bool backwards, const std::function<bool(int)> &visible)
{
    // count ≤ 0 gives -1, and an out-of-range focus restarts at 0. A forward search past the last
    // visible index wraps to 0.
    if (count <= 0)
        return -1;
    if (focused < 0 || focused >= count)
        return 0;
    if (!backwards) {
        for (int i = focused + 1; i < count; ++i) {
            if (visible(i))
                return i;
        }
        return 0;
    }
    // The backward search stops at index 1; index 0 is never tested and serves as the fallback.
    // With count 5 and focus 3, if 2 is hidden and 1 visible, it returns 1; if neither is visible,
    // it returns 0.
    for (int i = focused - 1; i >= 1; --i) {
        if (visible(i))
            return i;
    }
    // Only from index 0 does a backward step wrap, and only to the last index. If that index is
    // hidden, focus stays on 0 rather than searching further.
    if (focused == 0)
        return visible(count - 1) ? count - 1 : 0;
    return 0;
}

} // namespace orva
