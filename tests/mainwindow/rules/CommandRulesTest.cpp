// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/rules/CommandRules.h"

#include <QTest>

using namespace orva;

// Tests the pure rule functions behind the main window's menus, child windows, keys and tab order.
// Each is fed a CommandState or plain values, with no window at all.
class CommandRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void runStartsAndAbortFollowTheProgramState();
    void settingsAndFilesNeedAnIdleProgram();
    void saveAndPrintFollowTheirRules();
    void windowsOfTheIdleStates();
    void windowsOfARunDependOnTheDisplay_data();
    void windowsOfARunDependOnTheDisplay();
    void reportViewShowsItsButtonsInEveryState();
    void keysGiveTheirCommands_data();
    void keysGiveTheirCommands();
    void tabOrderSkipsHiddenWindows();
};

void CommandRulesTest::runStartsAndAbortFollowTheProgramState()
{
    // Walks all ten program states. Only 0, 6 and 7 let a run, the instruction or the hearing
    // check start, and only 1 to 5 allow aborting, so no state allows both.
    for (int state = 0; state <= 9; ++state) {
        CommandState command;
        command.programState = ProgramState(state);
        const std::map<int, bool> menu = menuSettings(command);
        const bool mayStart = state == 0 || state == 6 || state == 7;
        for (int start : { Command::StartPreTest, Command::StartMainTest, Command::StartTraining,
                           Command::Instruction, Command::HearingCheck })
            QCOMPARE(menu.at(start), mayStart);
        QCOMPARE(menu.at(Command::AbortRun), state >= 1 && state <= 5);
    }
}

void CommandRulesTest::settingsAndFilesNeedAnIdleProgram()
{
    for (int state = 0; state <= 9; ++state) {
        CommandState command;
        command.programState = ProgramState(state);
        const bool free = state == 0 || state == 6 || state == 7;
        const std::map<int, bool> menu = menuSettings(command);
        // All eleven items share one rule: enabled exactly in states 0, 6 and 7. On failure the
        // message names the item and the state.
        for (int item : { Command::Options, Command::AudioSetup, Command::AudioDevices,
                          Command::PlaybackVolume, Command::RecordingVolume, Command::Language,
                          Command::ReportView, Command::MainView, Command::New,
                          Command::OpenDatabase, Command::TrainingSettings })
            QVERIFY2(menu.at(item) == free,
                     qPrintable(QStringLiteral("%1 in %2").arg(item).arg(state)));
        // The answers of a run at hand, finished or opened, whatever the save rules say.
        QCOMPARE(menu.at(Command::ReviewAnswers), state == 6 || state == 7);
    }
}

void CommandRulesTest::saveAndPrintFollowTheirRules()
{
    // Save, Save As and Print depend on both the flags and the state. In state 7 all three are on;
    // in 6, Save is off but Save As and Print stay on; in 2, all are off even with the flags set.
    CommandState command;
    command.programState = ProgramState(7);
    command.maySave = true;
    command.mayPrint = true;
    std::map<int, bool> menu = menuSettings(command);
    QVERIFY(menu.at(Command::Save) && menu.at(Command::SaveAs) && menu.at(Command::Print));
    command.programState = ProgramState(6);
    menu = menuSettings(command);
    QVERIFY(!menu.at(Command::Save) && menu.at(Command::SaveAs) && menu.at(Command::Print));
    command.programState = ProgramState(2);
    menu = menuSettings(command);
    QVERIFY(!menu.at(Command::Save) && !menu.at(Command::SaveAs) && !menu.at(Command::Print));
    command.programState = ProgramState(7);
    command.runState = RunState(5); // saved: a copy under another name only
    menu = menuSettings(command);
    QVERIFY(!menu.at(Command::Save) && menu.at(Command::SaveAs));
    // With both flags cleared, state 7 turns all three off.
    command.maySave = false;
    command.mayPrint = false;
    menu = menuSettings(command);
    QVERIFY(!menu.at(Command::Save) && !menu.at(Command::SaveAs) && !menu.at(Command::Print));
}

void CommandRulesTest::windowsOfTheIdleStates()
{
    CommandState command;
    // A default CommandState yields all twelve child windows, each hidden.
    std::map<ChildWindow, bool> windows = windowSettings(command);
    QCOMPARE(windows.size(), size_t(12));
    for (const auto &[window, visible] : windows)
        QVERIFY(!visible);
    // State 7 shows the evaluation and hides the abort button.
    command.programState = ProgramState(7);
    windows = windowSettings(command);
    QVERIFY(windows.at(ChildWindow::Evaluation));
    QVERIFY(!windows.at(ChildWindow::AbortButton));
    command.programState = ProgramState(3); // during a run nothing changes
    // An empty map means every window keeps its current visibility.
    QVERIFY(windowSettings(command).empty());
}

void CommandRulesTest::windowsOfARunDependOnTheDisplay_data()
{
    QTest::addColumn<bool>("test");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("single");
    // During a test the single-syllable window shows whatever the group flag says. In training,
    // the group flag switches to the window for several syllables.
    QTest::newRow("test") << true << true << true;
    QTest::newRow("training, one syllable") << false << false << true;
    QTest::newRow("training, the group") << false << true << false;
}

void CommandRulesTest::windowsOfARunDependOnTheDisplay()
{
    QFETCH(bool, test);
    QFETCH(bool, group);
    QFETCH(bool, single);
    CommandState command;
    // State 1 is one of the states that allow aborting, so these are the windows of a run.
    command.programState = ProgramState(1);
    command.testMode = test;
    command.groupDisplay = group;
    const std::map<ChildWindow, bool> windows = windowSettings(command);
    QCOMPARE(windows.at(ChildWindow::CurrentSyllable), single);
    QCOMPARE(windows.at(ChildWindow::CurrentSyllables), !single);
    QVERIFY(windows.at(ChildWindow::RemainingSyllables));
    QVERIFY(windows.at(ChildWindow::ReactionTime)); // the left column in every mode
    QVERIFY(windows.at(ChildWindow::WrongButton));
    QVERIFY(!windows.at(ChildWindow::Evaluation));
    QVERIFY(!windows.at(ChildWindow::ReportScrollBar));
}

void CommandRulesTest::reportViewShowsItsButtonsInEveryState()
{
    // With the report view on, states 0, 2 and 7 all show print, abort and scroll bar and hide the
    // evaluation and the wrong button. In state 7 this reverses both the evaluation and the abort
    // button.
    for (int state : { 0, 2, 7 }) {
        CommandState command;
        command.programState = ProgramState(state);
        command.reportView = true;
        const std::map<ChildWindow, bool> windows = windowSettings(command);
        QVERIFY(windows.at(ChildWindow::PrintButton));
        QVERIFY(windows.at(ChildWindow::AbortButton));
        QVERIFY(windows.at(ChildWindow::ReportScrollBar));
        QVERIFY(!windows.at(ChildWindow::Evaluation));
        QVERIFY(!windows.at(ChildWindow::WrongButton));
    }
}

void CommandRulesTest::keysGiveTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("consumed");
    // Space, Delete and Backspace give commands only in state 3. In other states they are left
    // unconsumed.
    QTest::newRow("Space while judging") << int(Qt::Key_Space) << 3 << Command::MarkWrong << true;
    QTest::newRow("Space otherwise types") << int(Qt::Key_Space) << 2 << 0 << false;
    QTest::newRow("Delete while judging")
        << int(Qt::Key_Delete) << 3 << Command::RejectSyllable << true;
    QTest::newRow("Backspace while judging")
        << int(Qt::Key_Backspace) << 3 << Command::RejectSyllable << true;
    QTest::newRow("Delete otherwise edits") << int(Qt::Key_Delete) << 0 << 0 << false;
    // Esc in the idle state still gives AbortRun and is consumed; the menu rules decide whether
    // aborting is possible there.
    QTest::newRow("Esc in any state") << int(Qt::Key_Escape) << 0 << Command::AbortRun << true;
    QTest::newRow("F8") << int(Qt::Key_F8) << 2 << Command::AbortRun << true;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << Command::Help << true;
    QTest::newRow("F2") << int(Qt::Key_F2) << 0 << Command::ReviewAnswers << true;
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << Command::New << true;
    QTest::newRow("F4") << int(Qt::Key_F4) << 7 << Command::StartTraining << true;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << Command::Instruction << true;
    QTest::newRow("F6") << int(Qt::Key_F6) << 0 << Command::StartPreTest << true;
    QTest::newRow("F7") << int(Qt::Key_F7) << 0 << Command::StartMainTest << true;
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << Command::HearingCheck << true;
    // F10 is consumed but mapped to Command::Nothing, so the key itself opens no menu.
    QTest::newRow("F10 opens no menu") << int(Qt::Key_F10) << 0 << Command::Nothing << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << 3 << 0 << false;
}

void CommandRulesTest::keysGiveTheirCommands()
{
    QFETCH(int, key);
    QFETCH(int, state);
    QFETCH(int, command);
    QFETCH(bool, consumed);
    // The second argument is false, so Tab here would step forward; the Tab cases in
    // tabOrderSkipsHiddenWindows show that true makes it step back.
    const KeyAction action = translateAccelerator(key, false, ProgramState(state));
    QCOMPARE(action.command, command);
    QCOMPARE(action.consumed, consumed);
    // Qt gives special keys codes from Key_Escape upward, so letters and Space never move the
    // focus. Delete and Backspace are excluded as well, and so is any key whose command is 0.
    // Worked cases: F6 in state 0 gives true, and Delete in state 3 gives false despite
    // RejectSyllable.
    QCOMPARE(action.focusMainWindow,
             key >= Qt::Key_Escape && key != Qt::Key_Delete && key != Qt::Key_Backspace
                 && command != 0);
}

void CommandRulesTest::tabOrderSkipsHiddenWindows()
{
    // last name, first name, birthday, slider, comment
    bool visible[5] = { true, true, false, true, true };
    // The lambda reads the array by reference, so hiding entry 4 later changes the answers that
    // follow.
    const auto isVisible = [&](int i) { return visible[i]; };
    // Forward from 1 skips the hidden entry 2 and gives 3. From 4 it wraps to 0, and -1, meaning
    // no current entry, also starts at 0.
    QCOMPARE(nextInTabOrder(1, 5, false, isVisible), 3);
    QCOMPARE(nextInTabOrder(4, 5, false, isVisible), 0);
    QCOMPARE(nextInTabOrder(-1, 5, false, isVisible), 0);
    // Backward from 3 skips entry 2 and gives 1.
    QCOMPARE(nextInTabOrder(3, 5, true, isVisible), 1);
    QCOMPARE(nextInTabOrder(1, 5, true, isVisible), 0); // the first only as the last resort
    // Backward from 0 wraps round to the last entry, 4.
    QCOMPARE(nextInTabOrder(0, 5, true, isVisible), 4);
    visible[4] = false;
    // With entry 4 hidden as well, backward from 0 is expected to give 0.
    QCOMPARE(nextInTabOrder(0, 5, true, isVisible), 0);
    // Tab with the flag set and Backtab without it both step back (-1), while plain Tab steps
    // forward (1).
    QCOMPARE(translateAccelerator(Qt::Key_Tab, true, ProgramState::Idle).tab, -1);
    QCOMPARE(translateAccelerator(Qt::Key_Backtab, false, ProgramState::Idle).tab, -1);
    QCOMPARE(translateAccelerator(Qt::Key_Tab, false, ProgramState::Idle).tab, 1);
}

QTEST_GUILESS_MAIN(CommandRulesTest)
#include "CommandRulesTest.moc"
