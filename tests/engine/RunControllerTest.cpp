// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunController.h"

#include "engine/ORVA_Experiment.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/Logger.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace orva;
using namespace orva::test;

namespace {

// Three countdown steps of 750 ms each. The first syllable is due when the countdown ends.
constexpr qint64 kCountdownMs = 2250;
// The controller hands each syllable to the output this many milliseconds before it is due.
constexpr int kLeadMs = SyllableClock::kScheduleLeadMs;

/// What goes wrong with the sound around one measurement.
enum SoundFault { Glitch, NotListening, UnsettledAtStart };

/// A controller with a stand-in material, a manual clock and recorded outputs.
struct Run
{
    Run()
    {
        // The scripted output receives the controller's events, which the cases read back from
        // output.events.
        controller.setEvents(&output);
        // The name tables stand in for the recordings: the lists resolve, nothing sounds.
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
    }

    /// The client answers `ms` after the current syllable started.
    void answerAfterMs(qint64 ms)
    {
        // A negative delay would set the clock to before the syllable started.
        QCOMPARE_GE(ms, 0);
        // The clock is set absolutely from the syllable's start, so the onset lands exactly ms
        // after it, whatever the fake timers did before.
        clock.setUs(syllableStartUs() + ms * 1000);
        controller.onAudioInput(clock.nowUs());
    }
    // The time, in clock microseconds, at which the current syllable's sound left. Reaction times
    // and answer windows count from it.
    qint64 syllableStartUs() const { return controller.syllableStartUs(); }
    /// Lets the rest of the verification window pass so the next syllable starts.
    void finishVerification() { output.advanceMs(output.msUntil("wait")); }
    ProgramState state() const { return controller.programState(); }
    const Measurement &at(int i) const { return experiment.sequence().at(i); }

    // Members are built in declaration order: the clock before the output that uses it, and the
    // controller last, after everything it takes by reference.
    ManualClock clock;
    ScriptedRunOutput output { clock };
    RecordingMessageBoxes boxes;
    ORVA_Experiment experiment;
    // The German string table decides the panel and box texts that the cases compare against.
    RunController controller { experiment, output, clock, boxes, StringTable::german() };
};

} // namespace

// Each case drives a RunController with a manual clock and a scripted output, advancing time by
// hand, so due times and reaction times can be checked to the microsecond.
class RunControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void countdownShowsThreeTwoOneAndStartsTheFirstSyllableAt2250Ms();
    void preTestWithAnswersAfter600MsEndsFinishedAndAllRight();
    void mainTestRunsSixtyMeasurements();
    void onsetsBefore200MsAreCountedOncePerSyllable();
    void noAnswerTakesTheAnswerWindowAndKeepsWrongDisabled();
    void onsetStampedAfterTheWindowIsNoAnswerEvenBeforeItsTimer();
    void answerAtTheWindowsEndCountsWhenItsSamplesArriveAfterTheTimer();
    void runWithoutWorkingSoundIsRefusedWithNothingStored_data();
    void runWithoutWorkingSoundIsRefusedWithNothingStored();
    void soundWarningAsksOnceAndTheRunNoteGoesIntoTheComment();
    void wrongVerdictIsTakenOnceAndKeepsTheVerificationWindow();
    void rejectPresentsTheSameMeasurementAgain_data();
    void rejectPresentsTheSameMeasurementAgain();
    void rejectWithoutAnswerWorks();
    void abortDuringCountdownRecordsNothing();
    void abortWhileWaitingClearsTheMeasurementAndItsEarlyOnset();
    void abortDuringVerificationDiscardsTheSyllable();
    void warnsOnceAboutEarlyOnsetsOfSyllablesJudgedRight();
    void trainingWithPictureFirstMeasuresFromThePicture();
    void trainingWithPictureLongAfterTheSoundWidensTheVerificationWindow();
    void trainingAnswerWindowFollowsTheTimeShift_data();
    void trainingAnswerWindowFollowsTheTimeShift();
    void trainingHighlightEndsOnlyInGroupDisplay();
    void reactionTimeCountsFromTheSoundLeavingTheOutput();
    void syllablesLeaveAtTheirScheduledTimes();
    void firstSyllableWaitsForTheSoundClocksToSettle();
    void runWhoseSoundClocksNeverSettleEndsWithNothingStored();
    void soundFaultDuringAMeasurementPresentsTheSyllableAgain_data();
    void soundFaultDuringAMeasurementPresentsTheSyllableAgain();
    void persistentSoundFaultsEndTheRunAndSaySo();
    void abortAfterARejectKeepsTheMeasurementBefore();
    void startCommandsAreIgnoredWhileARunIsActive();
    void unsavedRunIsOfferedForSavingBeforeTheNextStart();
    void saveAndPrintRulesFollowTheRunsKind();
    void wholeRunLogsItsBeginAndEndLines();
};

void RunControllerTest::countdownShowsThreeTwoOneAndStartsTheFirstSyllableAt2250Ms()
{
    Run run;
    const qint64 startUs = run.clock.nowUs();
    // Starting a pre-test prepares its 12 measurements and begins the countdown in the Delay
    // state.
    run.controller.onStartPreTest();
    QCOMPARE(run.state(), ProgramState::Delay);
    QCOMPARE(run.controller.runState(), RunState::Running);
    QCOMPARE(run.controller.panelText().modeLabel(), QStringLiteral("Vortest"));
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("   3"));
    QVERIFY(run.controller.startButtonFlag());
    // The countdown ticks on the "wait" timer every 750 ms.
    QCOMPARE(run.output.timerPeriodMs("wait"), 750);
    QCOMPARE(run.experiment.sequence().count(), 12);

    run.output.advanceMs(749);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("   3"));
    run.output.advanceMs(1);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("   2"));
    run.output.advanceMs(750);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("   1"));
    QVERIFY(run.output.plays.isEmpty());
    // The syllable goes to the output a lead ahead, to leave exactly at 2250 ms.
    run.output.advanceMs(750 - kLeadMs - 1);
    QVERIFY(run.output.plays.isEmpty());
    // At 2250 - kLeadMs the syllable is handed to the output, due at 2250.
    run.output.advanceMs(1);

    QCOMPARE(run.output.plays.size(), 1);
    QCOMPARE(run.output.plays[0].dueUs, std::optional<qint64>(startUs + kCountdownMs * 1000));
    QCOMPARE(run.controller.syllableStartUs(), startUs + kCountdownMs * 1000);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("läuft"));
    QVERIFY(!run.controller.startButtonFlag());
    QCOMPARE(run.output.plays[0].wave, &run.experiment.syllableOfMeasurement(0)->recording);
    // The answer window's timer runs from the hand-over, so it covers the 2000 ms window plus the
    // lead.
    QCOMPARE(run.output.msUntil("wait"), 2000 + kLeadMs); // the window counts from the sound
}

void RunControllerTest::preTestWithAnswersAfter600MsEndsFinishedAndAllRight()
{
    Run run;
    // With a last name set, the run also writes its user log entry.
    run.experiment.client().setLastName(QStringLiteral("Meier"));
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(run.experiment.sequence().currentIndex(), i);
        run.answerAfterMs(600);
        // An onset at 600 ms takes the answer, and the controller waits for a verdict key.
        QCOMPARE(run.state(), ProgramState::WaitForKey);
        QCOMPARE(run.output.events.last(), QStringLiteral("answerTaken %1").arg(i));
        // No verdict was given, so the key flag stays off and the answer counts as right when the
        // window ends.
        QVERIFY(!run.controller.isKeyPressed());
        run.finishVerification();
    }
    QCOMPARE(run.state(), ProgramState::ExpCompleted);
    QCOMPARE(run.controller.runState(), RunState::Finished);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("komplett"));
    QCOMPARE(run.output.plays.size(), 12);
    for (const Measurement &measurement : run.experiment.sequence().measurements()) {
        QCOMPARE(measurement.result, int(Right));
        QCOMPARE(measurement.reactionTime, 600);
    }
    QCOMPARE(run.experiment.statistics()[0].right, 12);
    QCOMPARE(run.output.recordedMeasurements.size(), 12);
    QVERIFY(!run.output.isTimerRunning("wait"));
    // After the last syllable the run ends. The last two events are the end of measurement 11 and
    // the end of the run.
    QCOMPARE(run.output.events.mid(run.output.events.size() - 2),
             QStringList({ QStringLiteral("syllableEnded 11"), QStringLiteral("runEnded") }));
    QVERIFY(run.boxes.boxes.isEmpty());

    const UserLog &userLog = run.experiment.userLog();
    QCOMPARE(userLog.entries().size(), 1);
    // The pre-test's entry has type 0. All 12 syllables were presented and right, with an average
    // of 600 ms.
    QCOMPARE(userLog.entries()[0].type, 0);
    QCOMPARE(userLog.entries()[0].presented, 12);
    QCOMPARE(userLog.entries()[0].correct, 12);
    QCOMPARE(userLog.entries()[0].average, 600);
}

void RunControllerTest::mainTestRunsSixtyMeasurements()
{
    Run run;
    run.controller.onStartMainTest();
    QCOMPARE(run.controller.panelText().modeLabel(), QStringLiteral("Haupttest"));
    run.output.advanceMs(kCountdownMs);
    for (int i = 0; i < 60; ++i) {
        // Reaction times rise by 1 ms per syllable, so measurement 59 gets 450 + 59 = 509.
        run.answerAfterMs(450 + i);
        run.finishVerification();
    }
    QCOMPARE(run.controller.runState(), RunState::Finished);
    QCOMPARE(run.experiment.sequence().count(), 60);
    QCOMPARE(run.at(59).reactionTime, 509);
    QCOMPARE(run.experiment.statistics().size(), 7); // the whole run and six syllables
}

void RunControllerTest::onsetsBefore200MsAreCountedOncePerSyllable()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // An onset under 200 ms is counted as too early, and the syllable keeps waiting for a real
    // answer.
    run.answerAfterMs(150);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    QCOMPARE(run.controller.tooEarlyCount(), 1);
    run.answerAfterMs(199);
    // A second early onset on the same syllable is not counted again.
    QCOMPARE(run.controller.tooEarlyCount(), 1);
    // 200 ms is the first time accepted as an answer.
    run.answerAfterMs(200);
    QCOMPARE(run.state(), ProgramState::WaitForKey);
    QCOMPARE(run.at(0).reactionTime, 200);
    run.finishVerification();
    run.answerAfterMs(100);
    // The next syllable counts its own early onset.
    QCOMPARE(run.controller.tooEarlyCount(), 2);
}

void RunControllerTest::noAnswerTakesTheAnswerWindowAndKeepsWrongDisabled()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // One millisecond before the 2000 ms window ends, the syllable still waits.
    run.output.advanceMs(1999);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    run.output.advanceMs(1);
    QCOMPARE(run.state(), ProgramState::WaitForKey);
    QCOMPARE(run.at(0).result, int(NoAnswer));
    // An unanswered syllable records the full window as its reaction time.
    QCOMPARE(run.at(0).reactionTime, 2000);
    QCOMPARE(run.output.events.last(), QStringLiteral("answerTaken 0"));
    QVERIFY(!run.controller.isKeyPressed());
    // A wrong verdict does not apply to an unanswered syllable.
    run.controller.onWrongReaction();
    QCOMPARE(run.at(0).result, int(NoAnswer));
    run.controller.onAudioInput(run.clock.nowUs()); // a late onset is no answer any more
    QCOMPARE(run.at(0).reactionTime, 2000);
    run.finishVerification();
    QCOMPARE(run.experiment.sequence().currentIndex(), 1);
    // The unanswered syllable counts as presented but not as correct.
    QCOMPARE(run.experiment.userLog().entries()[0].presented, 1);
    QCOMPARE(run.experiment.userLog().entries()[0].correct, 0);
}

void RunControllerTest::answerAtTheWindowsEndCountsWhenItsSamplesArriveAfterTheTimer()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // The window's timer fires while the samples of its last 15 ms are still on their way.
    const qint64 startUs = run.syllableStartUs();
    // heardUntil is how far the captured audio has arrived, here 15 ms short of the window's end.
    run.output.heardUntil = startUs + 1'985'000;
    run.output.advanceMs(2000);
    // When the timer fires, the controller does not yet judge silence, because the last 15 ms have
    // not been heard.
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    run.output.advanceMs(5);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    // They come, with the client's answer 1995 ms after the start: an answer, not silence.
    run.output.heardUntil = startUs + 2'001'000;
    // The onset's stamp lies within the window, so it is taken as an answer even though the timer
    // has fired.
    run.controller.onAudioInput(startUs + 1'995'000);
    QCOMPARE(run.state(), ProgramState::WaitForKey);
    QCOMPARE(run.at(0).reactionTime, 1995);
    run.finishVerification();
    QCOMPARE(run.at(0).result, int(Right));

    // The next window: the samples are all there when its timer fires, so no waiting.
    run.output.heardUntil = run.syllableStartUs() + 2'000'000;
    run.output.advanceMs(run.output.msUntil("wait"));
    // With all samples heard, the timer's firing ends the window at once.
    QCOMPARE(run.state(), ProgramState::WaitForKey);
    QCOMPARE(run.at(1).result, int(NoAnswer));
    run.finishVerification();

    // A capture that stopped delivering is waited for a moment only.
    run.output.heardUntil = run.syllableStartUs() + 1'000'000;
    run.output.advanceMs(run.output.msUntil("wait"));
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    // The capture stopped at 1000 ms. The controller waits a little beyond the timer and then
    // judges the syllable unanswered, within 400 ms in this case.
    run.output.advanceMs(400);
    QCOMPARE(run.state(), ProgramState::WaitForKey);
}

void RunControllerTest::onsetStampedAfterTheWindowIsNoAnswerEvenBeforeItsTimer()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // The UI thread was held up: the onset stamped 2016 ms after the start arrives while the
    // window's timer has not fired yet.
    const qint64 startUs = run.syllableStartUs();
    // The stamp at 2016 ms lies after the 2000 ms window. It is not an answer, even though it
    // arrives before the timer fires.
    run.controller.onAudioInput(startUs + 2016 * 1000);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    run.output.advanceMs(run.output.msUntil("wait"));
    QCOMPARE(run.at(0).result, int(NoAnswer));
    run.controller.onWrongReaction(); // no verdict turns it into a value the file refuses
    QCOMPARE(run.at(0).result, int(NoAnswer));
    // The window's own length is recorded, not the late stamp.
    QCOMPARE(run.at(0).reactionTime, 2000);
}

void RunControllerTest::runWithoutWorkingSoundIsRefusedWithNothingStored_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("unplayableRecording");
    QTest::addColumn<QString>("named");
    // An empty problem text means the output reports no trouble. The third row relies on an
    // unplayable recording instead.
    QTest::newRow("no output") << "no headphones" << false << "no headphones";
    QTest::newRow("no input") << "no microphone" << false << "no microphone";
    QTest::newRow("a recording in a format the player refuses") << "" << true << "ba";
}

void RunControllerTest::runWithoutWorkingSoundIsRefusedWithNothingStored()
{
    QFETCH(QString, problem);
    QFETCH(bool, unplayableRecording);
    QFETCH(QString, named);
    Run run;
    run.output.soundProblemText = problem;
    QTemporaryDir dir;
    if (unplayableRecording) {
        // 24-bit PCM: read, but not playable by the mixer.
        const auto le = [](quint32 value, int bytes) {
            QByteArray out(4, '\0');
            qToLittleEndian(value, out.data());
            return out.left(bytes);
        };
        // A WAVE layout: a 16-byte fmt chunk with PCM format 1, one channel, 44100 Hz, a byte rate
        // of 44100 x 3, block alignment 3 and 24 bits, then a 300-byte data chunk.
        const QByteArray body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(44100, 4)
            + le(44100 * 3, 4) + le(3, 2) + le(24, 2) + "data" + le(300, 4) + QByteArray(300, '\1');
        QFile file(dir.filePath(QStringLiteral("ba.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The RIFF size counts everything after the first 8 bytes, which is the size of the body.
        file.write("RIFF" + le(quint32(body.size()), 4) + body);
        file.close();
        // Only the test stock's syllable named ba gets the file. loadFile accepts it, though the
        // mixer cannot play it.
        for (ORVA_Syllable &syllable : run.experiment.material().testStock()) {
            if (syllable.name == QLatin1String("ba"))
                QVERIFY(syllable.recording.loadFile(file.fileName()));
        }
    }
    run.controller.onStartPreTest();
    // The run is refused before the sequence is prepared: the state stays Idle, no measurement
    // exists and nothing is logged.
    QCOMPARE(run.state(), ProgramState::Idle);
    QCOMPARE(run.controller.runState(), RunState::Empty);
    QVERIFY(run.output.plays.isEmpty());
    QCOMPARE(run.experiment.sequence().count(), 0);
    QVERIFY(run.experiment.userLog().entries().isEmpty());
    QCOMPARE(run.boxes.boxes.size(), 1);
    // The single box names the problem: the output's text, or the name of the syllable whose
    // recording fails.
    QVERIFY2(run.boxes.boxes[0].text.contains(named), qPrintable(run.boxes.boxes[0].text));
}

void RunControllerTest::soundWarningAsksOnceAndTheRunNoteGoesIntoTheComment()
{
    Run run;
    run.output.soundWarningText = QStringLiteral("measured on other devices");
    run.output.runNoteText = QStringLiteral("Latenzausgleich: 12.00 ms abgezogen");
    // No: nothing starts, nothing is stored.
    run.boxes.answers = { MessageAnswer::No };
    run.controller.onStartPreTest();
    QCOMPARE(run.boxes.boxes.size(), 1);
    QCOMPARE(run.boxes.boxes[0].text, run.output.soundWarningText);
    // The warning is a yes/no question.
    QCOMPARE(run.boxes.boxes[0].buttons, MessageButtons::YesNo);
    QCOMPARE(run.state(), ProgramState::Idle);
    QVERIFY(run.output.plays.isEmpty());
    // Yes: the run starts, with the note as its comment.
    run.boxes.answers = { MessageAnswer::Yes };
    run.controller.onStartPreTest();
    QCOMPARE(run.boxes.boxes.size(), 2);
    QVERIFY(run.state() != ProgramState::Idle);
    // Accepting the warning starts the run with the output's note as its comment.
    QCOMPARE(run.experiment.comment(), run.output.runNoteText);
    QCOMPARE(run.output.commentNotes, QStringList({ run.output.runNoteText }));
    run.controller.onAbort();
    // The same warning is not asked again in this session; another one is.
    run.controller.onStartPreTest();
    // The same warning text is not asked again, and the note again becomes the comment.
    QCOMPARE(run.boxes.boxes.size(), 2);
    QCOMPARE(run.experiment.comment(), run.output.runNoteText);
    run.controller.onAbort();
    // A different warning text is asked about anew.
    run.output.soundWarningText = QStringLiteral("spreads by 4 ms");
    run.boxes.answers = { MessageAnswer::No };
    run.controller.onStartPreTest();
    QCOMPARE(run.boxes.boxes.size(), 3);
}

void RunControllerTest::wrongVerdictIsTakenOnceAndKeepsTheVerificationWindow()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    run.answerAfterMs(700);
    // The verdict comes 300 ms after the answer, 1000 ms into the syllable.
    run.output.advanceMs(300);
    run.controller.onWrongReaction();
    QCOMPARE(run.at(0).result, int(Wrong));
    QVERIFY(run.controller.isKeyPressed());
    QCOMPARE(run.output.events.last(), QStringLiteral("verdictGiven 0 wrong"));
    // After a verdict the reject is ignored: the index stays where it was and the result stays
    // Wrong.
    run.controller.onReject(); // no second verdict
    QCOMPARE(run.experiment.sequence().currentIndex(), 0);
    QCOMPARE(run.at(0).result, int(Wrong));
    // The window ends when the next syllable leaves; it goes to the output a lead before.
    QCOMPARE(run.output.msUntil("wait"), 1700 - kLeadMs);
    const qint64 answerUs = run.syllableStartUs() + 700'000;
    run.finishVerification();
    QCOMPARE(run.experiment.sequence().currentIndex(), 1);
    QCOMPARE(run.at(0).reactionTime, 700);
    // The verdict does not move the next start: it stays at the answer plus 2000 ms.
    QCOMPARE(run.output.plays.last().dueUs, std::optional<qint64>(answerUs + 2'000'000));
}

void RunControllerTest::rejectPresentsTheSameMeasurementAgain_data()
{
    QTest::addColumn<int>("rejected");
    QTest::newRow("first") << 0;
    QTest::newRow("fifth") << 4;
    QTest::newRow("last") << 11;
}

void RunControllerTest::rejectPresentsTheSameMeasurementAgain()
{
    QFETCH(int, rejected);
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // The measurements before the rejected one are answered normally.
    for (int i = 0; i < rejected; ++i) {
        run.answerAfterMs(500);
        run.finishVerification();
    }
    run.answerAfterMs(800);
    const ORVA_Wave *rejectedWave = run.output.plays.last().wave;
    run.controller.onReject();
    // Rejecting steps the index one back, to -1 for the first measurement, and clears the rejected
    // one.
    QCOMPARE(run.experiment.sequence().currentIndex(), rejected - 1);
    QCOMPARE(run.at(rejected).reactionTime, 0);
    QCOMPARE(run.at(rejected).result, int(Unjudged));
    run.finishVerification();

    // Even after the last measurement is rejected, the run continues in order to present it again.
    QCOMPARE(run.state(), ProgramState::WaitForAudio); // the run goes on, also after the last
    QCOMPARE(run.experiment.sequence().currentIndex(), rejected);
    QCOMPARE(run.output.plays.last().wave, rejectedWave);
    // The user log counts only the measurements answered before, not the rejected one.
    QCOMPARE(run.experiment.userLog().entries()[0].presented, rejected); // not the rejected one
    QVERIFY(!run.output.recordedMeasurements.contains(rejected));
    run.answerAfterMs(650);
    run.finishVerification();
    // The repeat fills the same slot.
    QCOMPARE(run.at(rejected).reactionTime, 650);
    QCOMPARE(run.at(rejected).result, int(Right));
}

void RunControllerTest::rejectWithoutAnswerWorks()
{
    Run run;
    run.controller.onStartPreTest();
    // The 2000 ms window passes without an answer.
    run.output.advanceMs(kCountdownMs + 2000);
    QCOMPARE(run.at(0).result, int(NoAnswer));
    run.controller.onReject();
    QCOMPARE(run.experiment.sequence().currentIndex(), -1);
    QCOMPARE(run.at(0).result, int(Unjudged));
    run.finishVerification();
    QCOMPARE(run.experiment.sequence().currentIndex(), 0);
    // The rejected syllable is played a second time.
    QCOMPARE(run.output.plays.size(), 2);
}

void RunControllerTest::abortDuringCountdownRecordsNothing()
{
    Run run;
    run.controller.onStartPreTest();
    // 800 ms into the 2250 ms countdown, before anything was handed to the output.
    run.output.advanceMs(800);
    run.controller.onAbort();
    QCOMPARE(run.state(), ProgramState::ExpCompleted);
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    QCOMPARE(run.controller.panelText().stateText(), QStringLiteral("abgebrochen"));
    QVERIFY(run.output.plays.isEmpty());
    QVERIFY(!run.output.isTimerRunning("wait"));
    for (const Measurement &measurement : run.experiment.sequence().measurements()) {
        QCOMPARE(measurement.result, int(Unjudged));
        QCOMPARE(measurement.reactionTime, 0);
    }
    // The user log still gets an entry, with nothing presented.
    QCOMPARE(run.experiment.userLog().entries()[0].presented, 0);
    QCOMPARE(run.experiment.statistics()[0].count, 0);
    // The abort cancelled the scheduled hand-over, so nothing plays later either.
    run.output.advanceMs(5000);
    QVERIFY(run.output.plays.isEmpty());
}

void RunControllerTest::abortWhileWaitingClearsTheMeasurementAndItsEarlyOnset()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // Seven syllables are answered at 500 ms, and syllable 2 has an early onset before its answer.
    for (int i = 0; i < 7; ++i) {
        if (i == 2)
            run.answerAfterMs(120); // early onset on a syllable later judged right
        run.answerAfterMs(500);
        run.finishVerification();
    }
    // An early onset on syllable 7, then an abort while it waits.
    run.answerAfterMs(90);
    QCOMPARE(run.controller.tooEarlyCount(), 2);
    run.controller.onAbort();
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    // The aborted measurement keeps its stock index but is reset to 0 ms and Unjudged.
    QCOMPARE(run.at(7), Measurement({ run.at(7).stockIndex, 0, Unjudged }));
    QCOMPARE(run.at(6).result, int(Right));
    QCOMPARE(run.experiment.statistics()[0].count, 7);
    QCOMPARE(run.boxes.boxes.size(), 1);
    // The box reports one occurrence. The aborted syllable's early onset goes with it, and only
    // syllable 2's remains.
    QVERIFY(run.boxes.boxes[0].text.contains(QLatin1String("Sie kamen 1 mal vor")));
}

void RunControllerTest::abortDuringVerificationDiscardsTheSyllable()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    run.answerAfterMs(500);
    run.finishVerification();
    run.answerAfterMs(500);
    run.controller.onAbort();
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    QCOMPARE(run.at(1).result, int(Unjudged));
    QCOMPARE(run.at(1).reactionTime, 0);
    QCOMPARE(run.experiment.userLog().entries()[0].presented, 1);
    QCOMPARE(run.output.recordedMeasurements, QList<int>({ 0 }));
}

void RunControllerTest::warnsOnceAboutEarlyOnsetsOfSyllablesJudgedRight()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    for (int i = 0; i < 12; ++i) {
        // Early onsets on syllables 1, 5 and 9, each judged right afterwards.
        if (i == 1 || i == 5 || i == 9)
            run.answerAfterMs(50);
        if (i == 3) {
            run.answerAfterMs(60); // judged wrong: not reported
            run.answerAfterMs(500);
            run.controller.onWrongReaction();
        } else {
            run.answerAfterMs(500);
        }
        run.finishVerification();
    }
    // The warning comes once, at the run's end, counting 3; the early onset of the wrongly judged
    // syllable 3 is left out.
    QCOMPARE(run.boxes.boxes.size(), 1);
    const RecordingMessageBoxes::Box &box = run.boxes.boxes[0];
    QCOMPARE(box.title, QStringLiteral("ORVA Warnung"));
    QCOMPARE(box.icon, MessageIcon::Warning);
    QCOMPARE(box.text,
             QStringLiteral("Reaktionszeiten unter 200 ms sind nicht möglich. Sie sind vermutlich "
                            "auf Störgeräusche zurückzuführen.\nSie kamen 3 mal vor und wurden "
                            "nicht gewertet. Bitte erhöhen Sie den Mikrofon-Schwellwert "
                            "(Schieberegler rechts)."));
    // The counter is reset after the report.
    QCOMPARE(run.controller.tooEarlyCount(), 0);
}

void RunControllerTest::trainingWithPictureFirstMeasuresFromThePicture()
{
    Run run;
    // A negative shift shows the picture first and plays the sound 500 ms later.
    run.experiment.client().setTimeShift(-500);
    run.experiment.client().setRepetitions(1);
    run.controller.onStartTraining();
    QCOMPARE(run.experiment.sequence().count(), 6);
    QCOMPARE(run.controller.panelText().modeLabel(), QStringLiteral("Training"));
    run.output.advanceMs(kCountdownMs);
    const qint64 pictureUs = run.clock.nowUs();
    // At the end of the countdown the picture is shown and nothing is played yet.
    QVERIFY(run.controller.isHighlighted());
    QVERIFY(run.output.plays.isEmpty());
    run.output.advanceMs(499);
    QVERIFY(run.output.plays.isEmpty());
    run.output.advanceMs(1);
    QCOMPARE(run.output.plays.size(), 1);
    // Training plays the syllable's playCopy rather than its recording.
    QCOMPARE(run.output.plays[0].wave, &run.experiment.syllableOfMeasurement(0)->playCopy);
    QVERIFY(!run.output.isTimerRunning("time shift"));
    run.clock.setUs(pictureUs + 900'000);
    run.controller.onAudioInput(run.clock.nowUs());
    // The reaction time is measured from the picture: 900 ms, not 400 ms from the sound.
    QCOMPARE(run.at(0).reactionTime, 900);
    QCOMPARE(run.at(0).result, int(Right)); // training counts an answer as right at once
}

void RunControllerTest::trainingWithPictureLongAfterTheSoundWidensTheVerificationWindow()
{
    Run run;
    // A positive shift plays the sound first and shows the picture 3000 ms later. The default 5
    // repetitions give 30 measurements.
    run.experiment.client().setTimeShift(3000);
    run.controller.onStartTraining();
    QCOMPARE(run.experiment.sequence().count(), 30);
    run.output.advanceMs(kCountdownMs);
    QCOMPARE(run.output.plays.size(), 1);
    QVERIFY(!run.controller.isHighlighted());
    run.answerAfterMs(1000);
    // The next syllable is due 2000 ms after the picture, which is 5000 ms after the sound. From
    // the answer at 1000 ms that leaves 4000 ms, less the lead.
    QCOMPARE(run.output.msUntil("wait"), 4000 - kLeadMs);
    run.output.advanceMs(2000); // the picture follows 3000 ms after the sound
    QVERIFY(run.controller.isHighlighted());
    run.output.advanceMs(2000);
    QCOMPARE(run.experiment.sequence().currentIndex(), 1);
}

void RunControllerTest::trainingAnswerWindowFollowsTheTimeShift_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("window");
    // The window grows in steps of 1000 ms with the size of the shift. Up to 1000 it stays 2000,
    // up to 2000 it is 3000, 2001 and -2500 give 4000, and a very large shift stops at 6000.
    QTest::newRow("none") << 0 << 2000;
    QTest::newRow("1000") << 1000 << 2000;
    QTest::newRow("1500") << 1500 << 3000;
    QTest::newRow("2000") << 2000 << 3000;
    QTest::newRow("2001") << 2001 << 4000;
    QTest::newRow("-2500") << -2500 << 4000;
    QTest::newRow("beyond what is scheduled") << 90000 << 6000;
}

void RunControllerTest::trainingAnswerWindowFollowsTheTimeShift()
{
    QFETCH(int, shift);
    QFETCH(int, window);
    Run run;
    run.experiment.client().setTimeShift(shift);
    run.controller.onStartTraining();
    run.output.advanceMs(kCountdownMs);
    // The window is measured from the end of the countdown, so the unanswered result equals the
    // full window exactly.
    const qint64 startUs = run.clock.nowUs();
    QCOMPARE(run.output.msUntil("wait"), window);
    run.output.advanceMs(window);
    QCOMPARE(run.at(0).result, int(NoAnswer));
    QCOMPARE(run.at(0).reactionTime, window);
    QCOMPARE(run.clock.nowUs() - startUs, qint64(window) * 1000);
}

void RunControllerTest::trainingHighlightEndsOnlyInGroupDisplay()
{
    // Both display modes run in one case, each with its own Run.
    for (const bool group : { true, false }) {
        Run run;
        run.experiment.client().setDisplayMode(group);
        run.controller.onStartTraining();
        run.output.advanceMs(kCountdownMs);
        QVERIFY(run.controller.isHighlighted());
        run.output.advanceMs(200);
        // In group display the highlight ends after 200 ms; otherwise it stays on. In neither mode
        // is the highlight timer left running.
        QCOMPARE(run.controller.isHighlighted(), !group);
        QVERIFY(!run.output.isTimerRunning("highlight"));
        run.answerAfterMs(400);
        run.finishVerification();
        run.output.advanceMs(1); // the next syllable lights up anew
        QVERIFY(run.controller.isHighlighted());
    }
}

void RunControllerTest::reactionTimeCountsFromTheSoundLeavingTheOutput()
{
    // An output slower than the lead: the sound leaves late, and the reaction time and the
    // answer window count from when it really leaves.
    Run run;
    // 431.25 ms of output latency, more than the lead.
    run.output.soundLatencyUs = 431'250;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // The syllable starts when the sound leaves: the hand-over time plus the latency.
    const qint64 soundUs = run.output.plays[0].atUs + 431'250;
    QCOMPARE(run.controller.syllableStartUs(), soundUs);
    // The window timer ends 2000 ms after the sound, not 2000 ms after the hand-over.
    QCOMPARE(run.output.msUntil("wait"), (soundUs + 2'000'000 - run.clock.nowUs()) / 1000);
    run.clock.setUs(soundUs + 199'600);
    run.controller.onAudioInput(run.clock.nowUs());
    // 199.6 ms is still under 200 ms, so it counts as too early.
    QCOMPARE(run.controller.tooEarlyCount(), 1);
    run.controller.onAudioInput(soundUs + 612'400);
    // 612.4 ms is recorded as 612.
    QCOMPARE(run.at(0).reactionTime, 612);
    run.finishVerification();
    // 2431 ms covers the latency plus the window, so the second syllable ends unanswered with 2000
    // ms.
    run.output.advanceMs(2431);
    QCOMPARE(run.at(1).result, int(NoAnswer));
    QCOMPARE(run.at(1).reactionTime, 2000);
}

void RunControllerTest::syllablesLeaveAtTheirScheduledTimes()
{
    // Each syllable leaves when the rules say: 2250 ms after the start, then when the
    // verification window of the one before ends, whenever the UI thread got to its timer.
    Run run;
    run.output.soundLatencyUs = 60'000;
    run.controller.onStartPreTest();
    const qint64 startUs = run.clock.nowUs();
    run.output.advanceMs(kCountdownMs);
    QCOMPARE(run.output.plays[0].dueUs, std::optional<qint64>(startUs + kCountdownMs * 1000));
    // The hand-over happens one lead before the due time.
    QCOMPARE(run.output.plays[0].atUs, startUs + (kCountdownMs - kLeadMs) * 1000);

    // An answer handled 80 ms after its onset: the next syllable counts from the onset.
    const qint64 onsetUs = run.syllableStartUs() + 612'345;
    run.clock.setUs(onsetUs + 80'000);
    // The onset is handled 80 ms late, but its own stamp is used.
    run.controller.onAudioInput(onsetUs);
    run.finishVerification();
    // The next syllable is due 2000 ms after the onset, not 2000 ms after the handling.
    QCOMPARE(run.output.plays[1].dueUs, std::optional<qint64>(onsetUs + 2'000'000));
    QCOMPARE(run.syllableStartUs(), onsetUs + 2'000'000);

    // No answer: the window ends 2000 ms after the answer window.
    const qint64 secondUs = run.syllableStartUs();
    run.output.advanceMs(run.output.msUntil("wait"));
    QCOMPARE(run.at(1).result, int(NoAnswer));
    // After an unanswered 2000 ms window and a 2000 ms verification, the rejected syllable is due
    // 4000 ms after its first start.
    run.controller.onReject();
    run.finishVerification();
    QCOMPARE(run.experiment.sequence().currentIndex(), 1); // presented again
    QCOMPARE(run.output.plays[2].dueUs, std::optional<qint64>(secondUs + 4'000'000));
    QCOMPARE(run.syllableStartUs(), secondUs + 4'000'000);
    run.answerAfterMs(500);
    QCOMPARE(run.at(1).reactionTime, 500);
}

void RunControllerTest::firstSyllableWaitsForTheSoundClocksToSettle()
{
    Run run;
    // The output reports its clocks as not yet settled.
    run.output.soundSettled = false;
    run.controller.onStartPreTest();
    // A second past the countdown nothing has played, and the controller stays in Delay.
    run.output.advanceMs(kCountdownMs + 1000);
    QVERIFY(run.output.plays.isEmpty());
    QCOMPARE(run.state(), ProgramState::Delay);
    run.output.soundSettled = true;
    // Once the clocks settle, the next poll hands the first syllable over.
    run.output.advanceMs(SyllableClock::kSettlePollMs);
    QCOMPARE(run.output.plays.size(), 1);
    // Placed a lead ahead like every other syllable.
    QCOMPARE(run.output.plays[0].dueUs, run.output.plays[0].atUs + kLeadMs * 1000);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);
    QVERIFY(run.boxes.boxes.isEmpty());
}

void RunControllerTest::runWhoseSoundClocksNeverSettleEndsWithNothingStored()
{
    Run run;
    run.output.soundSettled = false;
    run.controller.onStartPreTest();
    // Past the settle wait limit the run is aborted before any syllable plays.
    run.output.advanceMs(kCountdownMs + SyllableClock::kSettleWaitMs + 200);
    QVERIFY(run.output.plays.isEmpty());
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    QCOMPARE(run.state(), ProgramState::ExpCompleted);
    for (int i = 0; i < run.experiment.sequence().count(); ++i)
        QCOMPARE(run.at(i).reactionTime, 0);
    QCOMPARE(run.boxes.boxes.size(), 1);
    // The box contains the German string table's text 913.
    QVERIFY(run.boxes.boxes[0].text.contains(StringTable::german().text(913)));
}

void RunControllerTest::soundFaultDuringAMeasurementPresentsTheSyllableAgain_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("fault");
    QTest::newRow("a stall before the answer") << true << int(Glitch);
    QTest::newRow("a stall in a window without answer") << false << int(Glitch);
    QTest::newRow("not listening when the window ends") << false << int(NotListening);
    // The clocks settled again between the syllable and its answer: the syllable was placed and
    // timed on a line that no longer holds.
    QTest::newRow("clocks settling again as the syllable leaves") << true << int(UnsettledAtStart);
}

void RunControllerTest::soundFaultDuringAMeasurementPresentsTheSyllableAgain()
{
    QFETCH(bool, answered);
    QFETCH(int, fault);
    QTemporaryDir dir;
    // The log goes to a temporary file, so the case can look for the line about the fault.
    Logger::Options options;
    options.fileName = dir.filePath(QStringLiteral("log.txt"));
    Logger::instance().start(options);
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // Measurement 0 is answered normally and stays stored.
    run.answerAfterMs(500);
    // Only the UnsettledAtStart row leaves the clocks unsettled while measurement 1 is handed
    // over; they settle again right after.
    run.output.soundSettled = fault != UnsettledAtStart;
    run.finishVerification();
    run.output.soundSettled = true;
    const ORVA_Wave *second = run.output.plays.last().wave;
    // The fault is either a glitch during measurement 1 or the input not listening when its window
    // ends.
    if (fault == Glitch)
        ++run.output.glitches;
    else if (fault == NotListening)
        run.output.listening = false;
    if (answered)
        run.answerAfterMs(800);
    else
        run.output.advanceMs(run.output.msUntil("wait"));
    // Nothing is stored for it, and no verdict turns it into a result.
    QCOMPARE(run.state(), ProgramState::WaitForKey);
    QCOMPARE(run.at(1).reactionTime, 0);
    QCOMPARE(run.at(1).result, int(Unjudged));
    QCOMPARE(run.output.events.last(), QStringLiteral("verdictGiven 1 discarded"));
    // The key flag is set as if a verdict had been given, so a later wrong verdict changes
    // nothing.
    QVERIFY(run.controller.isKeyPressed());
    run.controller.onWrongReaction();
    QCOMPARE(run.at(1).result, int(Unjudged));
    QCOMPARE(run.at(0).reactionTime, 500); // the one before stays

    run.output.listening = true;
    const int plays = run.output.plays.size();
    // Ending the verification presents the same syllable again at index 1.
    run.finishVerification();
    QCOMPARE(run.output.plays.size(), plays + 1);
    QCOMPARE(run.output.plays.last().wave, second); // the same syllable again
    QCOMPARE(run.experiment.sequence().currentIndex(), 1);
    run.answerAfterMs(640);
    QCOMPARE(run.at(1).reactionTime, 640);
    run.finishVerification();
    QCOMPARE(run.at(1).result, int(Right));
    // Only the two stored measurements count as presented.
    QCOMPARE(run.experiment.userLog().entries()[0].presented, 2); // the faulted one is not
    Logger::instance().close();
    QFile log(options.fileName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log names the faulted measurement only.
    QVERIFY(text.contains("during measurement 1; it is not stored\n"));
    QVERIFY(!text.contains("during measurement 0"));
    QVERIFY(run.boxes.boxes.isEmpty());
}

void RunControllerTest::persistentSoundFaultsEndTheRunAndSaySo()
{
    Run run;
    run.experiment.client().setLastName(QStringLiteral("Meier"));
    run.controller.onStartPreTest();
    run.experiment.setComment(QStringLiteral("quiet room")); // typed during the run
    run.output.advanceMs(kCountdownMs);
    run.answerAfterMs(500);
    run.finishVerification();
    // The same syllable faults kMaxSoundFaults times in a row. Each fault presents it again, until
    // the last one ends the run.
    for (int i = 0; i < SyllableClock::kMaxSoundFaults; ++i) {
        QCOMPARE(run.experiment.sequence().currentIndex(), 1);
        ++run.output.glitches;
        run.answerAfterMs(700);
        // The last fault ends the run by itself, so no verification is finished after it.
        if (i + 1 < SyllableClock::kMaxSoundFaults)
            run.finishVerification();
    }
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    QCOMPARE(run.state(), ProgramState::ExpCompleted);
    QCOMPARE(run.at(0).reactionTime, 500);
    QCOMPARE(run.at(0).result, int(Right));
    for (int i = 1; i < run.experiment.sequence().count(); ++i)
        QCOMPARE(run.at(i).reactionTime, 0);
    // The note is text 914 of the German table with 2 filled in.
    const QString note = StringTable::german().text(914).arg(2);
    QCOMPARE(run.boxes.boxes.size(), 1);
    QCOMPARE(run.boxes.boxes[0].text, note);
    // The note is appended to the comment typed during the run, separated by CR LF.
    QCOMPARE(run.experiment.comment(), QStringLiteral("quiet room\r\n") + note);
    QCOMPARE(run.output.commentNotes, QStringList { note });

    // The run file says so too, and reads back.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/de_de")));
    const QString path = dir.filePath(QStringLiteral("data/de_de/run.orv"));
    // The run file is written to data/de_de below a temporary root, then read into a fresh
    // experiment built on the same material.
    QVERIFY(run.experiment.write(path).ok());
    ORVA_Experiment back;
    back.setLanguage(DE_DE, false, false);
    back.material().createSyllableLists();
    // read returns 0 on success, and the note and the stored times come back.
    QCOMPARE(back.read(path, ORVA_Experiment::UserLogs::Leave), 0);
    QVERIFY(back.comment().contains(note));
    QCOMPARE(back.sequence().at(0).reactionTime, 500);
    QCOMPARE(back.sequence().at(1).reactionTime, 0);
}

void RunControllerTest::abortAfterARejectKeepsTheMeasurementBefore()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    run.answerAfterMs(500);
    run.finishVerification();
    run.answerAfterMs(600);
    run.controller.onReject();
    // Aborting after a reject keeps the measurement before it; the rejected one stays cleared.
    run.controller.onAbort();
    QCOMPARE(run.controller.runState(), RunState::Aborted);
    QCOMPARE(run.at(0).reactionTime, 500);
    QCOMPARE(run.at(0).result, int(Right));
    QCOMPARE(run.at(1).reactionTime, 0);
}

void RunControllerTest::startCommandsAreIgnoredWhileARunIsActive()
{
    Run run;
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    // Start commands while the pre-test runs are ignored, and the mode remains PreTest.
    run.controller.onStartTraining();
    run.controller.startExperiment(MainTest);
    QCOMPARE(run.experiment.mode(), PreTest);
    QCOMPARE(run.state(), ProgramState::WaitForAudio);

    Run audio;
    // With the program in the OtherAudio state, a start does nothing, not even a call to the
    // output.
    audio.controller.setProgramState(ProgramState::OtherAudio);
    audio.controller.onStartPreTest();
    QCOMPARE(audio.state(), ProgramState::OtherAudio);
    QVERIFY(audio.output.calls.isEmpty());
    QVERIFY(audio.output.events.isEmpty());
}

void RunControllerTest::unsavedRunIsOfferedForSavingBeforeTheNextStart()
{
    Run run;
    run.controller.onStartPreTest();
    // Twelve unanswered syllables take a 2000 ms window plus a 2000 ms verification each.
    run.output.advanceMs(kCountdownMs + 12 * 4000);
    QCOMPARE(run.controller.runState(), RunState::Finished);
    QVERIFY(run.controller.mustAskToSave());

    // Cancel leaves the finished run in place and starts nothing.
    run.boxes.answers = { MessageAnswer::Cancel };
    run.controller.onStartPreTest();
    QCOMPARE(run.boxes.boxes.size(), 1);
    QCOMPARE(run.boxes.boxes[0].title, QStringLiteral("Bestätigung"));
    QCOMPARE(run.boxes.boxes[0].buttons, MessageButtons::YesNoCancel);
    QCOMPARE(run.state(), ProgramState::ExpCompleted);

    run.boxes.answers = { MessageAnswer::Yes };
    // Yes asks the output to save. Since the save fails, the new run does not start.
    run.output.saveSucceeds = false;
    run.controller.onStartPreTest();
    QCOMPARE(run.output.saveRequests, 1);
    QCOMPARE(run.state(), ProgramState::ExpCompleted);

    // No discards the unsaved run and starts the main test.
    run.boxes.answers = { MessageAnswer::No };
    run.controller.onStartMainTest();
    QCOMPARE(run.output.saveRequests, 1);
    QCOMPARE(run.state(), ProgramState::Delay);
    QCOMPARE(run.experiment.sequence().count(), 60);
}

void RunControllerTest::saveAndPrintRulesFollowTheRunsKind()
{
    // The rules themselves are RunFileRules'; the controller applies those of the run's kind.
    Run run;
    run.experiment.prepareRun(Training);
    RunFileRules rules;
    // The rule arrays are indexed by mode - 1.
    rules.saveMode[Training - 1] = FileRule::Always;
    rules.printMode[Training - 1] = FileRule::Never;
    run.controller.setFileRules(rules);
    // Under these rules an aborted training asks to save and may save, but may not print.
    run.controller.setRunState(RunState::Aborted);
    QVERIFY(run.controller.mustAskToSave());
    QVERIFY(run.controller.maySave());
    QVERIFY(!run.controller.mayPrint());
    // Once the experiment holds a pre-test, the pre-test's slots apply, which these rules leave as
    // constructed.
    run.experiment.prepareRun(PreTest);
    QVERIFY(!run.controller.mustAskToSave());
    QVERIFY(!run.controller.maySave());
}

void RunControllerTest::wholeRunLogsItsBeginAndEndLines()
{
    Run run;
    QTemporaryDir dir;
    Logger::Options options;
    options.fileName = dir.filePath(QStringLiteral("log.txt"));
    Logger::instance().start(options); // the run's lines only, not the material's
    run.controller.onStartPreTest();
    run.output.advanceMs(kCountdownMs);
    for (int i = 0; i < 12; ++i) {
        run.answerAfterMs(500);
        // Only the first syllable gets a wrong verdict.
        if (i == 0)
            run.controller.onWrongReaction();
        run.finishVerification();
    }
    Logger::instance().close();
    QFile file(options.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<QByteArray> steps; // the begin, end and progress lines
    for (const QByteArray &line : lines) {
        if (line.startsWith("BEGIN") || line.startsWith("END") || line.startsWith("   "))
            steps.append(line);
    }

    // The start of a run logs nested BEGIN and END lines, from the start command down to the first
    // syllable.
    const QList<QByteArray> start = {
        "BEGIN: On Start Pre Test",
        "   OSPT 40: startExperiment",
        "BEGIN: Start Experiment",
        "BEGIN: choose Syllable Mode",
        "END: choose Syllable Mode",
        "   SE: onStart; END",
        "BEGIN: onStart",
        "END OS",
        "END: Start Experiment",
        "END   OSPT",
        "BEGIN: Start Syllable",
        "END  : Start Syllable",
    };
    QCOMPARE(steps.mid(0, start.size()), start);
    QCOMPARE(lines.count("BEGIN: Start Syllable"), 12);
    QCOMPARE(lines.count("   OnAudioInput: startVerification"), 12);
    QCOMPARE(lines.count("Start Verification: waitTime = 2000ms"), 12);
    QCOMPARE(lines.count("   OWR 20: Set wrong: Current syllable index = 0"), 1);
    // Eleven syllables are set right when their window ends; the first was judged wrong.
    QCOMPARE(lines.count("   ESY 03a: setRight"), 11);
    // Eleven syllables start the next one; the twelfth ends the experiment instead.
    QCOMPARE(lines.count("   ESY 60: startSyllable"), 11);
    // The file ends with a newline, so the split leaves an empty last element.
    const QList<QByteArray> end = {
        "BEGIN: End Syllable",           "   ESY 03a: setRight",
        "   ESY 55: endExperiment; END", "BEGIN: End Experiment",
        "EEX 10 : calc statistics",      "EEX 11 : calc statistics ready",
        "END  : End Experiment",         "",
    };
    QCOMPARE(lines.mid(lines.size() - end.size()), end);
}

QTEST_GUILESS_MAIN(RunControllerTest)
#include "RunControllerTest.moc"
