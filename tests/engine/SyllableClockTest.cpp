// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SyllableClock.h"

#include <QTest>

using namespace orva;

class SyllableClockTest : public QObject
{
    Q_OBJECT

private slots:
    void handsTheSyllableToTheOutputALeadBeforeItsTime_data();
    void handsTheSyllableToTheOutputALeadBeforeItsTime();
    void syllableWithoutAScheduledTimeLeavesALeadFromNow();
    void firstSyllableWaitsForSettledClocksAndGivesUpAfterFiveSeconds();
    void measurementIsTrustedOnlyWithoutFaultFromItsStart_data();
    void measurementIsTrustedOnlyWithoutFaultFromItsStart();
    void waitsForTheWindowsLastSamplesForAMomentOnly_data();
    void waitsForTheWindowsLastSamplesForAMomentOnly();
};

void SyllableClockTest::handsTheSyllableToTheOutputALeadBeforeItsTime_data()
{
    QTest::addColumn<qint64>("dueUs");
    QTest::addColumn<qint64>("nowUs");
    QTest::addColumn<int>("timerMs");
    // 3,000,000 − 1,000,000 µs is 2000 ms away, and the timer is set 150 ms before that, at 1850.
    QTest::newRow("two seconds ahead") << qint64(3'000'000) << qint64(1'000'000) << 1850;
    // 1,150,001 µs is 1150.001 ms. Less the 150 ms lead that leaves 1000.001, which rounds up to
    // 1001 rather than firing early.
    QTest::newRow("a part of a millisecond rounds up") << qint64(1'150'001) << qint64(0) << 1001;
    // Only 100 ms remain, less than the lead, so the timer is set to its smallest value, 1 ms.
    QTest::newRow("inside the lead: at once") << qint64(1'100'000) << qint64(1'000'000) << 1;
    QTest::newRow("already late: at once") << qint64(900'000) << qint64(1'000'000) << 1;
}

void SyllableClockTest::handsTheSyllableToTheOutputALeadBeforeItsTime()
{
    QFETCH(qint64, dueUs);
    QFETCH(qint64, nowUs);
    QFETCH(int, timerMs);
    SyllableClock clock;
    QCOMPARE(clock.schedule(dueUs, nowUs), timerMs);
    QCOMPARE(clock.dueUs(), std::optional<qint64>(dueUs));
    // However late the timer fires, takeDueUs returns the scheduled time and not the moment it was
    // taken, then clears it.
    QCOMPARE(clock.takeDueUs(nowUs + timerMs * 1000), dueUs); // it keeps its time
    QVERIFY(!clock.dueUs());
}

void SyllableClockTest::syllableWithoutAScheduledTimeLeavesALeadFromNow()
{
    SyllableClock clock;
    // With nothing scheduled, takeDueUs returns the current time plus the schedule lead.
    QCOMPARE(clock.takeDueUs(5'000'000), 5'000'000 + SyllableClock::kScheduleLeadMs * 1000);
    clock.schedule(9'000'000, 5'000'000);
    // dropDue removes a scheduled time without handing it out.
    clock.dropDue(); // a syllable that begins with its picture
    QVERIFY(!clock.dueUs());
}

void SyllableClockTest::firstSyllableWaitsForSettledClocksAndGivesUpAfterFiveSeconds()
{
    using First = SyllableClock::FirstSyllable;
    SyllableClock clock;
    clock.beginRun(2'250'000);
    // Clocks that are settled at the first check start the syllable at once and keep its scheduled
    // time.
    QCOMPARE(clock.firstSyllable(true, 2'100'000), First::Start);
    QCOMPARE(clock.dueUs(), std::optional<qint64>(2'250'000)); // settled: its time holds

    clock.beginRun(2'250'000);
    // Unsettled clocks make the first syllable wait, and its scheduled time is dropped.
    QCOMPARE(clock.firstSyllable(false, 2'100'000), First::Wait);
    QVERIFY(!clock.dueUs()); // its time is gone
    // 4,999 ms after the wait began it still waits. Settled at 5,000 ms, it starts.
    QCOMPARE(clock.firstSyllable(false, 2'100'000 + 4'999'000), First::Wait);
    QCOMPARE(clock.firstSyllable(true, 2'100'000 + 5'000'000), First::Start);
    // Settling once ends the wait: the next run waits its own five seconds.
    QCOMPARE(clock.firstSyllable(false, 10'000'000), First::Wait);
    QCOMPARE(clock.firstSyllable(false, 10'000'000 + SyllableClock::kSettleWaitMs * 1000),
             First::GiveUp);
    // A new run begins a new wait.
    clock.beginRun(20'000'000);
    // beginRun clears any earlier wait, so the first check of the new run waits again.
    QCOMPARE(clock.firstSyllable(false, 20'000'000), First::Wait);
}

void SyllableClockTest::measurementIsTrustedOnlyWithoutFaultFromItsStart_data()
{
    // The glitch counts and the settled flags are taken when the syllable starts and again now.
    // answered and listening describe the capture when the measurement is judged.
    QTest::addColumn<qint64>("glitchesAtStart");
    QTest::addColumn<bool>("settledAtStart");
    QTest::addColumn<qint64>("glitchesNow");
    QTest::addColumn<bool>("settledNow");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("trusted");
    // A measurement is trusted only if the glitch count has not changed since its start and the
    // clocks were settled at both times. There must also be an answer, or the capture must still
    // be listening.
    QTest::newRow("nothing happened")
        << qint64(3) << true << qint64(3) << true << true << true << true;
    // Seven glitches at the start and still seven now means none happened during the measurement.
    QTest::newRow("faults before the start only")
        << qint64(7) << true << qint64(7) << true << false << true << true;
    QTest::newRow("a stall before the answer")
        << qint64(3) << true << qint64(4) << true << true << true << false;
    QTest::newRow("clocks unsettled as it left")
        << qint64(3) << false << qint64(3) << true << true << true << false;
    QTest::newRow("clocks settling again at the answer")
        << qint64(3) << true << qint64(3) << false << true << true << false;
    QTest::newRow("no answer while not listening")
        << qint64(3) << true << qint64(3) << true << false << false << false;
    // An onset was heard: the capture delivered it, whatever it does now.
    QTest::newRow("an answer, then not listening")
        << qint64(3) << true << qint64(3) << true << true << false << true;
}

void SyllableClockTest::measurementIsTrustedOnlyWithoutFaultFromItsStart()
{
    QFETCH(qint64, glitchesAtStart);
    QFETCH(bool, settledAtStart);
    QFETCH(qint64, glitchesNow);
    QFETCH(bool, settledNow);
    QFETCH(bool, answered);
    QFETCH(bool, listening);
    QFETCH(bool, trusted);
    SyllableClock clock;
    clock.syllableStarted(glitchesAtStart, settledAtStart);
    // measurementFault returns null for a trusted measurement and some text otherwise. Only which
    // of the two it returns is checked here.
    const char *fault = clock.measurementFault(glitchesNow, settledNow, answered, listening);
    QCOMPARE(fault == nullptr, trusted);
}

void SyllableClockTest::waitsForTheWindowsLastSamplesForAMomentOnly_data()
{
    QTest::addColumn<qint64>("heardUs"); // -1: not known
    QTest::addColumn<qint64>("nowUs");
    QTest::addColumn<bool>("waits");
    // The listening window ends at 2,000,000 µs, and every row is judged against that end.
    constexpr qint64 end = 2'000'000;
    QTest::newRow("all heard") << end << end << false;
    // The last samples heard lie 15 ms before the window's end, so the clock waits for them.
    QTest::newRow("the last 15 ms on their way") << end - 15'000 << end << true;
    QTest::newRow("still on their way at the bound")
        << end - 15'000 << end + SyllableClock::kLateSamplesUs << true;
    // Samples a whole second short, one microsecond past the bound of kLateSamplesUs, mean the
    // capture stopped: no further wait.
    QTest::newRow("a capture that stopped, past the bound")
        << end - 1'000'000 << end + SyllableClock::kLateSamplesUs + 1 << false;
    QTest::newRow("not known") << qint64(-1) << end << false;
}

void SyllableClockTest::waitsForTheWindowsLastSamplesForAMomentOnly()
{
    QFETCH(qint64, heardUs);
    QFETCH(qint64, nowUs);
    QFETCH(bool, waits);
    const SyllableClock clock;
    // A heardUs of −1 stands for not known and is passed as nullopt, which never causes a wait.
    const std::optional<int> waitMs = clock.lateSamplesWaitMs(
        2'000'000, heardUs < 0 ? std::nullopt : std::optional<qint64>(heardUs), nowUs);
    QCOMPARE(waitMs.has_value(), waits);
    if (waitMs)
        QCOMPARE(*waitMs, SyllableClock::kLateSamplesPollMs);
}

QTEST_GUILESS_MAIN(SyllableClockTest)
#include "SyllableClockTest.moc"
