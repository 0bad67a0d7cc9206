// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SyllablePresentation.h"

#include "engine/ORVA_Syllable.h"
#include "fakes/ManualClock.h"
#include "fakes/ScriptedRunOutput.h"

#include <QTest>

using namespace orva;
using namespace orva::test;

class SyllablePresentationTest : public QObject
{
    Q_OBJECT

private slots:
    void presentsSoundAndPictureByTheTimeShift_data();
    void presentsSoundAndPictureByTheTimeShift();
    void delayedHalfIsThePictureOrTheSound();
    void highlightEndsOnlyInTheGroupDisplay();
    void noiseFadesInOverHalfASecond();
    void verdictWindowFollowsAPictureThatComesLate_data();
    void verdictWindowFollowsAPictureThatComesLate();
};

namespace {

/// A presentation on a manual clock, its output recorded.
struct Stage
{
    // The members are built in the order they are declared, so the clock exists before the output
    // and the presentation, which both hold it.
    ManualClock clock;
    ScriptedRunOutput output { clock };
    SyllablePresentation presentation { output, clock, {} };
    ORVA_Syllable syllable { QStringLiteral("ba") };
};

} // namespace

void SyllablePresentationTest::presentsSoundAndPictureByTheTimeShift_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<int>("shift");
    // latencyMs gives the output's sound latency. The output reports it and the presentation uses
    // it as the lead.
    QTest::addColumn<int>("latencyMs"); // -1: an output that cannot tell when its sound leaves
    QTest::addColumn<QString>("played"); // "recording", "copy" or "" (the picture comes first)
    QTest::addColumn<int>("leadMs");
    QTest::addColumn<int>("highlightMs"); // -1: no highlight timer
    QTest::addColumn<int>("timeShiftMs"); // -1: no time-shift timer
    // In a test the recording is played after a 40 ms lead, and no highlight or time-shift timer
    // is started.
    QTest::newRow("a test: its recording, nothing shown")
        << true << 0 << 40 << "recording" << 40 << -1 << -1;
    // The 700 ms shift is ignored in a test. With no latency known, the lead is 0.
    QTest::newRow("a test ignores the client's time shift")
        << true << 700 << -1 << "recording" << 0 << -1 << -1;
    // Picture and sound together start the highlight timer at 200 ms plus the 40 ms lead, which is
    // 240.
    QTest::newRow("training, picture and sound at once")
        << false << 0 << 40 << "copy" << 40 << 240 << -1;
    // A picture 300 ms after the sound sets the time-shift timer to 300 plus the 40 ms lead, which
    // is 340, and shows no highlight yet.
    QTest::newRow("training, the picture 300 ms after the sound")
        << false << 300 << 40 << "copy" << 40 << -1 << 340;
    // A negative shift shows the picture first: nothing is played, the lead is 0, the highlight
    // runs 200 ms, and the sound follows after 500 ms.
    QTest::newRow("training, the sound 500 ms after the picture")
        << false << -500 << 40 << "" << 0 << 200 << 500;
}

void SyllablePresentationTest::presentsSoundAndPictureByTheTimeShift()
{
    QFETCH(bool, testMode);
    QFETCH(int, shift);
    QFETCH(int, latencyMs);
    QFETCH(QString, played);
    QFETCH(int, leadMs);
    QFETCH(int, highlightMs);
    QFETCH(int, timeShiftMs);
    Stage stage;
    // The latency is set only for rows that give one. Otherwise the output cannot tell when its
    // sound leaves.
    if (latencyMs >= 0)
        stage.output.soundLatencyUs = latencyMs * 1000;
    const qint64 nowUs = stage.clock.nowUs();
    const SyllablePresentation::Started started =
        stage.presentation.present(stage.syllable, testMode, shift, std::nullopt);
    // The reaction time counts from the sound leaving the output, or from the picture.
    QCOMPARE(started.startUs, nowUs + leadMs * 1000);
    QCOMPARE(started.leadMs, leadMs);
    if (played.isEmpty()) {
        QVERIFY(stage.output.plays.isEmpty());
    } else {
        QCOMPARE(stage.output.plays.size(), 1);
        // The check compares addresses, so it tests which of the syllable's two waves was handed
        // to the output, not their contents.
        QCOMPARE(stage.output.plays[0].wave,
                 played == QLatin1String("recording") ? &stage.syllable.recording
                                                      : &stage.syllable.playCopy);
    }
    QCOMPARE(stage.presentation.isHighlighted(), highlightMs >= 0);
    QCOMPARE(stage.output.isTimerRunning("highlight"), highlightMs >= 0);
    if (highlightMs >= 0)
        QCOMPARE(stage.output.timerPeriodMs("highlight"), highlightMs);
    QCOMPARE(stage.output.isTimerRunning("time shift"), timeShiftMs >= 0);
    if (timeShiftMs >= 0)
        QCOMPARE(stage.output.timerPeriodMs("time shift"), timeShiftMs);
}

void SyllablePresentationTest::delayedHalfIsThePictureOrTheSound()
{
    Stage picture;
    // The test starts the time-shift timer itself, so it can check that the handler stops it after
    // one firing.
    picture.output.startTimer("time shift", 300);
    // With a positive shift the delayed half is the picture. The handler returns true, starts the
    // highlight with kHighlightMs and plays nothing.
    QVERIFY(picture.presentation.onTimeDiffTimer(&picture.syllable, 300));
    QVERIFY(picture.presentation.isHighlighted());
    QCOMPARE(picture.output.timerPeriodMs("highlight"), SyllablePresentation::kHighlightMs);
    QVERIFY(picture.output.plays.isEmpty());
    QVERIFY(!picture.output.isTimerRunning("time shift")); // once only

    Stage sound;
    // With a negative shift the delayed half is the sound: the handler returns false and plays the
    // syllable's copy.
    QVERIFY(!sound.presentation.onTimeDiffTimer(&sound.syllable, -500));
    QCOMPARE(sound.output.plays.size(), 1);
    QCOMPARE(sound.output.plays[0].wave, &sound.syllable.playCopy);
    // With no syllable the handler plays nothing, and the single earlier play is all that remains.
    QVERIFY(!sound.presentation.onTimeDiffTimer(nullptr, -500)); // nothing left to play
    QCOMPARE(sound.output.plays.size(), 1);
}

void SyllablePresentationTest::highlightEndsOnlyInTheGroupDisplay()
{
    for (const bool group : { false, true }) {
        Stage stage;
        stage.presentation.present(stage.syllable, false, 0, std::nullopt);
        // The highlight timer ends the highlight only in the group display. Either way the timer
        // stops, and endHighlight clears whatever highlight is left at the syllable's end.
        stage.presentation.onHighLightTimer(group);
        QCOMPARE(stage.presentation.isHighlighted(), !group);
        QVERIFY(!stage.output.isTimerRunning("highlight"));
        stage.presentation.endHighlight(); // the syllable's end
        QVERIFY(!stage.presentation.isHighlighted());
    }
}

void SyllablePresentationTest::noiseFadesInOverHalfASecond()
{
    Stage stage;
    stage.presentation.startNoiseFade();
    // The fade is stepped by a 1 ms timer.
    QCOMPARE(stage.output.timerPeriodMs("noise fade"), 1);
    stage.clock.advanceMs(125);
    // The step is the elapsed time over 500 ms, so 125 ms gives 0.25.
    QCOMPARE(stage.presentation.noiseFadeStep(), 0.25);
    stage.clock.advanceMs(375);
    QCOMPARE(stage.presentation.noiseFadeStep(), 1.0);
    // At exactly 500 ms the step reaches 1.0, but the timer keeps running until the first step
    // after that.
    QVERIFY(stage.output.isTimerRunning("noise fade")); // full at 500 ms, stops after
    stage.clock.advanceMs(1);
    QCOMPARE(stage.presentation.noiseFadeStep(), 1.0);
    QVERIFY(!stage.output.isTimerRunning("noise fade"));
}

void SyllablePresentationTest::verdictWindowFollowsAPictureThatComesLate_data()
{
    QTest::addColumn<bool>("training");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("reactionMs");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("waitMs");
    // The rows show the rule. Outside training, or after a wrong answer, or when the shift is no
    // longer than the 2000 ms window, the wait is the window. Otherwise it is the shift plus the
    // window minus the reaction time, but never less than the window.
    QTest::newRow("test") << false << 3000 << 500 << true << 2000;
    QTest::newRow("shift within the window") << true << 2000 << 500 << true << 2000;
    // 3000 + 2000 − 500 = 4500 ms, so the window still runs its full 2000 ms after the late
    // picture.
    QTest::newRow("answer before a late picture") << true << 3000 << 500 << true << 4500;
    QTest::newRow("answer after the late picture") << true << 3000 << 2500 << true << 2500;
    // 3000 + 2000 − 3500 gives only 1500 ms, so the wait is raised to the full window of 2000.
    QTest::newRow("long after the picture") << true << 3000 << 3500 << true << 2000;
    QTest::newRow("wrong answer") << true << 3000 << 500 << false << 2000;
}

// The operator always has the whole verdict window after the picture, also for an answer that
// came before it.
void SyllablePresentationTest::verdictWindowFollowsAPictureThatComesLate()
{
    QFETCH(bool, training);
    QFETCH(int, shift);
    QFETCH(int, reactionMs);
    QFETCH(bool, right);
    QFETCH(int, waitMs);
    QCOMPARE(SyllablePresentation::verificationWaitMs(2000, training, shift, reactionMs, right),
             waitMs);
}

QTEST_GUILESS_MAIN(SyllablePresentationTest)
#include "SyllablePresentationTest.moc"
