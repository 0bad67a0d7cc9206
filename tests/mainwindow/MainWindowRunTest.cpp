// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScratchInstallation.h"
#include "TestTimers.h"
#include "audio/AudioSession.h"
#include "audio/LatencyProbe.h"
#include "audio/backends/FileAudio.h"
#include "dialogs/AudioSetupDialog.h"
#include "dialogs/InstructionDialog.h"
#include "engine/ClientDatabase.h"
#include "engine/LatencySelfTest.h"
#include "fakes/ExactAudioInput.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualTimers.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedAudioOutput.h"
#include "fakes/SoundLoop.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowContent.h"
#include "mainwindow/PanelPainters.h"
#include "records/LatencyCalibration.h"
#include "records/Registry.h"
#include "records/RunFile.h"
#include "records/UserLog.h"
#include "support/TextIds.h"
#include "support/TimerHost.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace orva;
using orva::test::TestTimers;

namespace {

/// Types `text` as key presses, also letters that have no key of their own on a US keyboard.
void typeText(QWidget *widget, const QString &text)
{
    // Each character becomes its own key event, so the field's input handling sees it as typed
    // text and not as a setText call.
    for (const QChar c : text) {
        // ASCII characters have a key QTest can map, so for "Mül7ler" the M, l, 7, e and r go
        // through keyClick.
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // A character such as ü has no key code here, so it is sent as an unknown key whose event
        // text carries the character, which a line edit inserts like typed input.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so each character is handled before the next one is sent.
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

/// The main window on the demo installation, driven by real key events, with the capture
/// replaced by onsets the test sends and time on a manual clock.
class MainWindowRunTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class; init and cleanup run around every test, so each test gets its
    // own scratch installation and main window.
    void initTestCase();
    void init();
    void cleanup();
    void birthdayMaskTakesDigitsAndJumpsOverTheDots();
    void nameFieldsDropDigitsAndTakeBlanksOutsideJudging();
    void menuFollowsTheProgramState();
    void preTestRunsByKeys();
    void runButtonsFollowWhatHappensInTheRun();
    void abortKeyClosesTheTrainingReport();
    void abortKeyEndsARunningTraining();
    void spaceInANameFieldJudgesOnlyWhileJudging();
    void savingNeedsNameAndBirthdayAndWritesTheRunFile();
    void saveUnderANameAddsTheExtensionOnlyWithoutADot();
    void twoRunsOfOneClientInOneMinuteAreBothKept();
    void databaseOpensAndDeletesExactlyTheChosenRun();
    void runOpenedShowsItsOwnBarsAndToolTips();
    void trainingSettingsWithoutACountLeaveTheTrainingRefused();
    void clientWithAVeryLongNameIsSavedWithItsHistory();
    void secondProgramOnTheSameDataFolderStarts();
    void closingDuringARunKeepsItsEntriesSoFar();
    void downloadedUpdateStartsOnlyOnceTheProgramHasClosed();
    void updateAskedDuringAnUnsavedRunStartsNothingAfterCancel();
    void saveFollowsTheSaveModes();
    void runWithoutAMicrophoneIsRefusedNamingTheInput();
    void latencyTestIsKeptForItsDevicesAndNotedInTheirRuns();
    void thresholdSliderKeysMoveTheWayItIsDrawn();
    void tabFollowsTheProgramsOrderFromTheFirstPress();
    void firstStartOpensTheAudioWizardOnce();
    // Supplies the rows that everyControlShowsItsToolTip reads with QFETCH, one run of that test
    // per row.
    void everyControlShowsItsToolTip_data();
    void everyControlShowsItsToolTip();
    void endedFromOutsideTheUnsavedRunIsOfferedAtTheNextStart();
    void newAsksAboutTheUnsavedRunAndTheClient();
    void dialogCommandsWaitWhileARunIsGoing();
    void dialogsApplyWhatTheyReturn();
    void instructionDialogShowsProgressAndItsOkEndsTheSound();
    void hearingCheckEndsByItselfAndFreesTheCommands();
    void missingHearingCheckRecordingLeavesTheProgramUsable();

private:
    /// The program on the test's installation, up to the shown main window.
    void start();
    // Valid only between start() and cleanup() or a reset of m_content.
    MainWindowContent &content() { return *m_content; }
    // Moves the manual clock through the test timers, so every program timer due in the span fires
    // and program time passes only when a test calls this.
    void advanceMs(qint64 ms) { m_timers->advanceMs(ms); }
    /// The client answers `ms` after the current syllable left, which is a lead after the timer
    /// that handed it to the output.
    void answerAfterMs(qint64 ms)
    {
        // Waits until `ms` after the syllable's start: with the start at 3000000 us, now at
        // 2990000 us and 500 ms asked, it advances (3000000 + 500000 - 2990000) / 1000 = 510 ms.
        advanceMs((content().controller().syllableStartUs() + ms * 1000 - m_clock.nowUs()) / 1000);
        // The onset carries the clock's current time, so the run records the reaction time asked
        // for; preTestRunsByKeys checks 500 + 10 * i for each syllable.
        content().onAudioInput(m_clock.nowUs());
    }
    // Jumps exactly to the end of the "wait" timer, which ends the judging of the current syllable
    // so the run moves on.
    void finishVerification() { advanceMs(m_timers->msUntil("wait")); }

    QString m_demo;
    // A fresh copy of the demo installation for each test, so files one test writes never reach
    // another.
    std::unique_ptr<test::ScratchInstallation> m_installation;
    // Not reset between tests; the clock only moves forward and the timers of each session are
    // built on it.
    test::ManualClock m_clock;
    // Records every box shown and hands out the scripted answers in order.
    test::RecordingMessageBoxes m_boxes;
    // The content holds a pointer to these timers, so they must be created before the content and
    // outlive it.
    std::unique_ptr<TestTimers> m_timers;
    std::unique_ptr<MainWindowContent> m_content;
    // Built on *m_content, so it must be destroyed before the content.
    std::unique_ptr<MainWindow> m_window;
};

void MainWindowRunTest::initTestCase()
{
    // Every test runs on a copy of this demo installation, so without its recordings the whole
    // class is skipped.
    m_demo = QStringLiteral(ORVA_DEMO_DIR);
    if (!QFile::exists(m_demo + QStringLiteral("/media/de_de/Silben81/ba.wav")))
        QSKIP("the demo installation is made by the test demo.installation");
}

void MainWindowRunTest::init()
{
    // start() reads the options of this new copy, so it has to be made first.
    m_installation = std::make_unique<test::ScratchInstallation>(m_demo);
    start();
}

void MainWindowRunTest::start()
{
    StartupOptions options = m_installation->options();
    // New timers for each start, so no timer of an earlier session fires into this one; the shared
    // clock keeps its time.
    m_timers = std::make_unique<TestTimers>(m_clock);
    options.timers = m_timers.get();
    m_boxes.boxes.clear();
    // The boxes are cleared before construction and the content reports through m_boxes, so a
    // question asked at startup takes its answer from m_boxes.answers.
    m_content = std::make_unique<MainWindowContent>(options, m_clock, m_boxes);
    m_window = std::make_unique<MainWindow>(*m_content, m_content->strings());
    // A fixed size keeps control positions and the grabbed screenshots the same from one run to
    // the next.
    m_window->resize(1200, 860);
    // QVERIFY inside a helper returns from start() only; the calling test goes on but is marked
    // failed.
    QVERIFY(m_content->onCreate(m_window.get()));
    m_window->show();
    // Key events and focus reach the window only once it is exposed; onShown follows, in the same
    // order as a real start.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_content->onShown();
    // Makes the main window active, so the key clicks sent to it reach its shortcuts.
    m_window->activateWindow();
    // Drops the boxes of the start but keeps the scripted answers, which
    // endedFromOutsideTheUnsavedRunIsOfferedAtTheNextStart uses to answer a question asked during
    // start().
    m_boxes.boxes.clear();
}

void MainWindowRunTest::cleanup()
{
    // The window refers to the content and the content to the timers, so they go in that order;
    // the installation's files are removed last.
    m_window.reset();
    m_content.reset();
    m_timers.reset();
    m_installation.reset();
}

void MainWindowRunTest::birthdayMaskTakesDigitsAndJumpsOverTheDots()
{
    // The birthday field shows the mask's placeholders until digits are typed.
    auto *birthday = qobject_cast<QLineEdit *>(content().child(1029));
    QCOMPARE(birthday->text(), QStringLiteral("tt.mm.jjjj"));
    birthday->setFocus();
    birthday->setCursorPosition(0);
    // Eight digits fill the mask and the cursor jumps over each dot: "17051980" becomes
    // "17.05.1980", which also sets the client's birthday.
    QTest::keyClicks(birthday, QStringLiteral("17051980"));
    QCOMPARE(birthday->text(), QStringLiteral("17.05.1980"));
    QCOMPARE(content().experiment().client().birthday(), ORVA_Date(17, 5, 1980));
    QTest::keyClick(birthday, Qt::Key_4); // a ninth digit is ignored
    QCOMPARE(birthday->text(), QStringLiteral("17.05.1980"));
    // A letter is refused even where a digit would still be taken.
    QTest::keyClick(birthday, Qt::Key_X);
    QCOMPARE(birthday->text(), QStringLiteral("17.05.1980"));
    // Position 3 is just after the first dot; Backspace skips the dot, clears the second digit to
    // "_" and leaves the cursor at 1.
    birthday->setCursorPosition(3);
    QTest::keyClick(birthday, Qt::Key_Backspace);
    QCOMPARE(birthday->text(), QStringLiteral("1_.05.1980"));
    QCOMPARE(birthday->cursorPosition(), 1);
}

void MainWindowRunTest::nameFieldsDropDigitsAndTakeBlanksOutsideJudging()
{
    auto *lastName = qobject_cast<QLineEdit *>(content().child(1028));
    lastName->setFocus();
    // The digit 7 is dropped and the blank kept, since no syllable is being judged; the umlauts
    // arrive through typeText.
    typeText(lastName, QStringLiteral("Mül7ler Lüd"));
    QCOMPARE(lastName->text(), QStringLiteral("Müller Lüd"));
    QCOMPARE(content().experiment().client().lastName(),
             std::optional<QString>(QStringLiteral("Müller Lüd")));
    auto *firstName = qobject_cast<QLineEdit *>(content().child(1027));
    firstName->setFocus();
    // Letters and the hyphen are all kept, and the typed name reaches the client at once.
    QTest::keyClicks(firstName, QStringLiteral("Anna-Lena"));
    QCOMPARE(content().experiment().client().firstName(),
             std::optional<QString>(QStringLiteral("Anna-Lena")));
    // The program's own setting of a text is no input.
    firstName->setText(QStringLiteral("Programm"));
    QCOMPARE(content().experiment().client().firstName(),
             std::optional<QString>(QStringLiteral("Anna-Lena")));
}

void MainWindowRunTest::menuFollowsTheProgramState()
{
    // Reads whether the menu action of a command id is enabled.
    const auto enabled = [&](int command) { return m_window->menuAction(command)->isEnabled(); };
    // Before any run, 32787 and 32838 are open while 32792 and 32778 are closed; the run that F6
    // starts turns these round.
    QVERIFY(enabled(32787) && enabled(32838) && !enabled(32792) && !enabled(32778));
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    // F6 starts a pre-test, and the program first waits in Delay before the first syllable.
    QCOMPARE(content().controller().programState(), ProgramState::Delay);
    QVERIFY(!enabled(32787) && !enabled(32838) && enabled(32792) && !enabled(32776));
    QVERIFY(content().child(1019)->isVisible()); // the run buttons are shown
    // F8 ends the run early; the run buttons go and the evaluation takes their place.
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QCOMPARE(content().controller().programState(), ProgramState::ExpCompleted);
    QVERIFY(enabled(32787) && enabled(32838) && !enabled(32792));
    QVERIFY(!content().child(1019)->isVisible());
    QVERIFY(content().child(1022)->isVisible()); // the evaluation after a run
}

void MainWindowRunTest::preTestRunsByKeys()
{
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QVERIFY(!content().isGuideShown());
    // After 2250 ms the first syllable has been handed out and the program waits for the client's
    // answer.
    advanceMs(2250);
    QCOMPARE(content().controller().programState(), ProgramState::WaitForAudio);
    int presented = 0;
    // i counts the syllables whose result stays, presented counts every presentation; the syllable
    // Delete repeats adds one presentation but no result.
    for (int i = 0; i < 12; ++presented) {
        // Answers take 500, 510, 520 ms and so on, so each stored reaction time shows the index of
        // its syllable.
        answerAfterMs(500 + 10 * i);
        QCOMPARE(content().controller().programState(), ProgramState::WaitForKey);
        auto *wrong = qobject_cast<QPushButton *>(content().child(1019));
        QVERIFY(wrong->isEnabled());
        // At the third syllable Space judges it wrong; presented equals i only before any repeat,
        // so this case and the Delete case each happen once.
        if (i == 2 && presented == 2) {
            QTest::keyClick(m_window.get(), Qt::Key_Space);
        } else if (i == 4 && presented == 4) {
            QTest::keyClick(m_window.get(), Qt::Key_Delete); // presented once more
            finishVerification();
            continue;
        }
        finishVerification();
        ++i;
    }
    // Twelve results and one repeated presentation give 13.
    QCOMPARE(presented, 13);
    const ORVA_Experiment &experiment = content().experiment();
    QCOMPARE(content().controller().runState(), RunState::Finished);
    QCOMPARE(content().controller().panelText().stateText(), QStringLiteral("komplett"));
    QCOMPARE(experiment.sequence().at(2).result, int(Wrong));
    QCOMPARE(experiment.sequence().at(4).result, int(Right));
    QCOMPARE(experiment.sequence().at(4).reactionTime, 540);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(experiment.sequence().at(i).reactionTime, 500 + 10 * i);
    // The statistics count the twelve results, not the thirteen presentations.
    QCOMPARE(experiment.statistics()[0].count, 12);
    // The screenshot goes to artefacts in the working folder, which mkpath creates if it is
    // missing.
    QDir().mkpath(QStringLiteral("artefacts"));
    m_window->grab().save(QStringLiteral("artefacts/pre-test-finished.png"));
}

void MainWindowRunTest::runButtonsFollowWhatHappensInTheRun()
{
    QWidget *wrong = content().child(int(RunButton::Wrong));
    QWidget *reject = content().child(int(RunButton::Reject));
    QWidget *abort = content().child(int(RunButton::Abort));
    // Gives W, R and A for the wrong, reject and abort buttons when each is enabled and '-' when
    // not, for example "W-A".
    const auto buttons = [&] {
        return QString::fromLatin1("%1%2%3")
            .arg(wrong->isEnabled() ? 'W' : '-')
            .arg(reject->isEnabled() ? 'R' : '-')
            .arg(abort->isEnabled() ? 'A' : '-');
    };
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    // The wrong button opens with the run, as it always has; it has nothing to judge yet.
    QCOMPARE(buttons(), QStringLiteral("W-A"));
    advanceMs(2250);
    QCOMPARE(content().controller().programState(), ProgramState::WaitForAudio);
    answerAfterMs(600);
    // With an answer to judge, all three buttons are open.
    QCOMPARE(buttons(), QStringLiteral("WRA"));
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    // Judged wrong by Space: wrong and reject close until the next syllable.
    QCOMPARE(buttons(), QStringLiteral("--A"));
    finishVerification();
    // The next syllable: nothing to judge until its answer, and no answer cannot be wrong.
    QCOMPARE(content().controller().programState(), ProgramState::WaitForAudio);
    QCOMPARE(buttons(), QStringLiteral("--A"));
    // The whole answer window plus the schedule lead passes without an answer, so the syllable
    // goes to judging with only reject open.
    advanceMs(content().experiment().answerWindow() + SyllableClock::kScheduleLeadMs);
    QCOMPARE(content().controller().programState(), ProgramState::WaitForKey);
    QCOMPARE(buttons(), QStringLiteral("-RA"));
    // F8 aborts the run and every run button closes.
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QCOMPARE(content().controller().runState(), RunState::Aborted);
    QCOMPARE(buttons(), QStringLiteral("---"));
}

void MainWindowRunTest::abortKeyClosesTheTrainingReport()
{
    // The report view turns the abort button into the button that closes the report, so F8 closes
    // it and the button gets its abort text back.
    content().onCommand(Command::ReportView);
    auto *abort = qobject_cast<QPushButton *>(content().child(int(RunButton::Abort)));
    QVERIFY(abort->isEnabled());
    QCOMPARE(abort->text(), content().strings().text(Text::kCloseReportButton));
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QVERIFY(!abort->isEnabled());
    QCOMPARE(abort->text(), content().strings().text(Text::kAbortButton));
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QCOMPARE(content().controller().runState(), RunState::Empty);
    // F8 in the main view with nothing running does nothing.
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
}

void MainWindowRunTest::abortKeyEndsARunningTraining()
{
    // F4 starts a training; one syllable is answered and judged before Escape.
    QTest::keyClick(m_window.get(), Qt::Key_F4);
    advanceMs(2250);
    answerAfterMs(700);
    finishVerification();
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    // Escape aborts the training like F8, and the one syllable judged before it stays in the
    // statistics.
    QCOMPARE(content().controller().runState(), RunState::Aborted);
    QCOMPARE(content().controller().panelText().stateText(), QStringLiteral("abgebrochen"));
    QCOMPARE(content().experiment().statistics()[0].count, 1);
}

void MainWindowRunTest::spaceInANameFieldJudgesOnlyWhileJudging()
{
    auto *firstName = qobject_cast<QLineEdit *>(content().child(1027));
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    advanceMs(2250);
    firstName->setFocus();
    // While the program waits for the answer, Space in a focused name field types a blank.
    QTest::keyClick(firstName, Qt::Key_Space); // waiting for the answer: a blank in the field
    QCOMPARE(firstName->text(), QStringLiteral(" "));
    answerAfterMs(600);
    firstName->setFocus();
    // While a syllable is judged, Space in the field judges it wrong and no second blank is typed.
    QTest::keyClick(firstName, Qt::Key_Space); // judging: the syllable is wrong
    QCOMPARE(firstName->text(), QStringLiteral(" "));
    QCOMPARE(content().experiment().sequence().at(0).result, int(Wrong));
}

namespace {

// Runs a pre-test to its end: each answer comes 450 ms after the previous judging ended (the first
// 450 ms after the 2250 ms start), and no key judges, so twelve syllables finish the run.
void runWholePreTest(MainWindowContent &content,
                     test::ManualClock &clock,
                     test::ManualTimers &timers)
{
    content.onCommand(32787);
    timers.advanceMs(2250);
    for (int i = 0; i < 12; ++i) {
        timers.advanceMs(450);
        content.onAudioInput(clock.nowUs());
        // Jumps to the end of the syllable's judging so the next one starts.
        timers.advanceMs(timers.msUntil("wait"));
    }
    QCOMPARE(content.controller().runState(), RunState::Finished);
}

} // namespace

void MainWindowRunTest::savingNeedsNameAndBirthdayAndWritesTheRunFile()
{
    runWholePreTest(content(), m_clock, *m_timers);
    // Without the client's name and birthday, the save command 32778 is refused with a box and the
    // run stays unsaved.
    content().onCommand(32778);
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(141));
    QCOMPARE(content().controller().runState(), RunState::Finished);

    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.setFirstName(QStringLiteral("Anna"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    // A fixed run date fixes the file name: 17.5.2024 at 14:30 appears as 24-05-17_14-30 after
    // "Meier-Anna".
    client.runDate() = ORVA_Date(17, 5, 2024, 14, 30);
    content().onCommand(32778);
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(151));
    const QString file =
        m_installation->path(QStringLiteral("data/de_de/Meier-Anna_24-05-17_14-30-VT12.orv"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(content().controller().runState(), RunState::Saved);
    // Saving also enters the client in the client list.
    QCOMPARE(content().clientList().clients().size(), 1);
    // Once saved, the save command closes.
    QVERIFY(!m_window->menuAction(32778)->isEnabled()); // saved: nothing left to save
}

void MainWindowRunTest::saveUnderANameAddsTheExtensionOnlyWithoutADot()
{
    QStringList asked;
    QString answer;
    StartupOptions options = m_installation->options();
    // A second main window on the same installation, whose save dialog the test answers.
    cleanup();
    m_installation = std::make_unique<test::ScratchInstallation>(m_demo);
    options = m_installation->options();
    m_timers = std::make_unique<TestTimers>(m_clock);
    options.timers = m_timers.get();
    // Records what the program asks and returns the current answer; an empty answer stands for a
    // cancelled dialog.
    options.chooseSavePath = [&](const QString &folder, const QString &proposed,
                                 const QString &title, const QString &filters) {
        asked = { folder, proposed, title, filters };
        return answer;
    };
    m_content = std::make_unique<MainWindowContent>(options, m_clock, m_boxes);
    m_window = std::make_unique<MainWindow>(*m_content, m_content->strings());
    QVERIFY(m_content->onCreate(m_window.get()));
    // This window is never shown; the run and the saves go through commands only.
    runWholePreTest(content(), m_clock, *m_timers);
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    client.runDate() = ORVA_Date(17, 5, 2024, 14, 30);

    // "eigener Name" has no dot, so ".orv" is appended and the run is saved as "eigener Name.orv".
    answer = m_installation->path(QStringLiteral("data/de_de/eigener Name"));
    content().onCommand(32811);
    QCOMPARE(asked.value(0), m_installation->path(QStringLiteral("data/de_de")));
    // The proposed name has no "-Anna", since this client has no first name.
    QCOMPARE(asked.value(1), QStringLiteral("Meier_24-05-17_14-30-VT12.orv"));
    QCOMPARE(asked.value(2), QStringLiteral("Speichere orv-Datei"));
    QCOMPARE(asked.value(3), QStringLiteral("orv-Datei (*.orv);;Alle Dateien (*.*)"));
    QVERIFY(QFile::exists(answer + QStringLiteral(".orv")));
    QCOMPARE(content().controller().runState(), RunState::Saved);

    // "Ergebnis.txt" has a dot, so it is saved under exactly that name.
    answer = m_installation->path(QStringLiteral("data/de_de/Ergebnis.txt"));
    content().onCommand(32811);
    QVERIFY(QFile::exists(answer));
    // An empty answer cancels: nothing is written and no box is expected.
    answer.clear(); // cancelled
    content().onCommand(32811);

    // An existing file is replaced only when the operator says so.
    answer = m_installation->path(QStringLiteral("data/de_de/Ergebnis.txt"));
    QFile existing(answer);
    QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    existing.write("kept");
    existing.close();
    m_boxes.boxes.clear();
    // The existing file brings one question naming its path; No leaves its bytes "kept" untouched.
    m_boxes.answers = { MessageAnswer::No };
    content().onCommand(32811);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].icon, MessageIcon::Question);
    QVERIFY(m_boxes.boxes[0].text.contains(answer));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("kept"));
    existing.close();
    // Yes replaces it with the run file.
    m_boxes.answers = { MessageAnswer::Yes };
    content().onCommand(32811);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QVERIFY(existing.readAll().contains("ORVA Experiment 2.0"));
}

void MainWindowRunTest::clientWithAVeryLongNameIsSavedWithItsHistory()
{
    // 300 characters, far more than a file name part may hold.
    const QString name(300, QLatin1Char('x'));
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(name);
    client.birthday() = ORVA_Date(5, 3, 2011);
    runWholePreTest(content(), m_clock, *m_timers);
    content().onCommand(32778);
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(151));
    const QStringList runs =
        QDir(m_installation->path(QStringLiteral("data/de_de"))).entryList(QDir::Files);
    QCOMPARE(runs.size(), 1);
    RunFileContent run;
    // A result of 0 is what these tests take as a read that worked.
    QCOMPARE(RunFile::read(m_installation->path(QStringLiteral("data/de_de/")) + runs[0], 0, run),
             0);
    // The file name may be shortened, but the run file holds the whole name.
    QCOMPARE(run.client.lastName(), std::optional<QString>(name)); // the whole name inside
    UserLog history([] { return 0; });
    // The history file's name holds the name cut to kMaxNamePartBytes; each x is one byte in
    // UTF-8, so bytes and characters are the same count here.
    QVERIFY(history.load(m_installation->path(QStringLiteral("data/%1.orl"))
                             .arg(QString(ClientFiles::kMaxNamePartBytes, QLatin1Char('x')))));
    QCOMPARE(history.entries().size(), 1);
}

void MainWindowRunTest::twoRunsOfOneClientInOneMinuteAreBothKept()
{
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.setFirstName(QStringLiteral("Anna"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    const QString folder = m_installation->path(QStringLiteral("data/de_de"));
    for (int run = 0; run < 2; ++run) {
        runWholePreTest(content(), m_clock, *m_timers);
        // The first run's first syllable is Right and the second run's Wrong, so a later test can
        // tell which run was opened.
        content().experiment().sequence().at(0).result = run == 0 ? Right : Wrong;
        // Both runs get the same minute, so their file names collide and the second one is saved
        // with "-2".
        client.runDate() = ORVA_Date(17, 5, 2024, 14, 30);
        m_boxes.boxes.clear();
        content().onCommand(32778);
        QCOMPARE(m_boxes.boxes.last().text, content().strings().text(151));
    }
    // Sorted by name, "-2.orv" comes first, since '-' (0x2D) sorts before '.' (0x2E).
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             QStringList({ QStringLiteral("Meier-Anna_24-05-17_14-30-VT12-2.orv"),
                           QStringLiteral("Meier-Anna_24-05-17_14-30-VT12.orv") }));
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        RunFileContent run;
        QCOMPARE(RunFile::read(folder + QLatin1Char('/') + name, 0, run), 0);
        QCOMPARE(run.measurements.size(), 12);
    }
    QCOMPARE(content().clientList().clients().size(), 1);
    // Both runs belong to the one client.
    QCOMPARE(content().clientList().runs().value(0).size(), 2);
}

void MainWindowRunTest::databaseOpensAndDeletesExactlyTheChosenRun()
{
    // Reuses that test's body to get two runs of one client in the same minute.
    twoRunsOfOneClientInOneMinuteAreBothKept();
    const QString folder = m_installation->path(QStringLiteral("data/de_de"));
    const QString first = folder + QStringLiteral("/Meier-Anna_24-05-17_14-30-VT12.orv");
    const QString second = folder + QStringLiteral("/Meier-Anna_24-05-17_14-30-VT12-2.orv");
    // Finds a run's row by its file path, -1 when it is not listed, so the test does not rely on
    // the listing order.
    const auto rowOf = [](const ClientDatabase &database, const QString &path) {
        for (int row = 0; row < database.runCount(); ++row) {
            if (database.runAt(row)->runFile() == path)
                return row;
        }
        return -1;
    };
    test::RecordingDialogLauncher &dialogs = m_installation->dialogs;

    // Both runs match one name pattern; the one clicked is the one opened.
    dialogs.clientDatabase = [&](ClientDatabase &database, const auto &) {
        database.open();
        // When a click does not work, kNothingChosen makes the command act as if nothing was
        // chosen.
        if (!database.clickClient(0) || !database.clickRun(rowOf(database, second)))
            return int(ClientDatabase::kNothingChosen);
        return database.accept();
    };
    m_boxes.boxes.clear();
    content().onCommand(32842);
    QVERIFY(m_boxes.boxes.isEmpty());
    QCOMPARE(content().controller().programState(), ProgramState::DataLoaded);
    QCOMPARE(content().controller().runState(), RunState::Loaded);
    // Wrong at the first syllable shows it was the second run that was opened.
    QCOMPARE(content().experiment().sequence().at(0).result, int(Wrong));

    // Deleting the first leaves the second, whatever the listing order.
    dialogs.clientDatabase = [&](ClientDatabase &database, const auto &deleteRun) {
        database.open();
        if (!database.clickClient(0) || !database.clickRun(rowOf(database, first)))
            return int(ClientDatabase::kNothingChosen);
        // The callback the program hands over deletes the run; only when it reports success is the
        // list read again.
        const std::optional<ORVA_Proband> run = database.runToDelete();
        if (run && deleteRun(*run))
            database.reloadAfterDeletion();
        return database.accept();
    };
    content().onCommand(32842);
    QVERIFY(!QFile::exists(first));
    QVERIFY(QFile::exists(second));
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(306));
    // One run of the client remains in the client list.
    QCOMPARE(content().clientList().runs().value(0).size(), 1);
    // The client stayed chosen: OK continued with the client, no run was opened.
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QCOMPARE(content().experiment().client().lastName(),
             std::optional<QString>(QStringLiteral("Meier")));

    // A run whose file went after the list was read (deleted at another workstation) is not
    // replaced by another file of its minute: the operator is told that it is gone.
    dialogs.clientDatabase = [&](ClientDatabase &database, const auto &) {
        database.open();
        if (!database.clickClient(0) || !database.clickRun(0))
            return int(ClientDatabase::kNothingChosen);
        // Moves the second file to the first one's name after the list was read: the listed run's
        // file is gone, and another file of the same minute stands where the deleted one was.
        QFile::rename(second, first);
        return database.accept();
    };
    m_boxes.boxes.clear();
    content().onCommand(32842);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(971));
    // The program must not open that other file as if it were the chosen run.
    QVERIFY(content().controller().programState() != ProgramState::DataLoaded);
}

void MainWindowRunTest::runOpenedShowsItsOwnBarsAndToolTips()
{
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.setFirstName(QStringLiteral("Anna"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    runWholePreTest(content(), m_clock, *m_timers);
    // The fourth syllable is wrong, so the opened run's bars differ from those of a fresh run
    // where all are right.
    content().experiment().sequence().at(3).result = Wrong;
    client.runDate() = ORVA_Date(17, 5, 2024, 14, 30);
    QStringList saved;
    // The tool tips of the run as it was before saving, to compare with the opened run.
    for (int i = 0; i < content().experiment().sequence().count(); ++i)
        saved << PanelPainters::resultToolTipText(content().experiment(), content().strings(), i);
    content().onCommand(32778);
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(151));

    // Only one client with one run was saved, so row 0 of each is that run.
    m_installation->dialogs.clientDatabase = [](ClientDatabase &database, const auto &) {
        database.open();
        if (!database.clickClient(0) || !database.clickRun(0))
            return int(ClientDatabase::kNothingChosen);
        return database.accept();
    };
    // The scratch installation stays between the two passes, so the saved run is there in both
    // sessions.
    for (const bool runBefore : { false, true }) {
        // A new session, with or without a run of its own before the run is opened.
        m_window.reset();
        m_content.reset();
        start();
        QVERIFY(content().isGuideShown());
        if (runBefore) {
            // Its bars, all right, have tool tips of their own; the opened run's fourth is wrong.
            runWholePreTest(content(), m_clock, *m_timers);
            QCOMPARE(content().resultToolTips().size(), 12);
            QVERIFY(content().resultToolTips() != saved);
            // Opening a run over this unsaved one asks whether to save it; No drops it.
            m_boxes.answers = { MessageAnswer::No }; // not saved
        }
        content().onCommand(32842);
        QCOMPARE(content().controller().programState(), ProgramState::DataLoaded);
        QCOMPARE(content().controller().panelText().stateText(), content().strings().text(167));
        QVERIFY2(!content().isGuideShown(), runBefore ? "after a run" : "before any run");
        // The opened run's own tool tips replace those of the run before it.
        QCOMPARE(content().resultToolTips(), saved);
        if (!runBefore)
            m_window->grab().save(QStringLiteral("artefacts/run-opened-first.png"));
    }
}

void MainWindowRunTest::trainingSettingsWithoutACountLeaveTheTrainingRefused()
{
    test::RecordingDialogLauncher &dialogs = m_installation->dialogs;
    // The stub dialog sets no repetitions and reports the dialog as accepted.
    dialogs.trainingSettings = [](ORVA_Experiment &experiment) {
        experiment.client().setRepetitions(0);
        return true;
    };
    content().onCommand(32824);
    QCOMPARE(dialogs.calls.last(), QStringLiteral("training settings"));
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    m_boxes.boxes.clear();
    // With no count, the next command is refused with one box and no run starts.
    content().onCommand(32785);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(917));
    QVERIFY(!content().controller().isRunActive());
}

void MainWindowRunTest::newAsksAboutTheUnsavedRunAndTheClient()
{
    content().experiment().client().setLastName(QStringLiteral("Meier"));
    runWholePreTest(content(), m_clock, *m_timers);
    // The two answers are used in order: No to saving the finished run, then No to keeping the
    // client.
    m_boxes.answers = { MessageAnswer::No, MessageAnswer::No }; // don't save; a new client
    content().onCommand(32776);
    QCOMPARE(m_boxes.boxes.size(), 2);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(153));
    QCOMPARE(m_boxes.boxes[1].text, content().strings().text(139));
    // No to keeping the client clears its name along with the run.
    QVERIFY(!content().experiment().client().lastName());
    QCOMPARE(content().controller().runState(), RunState::Empty);
    QCOMPARE(content().controller().programState(), ProgramState::Idle);

    // An aborted run with the save mode "when complete" is not asked about.
    content().experiment().client().setLastName(QStringLiteral("Meier"));
    // F6 then F8 aborts at once; with the default save mode an aborted run is not offered for
    // saving, so only the client is asked about.
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    m_boxes.boxes.clear();
    m_boxes.answers = { MessageAnswer::Yes }; // the same client
    content().onCommand(32776);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(139));
    QCOMPARE(content().experiment().client().lastName(),
             std::optional<QString>(QStringLiteral("Meier")));
}

void MainWindowRunTest::dialogCommandsWaitWhileARunIsGoing()
{
    // During the countdown no box may take the verdict keys away, and no dialog opens.
    content().onCommand(32787);
    QVERIFY(content().controller().isRunActive());
    m_boxes.boxes.clear();
    // Ten command ids are tried during the countdown; none may show a box, open a dialog or start
    // a program.
    for (int command : { 32829, 32824, 32842, 32838, 32841, 32827, 32828, 32816, 32781, 32818 })
        content().onCommand(command);
    // F5 and F9 start the instruction and the hearing check elsewhere in these tests; here neither
    // starts.
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QTest::keyClick(m_window.get(), Qt::Key_F9);
    QVERIFY(m_boxes.boxes.isEmpty());
    QVERIFY(m_installation->dialogs.calls.isEmpty());
    QVERIFY(m_installation->programs.started.isEmpty());
    QVERIFY(content().controller().isRunActive());
}

void MainWindowRunTest::dialogsApplyWhatTheyReturn()
{
    test::RecordingDialogLauncher &dialogs = m_installation->dialogs;
    // Command 104 opens the about dialog, which the launcher records by name.
    content().onCommand(104);
    QCOMPARE(dialogs.calls, QStringList { QStringLiteral("about") });

    // The language: the material and the client list of the chosen language.
    dialogs.language = { true, EN_UK };
    content().onCommand(32841);
    QCOMPARE(dialogs.calls.last(), QStringLiteral("language 0"));
    QCOMPARE(content().experiment().expLanguage(), int(EN_UK));
    QCOMPARE(content().settings().expLanguage, int(EN_UK));
    QCOMPARE(content().experiment().material().languageCode(), QStringLiteral("en_uk"));
    // Empty values report the dialog as cancelled, so the language stays.
    dialogs.language = {};
    content().onCommand(32841); // Abbrechen keeps it
    QCOMPARE(content().experiment().expLanguage(), int(EN_UK));

    // The options: the modes reach the run controller, the folder the client list.
    QDir(m_installation->path(QString())).mkpath(QStringLiteral("elsewhere/en_uk"));
    dialogs.optionsAccepted = true;
    dialogs.options = OptionValues::fromSettings(content().settings());
    // Pre-test save mode 0 arrives at the controller as FileRule::Never in saveMode[0].
    dialogs.options.preTestSaveMode = 0;
    dialogs.options.dataDirectory = m_installation->path(QStringLiteral("elsewhere"));
    m_boxes.boxes.clear();
    content().onCommand(32838);
    QCOMPARE(content().controller().fileRules().saveMode[0], FileRule::Never);
    QCOMPARE(content().settings().dataDirectory, dialogs.options.dataDirectory);
    QVERIFY(m_boxes.boxes.isEmpty()); // the folder exists: no question

    // A folder that is not there is asked about after the dialog; No keeps it.
    dialogs.options.dataDirectory = m_installation->path(QStringLiteral("nowhere"));
    m_boxes.answers = { MessageAnswer::No };
    content().onCommand(32838);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QVERIFY(m_boxes.boxes[0].text.contains(dialogs.options.dataDirectory));

    // The help through the desktop, a box when it cannot be opened; a mixer that cannot be
    // started says so.
    dialogs.helpOpens = false;
    m_boxes.boxes.clear();
    content().onCommand(32836);
    QCOMPARE(dialogs.calls.last(), QStringLiteral("help"));
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].text, content().strings().text(137));
    // The mixer is recorded as started but reports failure, and the box names the command's text.
    m_installation->programs.startsPrograms = false;
    content().onCommand(32827);
    QCOMPARE(m_installation->programs.started,
             QList<ExternalProgram> { ExternalProgram::PlaybackMixer });
    QCOMPARE(m_boxes.boxes.size(), 2);
    QVERIFY(m_boxes.boxes[1].text.contains(m_window->commandText(32827)));
}

void MainWindowRunTest::instructionDialogShowsProgressAndItsOkEndsTheSound()
{
    const auto enabled = [&](int command) { return m_window->menuAction(command)->isEnabled(); };
    ModelessSlot &slot = m_installation->dialogs.slot;
    // A child of ten hears the child's instruction.
    ORVA_Proband &client = content().experiment().client();
    // A birthday ten years before the year of the run makes the client a child of ten.
    client.birthday() = ORVA_Date(1, 1, client.runDate().year - 10);
    // F5 starts the instruction, shown in the one modeless slot.
    QTest::keyClick(m_window.get(), Qt::Key_F5);
    QCOMPARE(content().controller().programState(), ProgramState::OtherAudio);
    QPointer<InstructionDialog> dialog = dynamic_cast<InstructionDialog *>(slot.dialog());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible() && !dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ORVA: Einweisung"));
    QVERIFY(dialog->isRepainting());
    // No run, no second playback and no settings while it plays.
    QVERIFY(!enabled(32787) && !enabled(32781) && !enabled(32818) && !enabled(32838));
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    // F6 and F9 change nothing while the instruction sounds.
    QTest::keyClick(m_window.get(), Qt::Key_F9);
    QCOMPARE(content().controller().programState(), ProgramState::OtherAudio);
    QVERIFY(m_installation->dialogs.calls.isEmpty()); // no notice of the hearing check

    // The bar: empty at the start, half at half the recording, full at its end and after.
    const QRect bar = dialog->progressBarRect();
    QCOMPARE(dialog->progressBar()->geometry(), bar);
    QCOMPARE(bar.left(), 20);
    QCOMPARE(bar.width(), dialog->width() - 40);
    QCOMPARE(bar.height(), 20);
    QCOMPARE(dialog->filledWidth(), 0);
    // The demo's child instruction is some seconds long; its length comes from its header here.
    QFile recording(m_installation->path(QStringLiteral("media/de_de/child_in.wav")));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    // Reads the plain 44-byte header: the byte rate is at offset 28 and the data size at offset
    // 40, both little-endian.
    const QByteArray header = recording.read(44);
    QCOMPARE(header.mid(36, 4), QByteArray("data")); // the plain header sox writes
    const qint64 dataBytes = qFromLittleEndian<quint32>(header.constData() + 40);
    const qint64 bytesPerSecond = qFromLittleEndian<quint32>(header.constData() + 28);
    // Length in ms = data bytes * 1000 / bytes per second; for example 176400 bytes at 88200 bytes
    // per second give 2000 ms.
    const qint64 lengthMs = dataBytes * 1000 / bytesPerSecond;
    QVERIFY(lengthMs > 1000);
    // lengthMs * 500 us is half the length in time, so the filled width must be within 1 px of
    // half the bar.
    m_clock.advanceUs(lengthMs * 500);
    QVERIFY2(qAbs(dialog->filledWidth() - bar.width() / 2) <= 1,
             qPrintable(QString::number(dialog->filledWidth())));
    m_clock.advanceUs(lengthMs * 500);
    QCOMPARE(dialog->filledWidth(), bar.width());
    // Ten more seconds past the end leave the bar full.
    m_clock.advanceMs(10'000);
    QCOMPARE(dialog->filledWidth(), bar.width());
    // Still playing: the instruction ends only with its dialog.
    QCOMPARE(content().controller().programState(), ProgramState::OtherAudio);

    // Return presses OK: idle again, the slot free at once, the dialog deleted by the event loop.
    QTest::keyClick(dialog, Qt::Key_Return);
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QVERIFY(!slot.isOpen());
    QVERIFY(enabled(32787) && enabled(32781) && enabled(32838));
    QTRY_VERIFY(dialog.isNull());
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QVERIFY(content().controller().isRunActive());
}

void MainWindowRunTest::hearingCheckEndsByItselfAndFreesTheCommands()
{
    // F9 shows two notices through the launcher and plays the hearing check without a dialog of
    // its own.
    QTest::keyClick(m_window.get(), Qt::Key_F9);
    QCOMPARE(m_installation->dialogs.calls,
             (QStringList { QStringLiteral("notice 145"), QStringLiteral("notice 207") }));
    QCOMPARE(content().controller().programState(), ProgramState::OtherAudio);
    QVERIFY(!m_installation->dialogs.slot.isOpen()); // no dialog of its own
    QVERIFY(!m_window->menuAction(32787)->isEnabled());
    // Time left on the hearing check's timer; the state changes exactly when it fires, not 1 ms
    // before.
    const qint64 untilEnd = m_timers->msUntil("hearing check");
    QVERIFY(untilEnd > 1000);
    advanceMs(untilEnd - 1);
    QCOMPARE(content().controller().programState(), ProgramState::OtherAudio);
    advanceMs(1);
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QVERIFY(!m_timers->isRunning("hearing check"));
    QVERIFY(m_window->menuAction(32787)->isEnabled());
    QVERIFY(m_boxes.boxes.isEmpty());
}

void MainWindowRunTest::missingHearingCheckRecordingLeavesTheProgramUsable()
{
    // The installation's recordings, all but the hearing check's.
    const QString media = m_installation->path(QStringLiteral("media"));
    // QFile::remove does not remove a folder, so this succeeds only while media is a link or file;
    // the demo's recordings are not touched.
    QVERIFY(QFile::remove(media));
    QVERIFY(QDir().mkpath(media));
    const QDir demoMedia(m_demo + QStringLiteral("/media"));
    // Every entry is linked again except Hoertest01.wav, so only the hearing check's recording is
    // missing.
    for (const QString &entry : demoMedia.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry != QStringLiteral("Hoertest01.wav"))
            QVERIFY(QFile::link(demoMedia.filePath(entry), media + u'/' + entry));
    }
    QList<qsizetype> boxesAtNotices;
    // Records how many boxes had been shown as each notice appeared; {0, 0} shows both notices
    // come before any error box.
    m_installation->dialogs.noticeShown = [&](int) { boxesAtNotices << m_boxes.boxes.size(); };

    QTest::keyClick(m_window.get(), Qt::Key_F9);
    QCOMPARE(m_installation->dialogs.calls,
             (QStringList { QStringLiteral("notice 145"), QStringLiteral("notice 207") }));
    QCOMPARE(boxesAtNotices, (QList<qsizetype> { 0, 0 }));
    QStringList texts;
    for (const auto &box : m_boxes.boxes)
        texts << box.text;
    QCOMPARE(m_boxes.boxes.size(), 2);
    // The first box comes from the WAV loader, the second from the program itself.
    QVERIFY2(texts[0].startsWith(QStringLiteral("Load WAV-File: Couldnt create file handle")),
             qPrintable(texts[0]));
    QCOMPARE(texts[1], QStringLiteral("Audiodatei für Hörtest nicht gefunden."));
    QCOMPARE(m_boxes.boxes[1].title, QStringLiteral("ORVA Fehler"));
    QCOMPARE(m_boxes.boxes[1].icon, MessageIcon::Error);

    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QVERIFY(m_window->menuAction(32787)->isEnabled());
    QVERIFY(!m_timers->isRunning("hearing check"));
    // After the failure a pre-test still starts.
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QVERIFY(content().controller().isRunActive());
    QCOMPARE(content().experiment().mode(), PreTest);
    // The launcher outlives this test function, so the callback that refers to its locals is
    // removed.
    m_installation->dialogs.noticeShown = nullptr;
}

void MainWindowRunTest::secondProgramOnTheSameDataFolderStarts()
{
    // Workstations share one data folder: a second program on it starts beside the first (the
    // files are locked one by one as they are written), without a box.
    StartupOptions options = m_installation->options();
    // Declared before the second content, so it is destroyed after it.
    TestTimers timers(m_clock);
    options.timers = &timers;
    m_boxes.boxes.clear();
    MainWindowContent second(options, m_clock, m_boxes);
    MainWindow window(second, second.strings());
    QVERIFY(second.onCreate(&window));
    // An exit code of 0 means the start was not refused.
    QCOMPARE(second.exitCode(), 0);
    for (const auto &box : m_boxes.boxes)
        QVERIFY2(box.icon != MessageIcon::Error, qPrintable(box.text));
    // The second program reads the same client list as the first.
    QCOMPARE(second.clientList().clients().size(), content().clientList().clients().size());
}

void MainWindowRunTest::firstStartOpensTheAudioWizardOnce()
{
    // The scratch installation starts as a first start, with the audio introduction still due.
    QVERIFY(content().settings().doAudioIntro);
    advanceMs(1000); // the first-run help is due one second after the start
    // No run was started by the first-run help.
    QVERIFY(!m_timers->isRunning("wait"));
    QVERIFY(dynamic_cast<AudioSetupDialog *>(m_installation->dialogs.slot.dialog()));
    QCOMPARE(content().controller().programState(), ProgramState::TestAudio);
    QVERIFY(!content().settings().doAudioIntro); // shown, so not again at the next start
    QVERIFY(m_installation->dialogs.calls.isEmpty()); // the first-steps dialog waits
    // The level meter keeps running beside it.
    QVERIFY(m_timers->isRunning("level meter"));
}

void MainWindowRunTest::everyControlShowsItsToolTip_data()
{
    // Each row pairs a control's id with the text id its tool tip must show.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("text");
    QTest::newRow("last name") << 1028 << 194;
    QTest::newRow("first name") << 1027 << 193;
    QTest::newRow("birthday") << 1029 << 195;
    QTest::newRow("comment") << 1031 << 197;
    QTest::newRow("threshold") << 1010 << 198;
    QTest::newRow("level meter") << 1048 << 177;
}

void MainWindowRunTest::everyControlShowsItsToolTip()
{
    QFETCH(int, id);
    QFETCH(int, text);
    QWidget *control = content().child(id);
    QVERIFY(control && control->isVisible());
    // A text box takes the mouse on its viewport, so the move goes there.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        control = area->viewport(); // where a text box gets its mouse
    const QPoint inside = control->rect().center();
    // A move with no button rests the mouse in the control's centre.
    QMouseEvent move(QEvent::MouseMove, inside, control->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
    // The tool tip's delay runs on the test timers, so advancing them past a second shows it.
    advanceMs(1100); // the tip shows after the mouse rested a second
    QLabel *box = nullptr;
    // The tool tip is a top-level label named "toolTip"; the last match found is kept.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("toolTip"))
            box = qobject_cast<QLabel *>(widget);
    }
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), content().strings().text(text));
}

void MainWindowRunTest::tabFollowsTheProgramsOrderFromTheFirstPress()
{
    QWidget *canvas = m_window->canvas();
    canvas->setFocus();
    // Focus changes only in the active window, so the test waits until it is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(canvas->hasFocus());
    // last name, first name, birthday, threshold, comment, and round again
    for (int id : { 1028, 1027, 1029, 1010, 1031, 1028 }) {
        // Each Tab goes from the widget that has focus now, so the order is the program's and not
        // the order the widgets were made in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(content().child(id)->hasFocus(), qPrintable(QString::number(id)));
    }
    canvas->setFocus();
    QTRY_VERIFY(canvas->hasFocus());
    QTest::keyClick(canvas, Qt::Key_Backtab, Qt::ShiftModifier); // from no field: the first
    QVERIFY(content().child(1028)->hasFocus());
    // Shift+Tab from the first field wraps round to the last, the comment.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(content().child(1031)->hasFocus());
}

void MainWindowRunTest::thresholdSliderKeysMoveTheWayItIsDrawn()
{
    auto *slider = qobject_cast<QSlider *>(content().child(1010));
    QVERIFY(slider);
    QCOMPARE(content().settings().threshold, -40);
    slider->setFocus();
    // Takes the handle's centre from the style, as QSlider draws it, so the test checks where the
    // thumb is drawn and not only the value.
    const auto thumbY = [&] {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Vertical;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        // As QSlider fills it: a vertical slider is drawn upside down unless inverted.
        option.upsideDown = !slider->invertedAppearance();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center()
            .y();
    };
    const int before = thumbY();
    // Five Down presses take the threshold from -40 to -45, one step each.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(slider, Qt::Key_Down);
    QCOMPARE(content().settings().threshold, -45); // lower on the scale: quieter onsets count
    QVERIFY2(thumbY() > before, "Down moves the thumb down");
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(slider, Qt::Key_Up);
    QCOMPARE(content().settings().threshold, -40);
    // Five Up presses bring both the value and the thumb back.
    QCOMPARE(thumbY(), before);
}

void MainWindowRunTest::runWithoutAMicrophoneIsRefusedNamingTheInput()
{
    // A sound session whose output plays into nothing and that has no input at all.
    AudioSession session(m_clock);
    // An output that plays into nothing, and the session has no input.
    session.setOutput(makeAudioOutput(QStringLiteral("none"), m_clock));
    QVERIFY(session.startOutput().isOk());
    // The content keeps this pointer, so it is taken back before the session goes out of scope.
    content().setAudioSession(&session);
    m_boxes.boxes.clear();
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QCOMPARE(content().controller().programState(), ProgramState::Idle);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].icon, MessageIcon::Warning);
    // The warning names the input setting that gave no microphone.
    QVERIFY2(m_boxes.boxes[0].text.contains(
                 content().strings().text(911).arg(content().audioInputSetting())),
             qPrintable(m_boxes.boxes[0].text));
    // The start of text 910 must not appear, so only the one message is shown.
    QVERIFY(!m_boxes.boxes[0].text.contains(content().strings().text(910).left(20)));
    content().setAudioSession(nullptr);
}

void MainWindowRunTest::latencyTestIsKeptForItsDevicesAndNotedInTheirRuns()
{
    // A loop of 12.5 ms from the output back into the input, both timed exactly.
    test::SoundLoop loop(m_clock, 551);
    QVERIFY(loop.session.startOutput().isOk());
    content().setAudioSession(&loop.session);
    // onShown again, so the capture starts on the loop's input.
    content().onShown(); // the capture starts on the session's input
    QVERIFY(m_window->menuAction(32850)->isEnabled());

    test::RecordingDialogLauncher &dialogs = m_installation->dialogs;
    // The stub runs the whole self-test at once: it starts, the loop plays for the test's length,
    // the result must be Measured and keep must store the calibration.
    dialogs.latencyTest = [&](LatencySelfTest &test) {
        QVERIFY(test.start());
        loop.play(test.durationMs());
        QCOMPARE(int(test.finish().outcome), int(LatencyProbe::Outcome::Measured));
        QVERIFY(test.keep().ok());
    };
    content().onCommand(32850);
    QCOMPARE(dialogs.calls.last(), QStringLiteral("latency-test"));
    // Read back from the registry, the calibration is tied to the output "scripted" and the input
    // "exact input" and lies within 0.03 ms of 12.494.
    const LatencyCalibration kept =
        LatencyCalibration::read(Registry(m_installation->options().registry));
    QVERIFY(kept.isFor(QStringLiteral("scripted"), QStringLiteral("exact input")));
    QVERIFY(std::abs(kept.offsetMs - 12.494) < 0.03);

    // A run on these devices says in its comment what was taken off.
    m_boxes.boxes.clear();
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QVERIFY(m_boxes.boxes.isEmpty());
    // The run's comment notes the offset taken off.
    QVERIFY2(content().experiment().comment().contains(QStringLiteral("12.49")),
             qPrintable(content().experiment().comment()));
    // The latency test is closed while the run goes.
    QVERIFY(!m_window->menuAction(32850)->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_F8);

    // On another microphone the operator is asked first; "No" starts nothing.
    loop.input->name = QStringLiteral("PulseAudio source usb-headset");
    m_boxes.answers = { MessageAnswer::No };
    const ProgramState before = content().controller().programState();
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    QCOMPARE(m_boxes.boxes.size(), 1);
    QVERIFY(m_boxes.boxes[0].text.contains(QStringLiteral("usb-headset")));
    QCOMPARE(content().controller().programState(), before);
    QCOMPARE(content().controller().runState(), RunState::Aborted);
    // Taken back before the loop and its session go out of scope.
    content().setAudioSession(nullptr);
}

void MainWindowRunTest::saveFollowsTheSaveModes()
{
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    const QDir folder(m_installation->path(QStringLiteral("data/de_de")));
    const auto saveEnabled = [&] { return m_window->menuAction(32778)->isEnabled(); };
    const auto saveAsEnabled = [&] { return m_window->menuAction(32811)->isEnabled(); };

    // "Only a complete run" (the default): an aborted pre-test is not offered for saving.
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    advanceMs(2250);
    answerAfterMs(600);
    finishVerification();
    QTest::keyClick(m_window.get(), Qt::Key_F8);
    QCOMPARE(content().controller().runState(), RunState::Aborted);
    // The aborted run under the default mode leaves both save commands closed, and the save
    // command run anyway writes nothing.
    QVERIFY(!saveEnabled() && !saveAsEnabled());
    content().onCommand(32778);
    QVERIFY(folder.entryList(QDir::Files).isEmpty());

    // "Never": not even a complete one.
    RunFileRules rules = content().controller().fileRules();
    // Every entry of the save modes is set to Never.
    rules.saveMode = { FileRule::Never, FileRule::Never, FileRule::Never };
    content().controller().setFileRules(rules);
    runWholePreTest(content(), m_clock, *m_timers);
    QVERIFY(!saveEnabled() && !saveAsEnabled());
    content().onCommand(32778);
    QVERIFY(folder.entryList(QDir::Files).isEmpty());
    // Closing asks nothing, since no run may be saved.
    QVERIFY(m_window->close()); // and no question at the exit
    QVERIFY(m_boxes.boxes.isEmpty());
}

void MainWindowRunTest::closingDuringARunKeepsItsEntriesSoFar()
{
    content().experiment().client().setLastName(QStringLiteral("Meier"));
    QTest::keyClick(m_window.get(), Qt::Key_F6);
    advanceMs(2250);
    for (int i = 0; i < 3; ++i) {
        answerAfterMs(600);
        finishVerification();
    }
    // The fourth answer is still being judged when the window closes.
    answerAfterMs(500); // the fourth syllable is being judged when the window closes
    QVERIFY(m_window->close());
    // Closing clears the run.
    QCOMPARE(content().controller().runState(), RunState::Empty);
    UserLog history([] { return 0; });
    // The history is named after the last name alone and holds one entry with only the three
    // syllables judged before the close.
    QVERIFY(history.load(m_installation->path(QStringLiteral("data/Meier.orl"))));
    QCOMPARE(history.entries().size(), 1);
    QCOMPARE(history.entries()[0].presented, 3);
}

namespace {

/// An update folder in the installation holding a checked patch that the update program has
/// announced as `version`, with "downloading" as given.
void announceUpdate(const test::ScratchInstallation &installation,
                    const QByteArray &version,
                    const QByteArray &downloading)
{
    // Creates update and its extract folder in one call.
    QDir(installation.path(QStringLiteral("update"))).mkpath(QStringLiteral("extract"));
    const QString patch = installation.path(QStringLiteral("update/extract/patch.run"));
    QFile script(patch);
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The patch is a shell script that only exits with 0.
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(script.open(QIODevice::ReadOnly));
    // The SHA-256 hex of the bytes read back from the file, so version.ini carries the hash of
    // exactly what is on disk.
    const QByteArray hash =
        QCryptographicHash::hash(script.readAll(), QCryptographicHash::Sha256).toHex();
    QFile ini(installation.path(QStringLiteral("update/version.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // version.ini is written with CRLF line ends and names the patch, its hash and the download
    // state.
    ini.write("[VersionInfo]\r\nCurrentVersion=" + version
              + "\r\nPatchName=patch.run\r\n"
                "PatchSHA256="
              + hash + "\r\ndownloading=" + downloading + "\r\n[VersionInfo]\r\n");
}

} // namespace

void MainWindowRunTest::downloadedUpdateStartsOnlyOnceTheProgramHasClosed()
{
    announceUpdate(*m_installation, "3.2.0", "yes");
    // Yes answers the update question that the first tick raises.
    m_boxes.answers << MessageAnswer::Yes;
    // One ms of timer time is enough for the program's update check to run.
    advanceMs(1); // the update begins from the running program
    QCOMPARE(m_boxes.boxes.size(), 1);
    QCOMPARE(m_boxes.boxes[0].title, QStringLiteral("Update"));
    QVERIFY(!m_window->isVisible()); // closed as by the operator
    // The patch is kept to be started after the program has closed.
    const UpdateManager::Patch patch = content().patchToStart();
    QVERIFY(patch.isSet());
    QCOMPARE(QFileInfo(patch.path).fileName(), QStringLiteral("patch.run"));
    // A waiting update is offered, the update program is not started again.
    QVERIFY(!m_installation->programs.started.contains(ExternalProgram::UpdateProgram));
}

void MainWindowRunTest::updateAskedDuringAnUnsavedRunStartsNothingAfterCancel()
{
    // With the download state unknown, the program starts the update program and keeps asking its
    // state.
    announceUpdate(*m_installation, "3.1.31", "unknown");
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    advanceMs(1);
    QCOMPARE(m_installation->programs.started,
             QList<ExternalProgram>({ ExternalProgram::UpdateProgram }));
    runWholePreTest(content(), m_clock, *m_timers); // polled meanwhile: no answer yet
    QVERIFY(m_boxes.boxes.isEmpty());

    // The update program has downloaded a newer version: the next ticks see it and ask.
    announceUpdate(*m_installation, "3.2.0", "yes");
    // Yes to the update, then Cancel to the question about the unsaved run, so no patch is set and
    // the window stays.
    m_boxes.answers << MessageAnswer::Yes << MessageAnswer::Cancel;
    advanceMs(2000);
    QCOMPARE(m_boxes.boxes.size(), 2);
    QCOMPARE(m_boxes.boxes[1].buttons, MessageButtons::YesNoCancel); // the unsaved run
    QVERIFY(m_window->isVisible());
    QVERIFY(!content().patchToStart().isSet());
    QCOMPARE(content().controller().runState(), RunState::Finished);
    // Five more seconds bring no further question in this session.
    advanceMs(5000); // and nothing more is asked in this session
    QCOMPARE(m_boxes.boxes.size(), 2);
}

void MainWindowRunTest::endedFromOutsideTheUnsavedRunIsOfferedAtTheNextStart()
{
    ORVA_Proband &client = content().experiment().client();
    client.setLastName(QStringLiteral("Meier"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    runWholePreTest(content(), m_clock, *m_timers);
    content().experiment().client().runDate() = ORVA_Date(17, 5, 2024, 14, 30);
    // The unsaved run is written here when the program is ended from outside.
    const QString kept = content().unsavedRunPath();
    // Ending from outside writes the unsaved run to its file without any box.
    content().onTerminate();
    QVERIFY(QFile::exists(kept));
    QVERIFY(m_boxes.boxes.isEmpty()); // nobody is asked anything

    // The next start asks; "Yes" opens the run as it was, ready to be saved.
    m_window.reset();
    m_content.reset();
    QVERIFY(QFile::exists(m_installation->path(QStringLiteral("bin/ORVA.ini"))));
    m_boxes.answers = { MessageAnswer::Yes };
    // The new start asks about the kept run; Yes loads it and removes the kept file.
    start();
    QVERIFY(m_boxes.answers.isEmpty()); // the question was asked and answered
    QVERIFY(!QFile::exists(kept));
    QCOMPARE(content().experiment().client().lastName(),
             std::optional<QString>(QStringLiteral("Meier")));
    QCOMPARE(content().controller().runState(), RunState::Finished);
    QCOMPARE(content().experiment().sequence().count(), 12);
    QVERIFY(!content().isGuideShown()); // its bars, with a tool tip each
    QCOMPARE(content().resultToolTips().size(), 12);
    QVERIFY(m_window->menuAction(32778)->isEnabled());
    // The reopened run saves under a name without a first name, since this client has none.
    content().onCommand(32778);
    QCOMPARE(m_boxes.boxes.last().text, content().strings().text(151));
    QVERIFY(QFile::exists(
        m_installation->path(QStringLiteral("data/de_de/Meier_24-05-17_14-30-VT12.orv"))));

    // A kept run that the file reader takes but the run model cannot open (a syllable that is
    // not in the stock) is left where it is, not thrown away after "Yes".
    runWholePreTest(content(), m_clock, *m_timers);
    content().onTerminate();
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    // Inserts "qq" after the 7 characters of "Silbe1=", so the first syllable names one not in the
    // stock while the file still reads.
    const qsizetype at = text.indexOf("Silbe1=");
    QVERIFY(at >= 0);
    text.insert(at + 7, "qq");
    // Truncates and rewrites in place, so the kept file stays at the same path.
    QVERIFY(file.resize(0));
    file.write(text);
    file.close();
    m_window.reset();
    m_content.reset();
    m_boxes.answers = { MessageAnswer::Yes };
    start();
    QVERIFY(m_boxes.answers.isEmpty());
    // The kept file stays and no run is loaded.
    QVERIFY(QFile::exists(kept));
    QCOMPARE(content().controller().runState(), RunState::Empty);
}

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(MainWindowRunTest)
#include "MainWindowRunTest.moc"
