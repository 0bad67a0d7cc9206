// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceTrials.h"

#include <QTest>

using namespace orva;

/// Reaction times checked against recordings made by parec, outside the program, on servers
/// whose listener repeats every sound a constant time late: with headphones and microphone on one
/// device clock (the truth exact to the sample), at 44.1 and at 48 kHz, on two devices, and with
/// a 48 kHz microphone (each device's rate on the program clock taken from when parec's pieces
/// arrived). Every sound is asked to leave at a scheduled time, and does.
class PulseReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void reactionTimesAgreeWithTheRecordings_data();
    void reactionTimesAgreeWithTheRecordings();
};

void PulseReferenceTest::reactionTimesAgreeWithTheRecordings_data()
{
    QTest::addColumn<int>("layout");
    // One clock knows the truth to the sample: a few seconds show every fault. With two devices
    // the drift check needs the longer span to tell 0.3 ms a minute from the scatter.
    QTest::addColumn<int>("seconds");
    QTest::newRow("one clock") << int(test::PulseServer::Layout::OneClock) << 15;
    QTest::newRow("one clock at 48 kHz") << int(test::PulseServer::Layout::OneClock48k) << 15;
    QTest::newRow("two devices") << int(test::PulseServer::Layout::TwoDevices) << 40;
    QTest::newRow("48 kHz microphone") << int(test::PulseServer::Layout::Voice48k) << 40;
}

void PulseReferenceTest::reactionTimesAgreeWithTheRecordings()
{
    QFETCH(int, layout);
    QFETCH(int, seconds);
    const int chosen = qEnvironmentVariableIntValue("ORVA_REFERENCE_SECONDS");
    const int wanted = 10;
    const test::ReferenceResult result =
        test::runReferenceTrials(test::PulseServer::Layout(layout), chosen > 0 ? chosen : seconds,
                                 300, 1100, 150, -1, 150, {}, wanted);
    ORVA_REQUIRE_SOUND(!result.error.contains(QStringLiteral("not installed")), result.error);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Every flag has a cause that the recordings saw; a busy host may cause many.
    const test::FlagJudgement flags = test::reportFlags(result);
    QVERIFY2(flags.flagsWithoutCause.empty(), qPrintable(flags.summary()));
    // An answer the program did not hear is a fault it noticed (the run controller presents that
    // syllable again), never the client's "no answer".
    QCOMPARE(result.missed, result.missedAndFlagged);
    const std::vector<double> errors = result.errors();
    if (errors.size() < size_t(wanted))
        ORVA_SOUND_UNDECIDED(
            QStringLiteral("the host held the sound up too often: %1").arg(flags.summary()));
    QStringList shown;
    for (double e : errors)
        shown << QString::number(e, 'f', 2);
    qInfo().noquote() << "errors of the reaction times (ms):" << shown.join(QLatin1Char(' '));
    const test::Figures figures = test::figuresOf(errors, result.trialMinutes);
    qInfo("%d measurements, %d flagged for a glitch; drift %.2f ms/min against the truth (the "
          "listener's own delay drifts by %.2f: headphones %.3f, microphone %.3f frames/s)",
          int(errors.size()), result.flagged, figures.driftPerMinute,
          result.expectedDriftPerMinute(), result.recordedRates.first, result.recordedRates.second);
    // With two devices the constant the errors leave out: the mean against the recordings put
    // side by side.
    if (!result.truthKnown) {
        QVERIFY(!result.alignedErrors.empty());
        const test::Figures aligned = test::figuresOf(result.alignedErrors);
        qInfo("two devices: against the recordings aligned by parec's arrivals and the sinks' "
              "latencies: mean %.3f ms, SD %.3f ms",
              aligned.mean, aligned.sd);
        QVERIFY2(
            std::abs(aligned.mean) <= 1.0,
            qPrintable(QStringLiteral("mean %1 ms off the aligned recordings").arg(aligned.mean)));
    }
    // Every reaction time within 1 ms of the truth, the first of the session included. With two
    // devices the truth is known up to a constant: every one within 1 ms of their mean.
    for (size_t i = 0; i < errors.size(); ++i)
        QVERIFY2(std::abs(errors[i]) <= 1.0,
                 qPrintable(QStringLiteral("sound %1: error %2 ms").arg(i).arg(errors[i])));
    // No drift over the session: the devices' own rates are in the truth, and timing that did
    // not follow each device's clock (frames counted at 1/44100 s from a start, or a smoothed
    // stream time) would drift by the listener's own drift, milliseconds a minute when busy.
    // The median of the slopes between pairs, so that one value off the line does not tilt a
    // quarter of a minute's trials; the least-squares drift is printed beside it.
    // Over the few seconds of a row on one clock the values' scatter on a busy host alone may
    // tilt the line by more than 0.3 ms/min: a drift counts beyond three standard errors of the
    // slope. A clock that is not the device's drifts by milliseconds a minute, far beyond both.
    const double driftBound = 0.3 + 3 * figures.driftStandardError;
    qInfo("drift by the median of the slopes: %.2f ms/min (allowed %.2f: 0.3 and three standard "
          "errors of the slope)",
          figures.robustDriftPerMinute, driftBound);
    QVERIFY2(std::abs(figures.robustDriftPerMinute) <= driftBound,
             qPrintable(QStringLiteral("drift %1 ms/min").arg(figures.robustDriftPerMinute)));
    // Each sound's start and answer: the intervals between them as in the recordings. (Over
    // 1.1 s a device's own rate moves them by a fraction of a millisecond only.)
    for (double e : result.startIntervalErrors)
        QVERIFY2(std::abs(e) <= 1.0, qPrintable(QStringLiteral("start interval %1 ms").arg(e)));
    for (double e : result.answerIntervalErrors)
        QVERIFY2(std::abs(e) <= 1.0, qPrintable(QStringLiteral("answer interval %1 ms").arg(e)));
    // Every sound left at its scheduled time: the intervals between the times asked for are the
    // intervals in the headphones' recording.
    const test::Figures schedule = test::figuresOf(result.scheduleErrors);
    const test::Figures starts = test::figuresOf(result.startIntervalErrors);
    qInfo("sound start by the program against the recording (interval to the one before): mean "
          "%.3f ms, SD %.3f ms",
          starts.mean, starts.sd);
    qInfo("sound start against its schedule (interval to the one before): mean %.3f ms, SD %.3f "
          "ms, worst %.3f ms",
          schedule.mean, schedule.sd, schedule.worst);
    QVERIFY(!result.scheduleErrors.empty());
    for (double e : result.scheduleErrors)
        QVERIFY2(std::abs(e) <= 1.0, qPrintable(QStringLiteral("schedule interval %1 ms").arg(e)));
}

ORVA_SOUND_TEST_MAIN(PulseReferenceTest)
#include "PulseReferenceTest.moc"
