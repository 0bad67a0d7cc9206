// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TimerHost.h"

#include <QTest>

#include <optional>

using namespace orva;

// Drives the real TimerHost on the event loop, so each check waits in real time through QTRY or
// qWait.
class TimerHostTest : public QObject
{
    Q_OBJECT

private slots:
    void timersRepeatUntilStopped();
    void startingAgainStartsOver();
    void expiryMayStopItsOwnTimerAndStartAnother();
    void expiryMayLetItsOwnHandleGo();
    void handleThatGoesStopsItsTimer();
    void handleOutlivingTheServiceDoesNothing();
};

void TimerHostTest::timersRepeatUntilStopped()
{
    TimerHost host;
    int fired = 0;
    // The handle reaches a timer of the host by its name, and isRunning is asked under that same
    // name.
    const TimerService::Timer timer = host.timer("wait", [&] { ++fired; });
    timer.start(5);
    QVERIFY(host.isRunning("wait"));
    // The timer repeats: QTRY_VERIFY keeps the event loop running until at least three expiries
    // have come.
    QTRY_VERIFY(fired >= 3);
    timer.stop();
    QVERIFY(!host.isRunning("wait"));
    const int count = fired;
    QTest::qWait(30);
    QCOMPARE(fired, count);
    timer.stop(); // a timer that does not run is left as it is
}

void TimerHostTest::startingAgainStartsOver()
{
    TimerHost host;
    int fired = 0;
    const TimerService::Timer timer = host.timer("highlight", [&] { ++fired; });
    timer.start(100000);
    // A second start replaces the 100000 ms period, so the timer fires within QTRY's timeout.
    timer.start(1);
    QTRY_VERIFY(fired > 0);
}

void TimerHostTest::expiryMayStopItsOwnTimerAndStartAnother()
{
    TimerHost host;
    int fired = 0;
    TimerService::Timer other = host.timer("time shift", [] {});
    // The handle is declared before it is assigned, so the lambda can capture it by reference and
    // stop it from inside the expiry.
    TimerService::Timer timer;
    timer = host.timer("noise fade", [&] {
        ++fired;
        timer.stop();
        // Starting another timer from inside an expiry must take effect and stay running.
        other.start(100000);
    });
    timer.start(1);
    QTRY_COMPARE(fired, 1);
    QTest::qWait(20);
    QCOMPARE(fired, 1);
    QVERIFY(host.isRunning("time shift"));
}

void TimerHostTest::expiryMayLetItsOwnHandleGo()
{
    TimerHost host;
    int fired = 0;
    // The optional lets the expiry destroy its own handle. After the handle is reset, no further
    // expiry may come.
    std::optional<TimerService::Timer> timer;
    timer = host.timer("hearing check", [&] {
        ++fired;
        timer.reset();
    });
    timer->start(1);
    QTRY_COMPARE(fired, 1);
    QTest::qWait(20);
    QCOMPARE(fired, 1);
}

void TimerHostTest::handleThatGoesStopsItsTimer()
{
    TimerHost host;
    int fired = 0;
    {
        const TimerService::Timer timer = host.timer("level meter", [&] { ++fired; });
        // Once the handle leaves the scope its timer stops, so the 1 ms start never fires.
        timer.start(1);
    }
    QVERIFY(!host.isRunning("level meter"));
    QTest::qWait(20);
    QCOMPARE(fired, 0);
}

void TimerHostTest::handleOutlivingTheServiceDoesNothing()
{
    // The host is built in place inside an optional, so it can be destroyed while the handle still
    // exists.
    std::optional<TimerHost> host(std::in_place);
    const TimerService::Timer timer = host->timer("update", [] {});
    timer.start(1);
    host.reset();
    // These calls come after the host is gone. The test only requires that they return without
    // firing anything.
    timer.start(5);
    timer.stop();
}

QTEST_GUILESS_MAIN(TimerHostTest)
#include "TimerHostTest.moc"
