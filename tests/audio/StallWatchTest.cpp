// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/StallWatch.h"

#include <QTest>

using namespace orva;

class StallWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void aGapLongerThanTheLimitIsAStall_data();
    void aGapLongerThanTheLimitIsAStall();
    void isStalledWhileTheServerStaysAway_data();
    void isStalledWhileTheServerStaysAway();
    void aStreamOpenedAnewStartsWithoutAGap();
};

// Gaps are in microseconds between consecutive served() calls. A gap of exactly kStallUs is still
// in time; only a strictly longer one is a stall.
void StallWatchTest::aGapLongerThanTheLimitIsAStall_data()
{
    QTest::addColumn<qint64>("gapUs");
    QTest::addColumn<bool>("stalled");
    QTest::newRow("a period of 10 ms") << qint64(10'000) << false;
    QTest::newRow("exactly the limit") << StallWatch::kStallUs << false;
    QTest::newRow("just over the limit") << StallWatch::kStallUs + 1 << true;
    QTest::newRow("a server held up for 150 ms") << qint64(150'000) << true;
}

void StallWatchTest::aGapLongerThanTheLimitIsAStall()
{
    QFETCH(qint64, gapUs);
    QFETCH(bool, stalled);
    StallWatch watch("playback");
    // The first service has no previous time, so it can never report a stall, whatever its
    // timestamp.
    QVERIFY(!watch.served(1'000'000)); // the first service has nothing before it
    // served() returns whether the gap since the previous service exceeded the limit, and counts
    // each such gap in stalls().
    QCOMPARE(watch.served(1'000'000 + gapUs), stalled);
    QCOMPARE(watch.stalls(), stalled ? 1 : 0);
    // A following 10 ms gap is in time, so the count stays where the late service left it.
    QVERIFY(!watch.served(1'000'000 + gapUs + 10'000)); // served again in time
    QCOMPARE(watch.stalls(), stalled ? 1 : 0);
}

void StallWatchTest::isStalledWhileTheServerStaysAway_data()
{
    QTest::addColumn<qint64>("sinceUs");
    QTest::addColumn<bool>("stalled");
    QTest::newRow("just served") << qint64(0) << false;
    QTest::newRow("exactly the limit") << StallWatch::kStallUs << false;
    QTest::newRow("past the limit") << StallWatch::kStallUs + 1 << true;
}

// isStalled() applies the same strict limit, measured from the last service to the time it is
// given, without a service taking place.
void StallWatchTest::isStalledWhileTheServerStaysAway()
{
    QFETCH(qint64, sinceUs);
    QFETCH(bool, stalled);
    StallWatch watch("capture");
    QVERIFY(!watch.isStalled(5'000'000)); // never served: nothing to be late for
    QVERIFY(!watch.served(2'000'000));
    // Measured from the service at 2 s; exactly kStallUs later is still not stalled.
    QCOMPARE(watch.isStalled(2'000'000 + sinceUs), stalled);
    // Asking while overdue leaves the stall count untouched, unlike a late served().
    QCOMPARE(watch.stalls(), 0); // asking counts nothing
}

void StallWatchTest::aStreamOpenedAnewStartsWithoutAGap()
{
    StallWatch watch("playback");
    QVERIFY(!watch.served(1'000'000));
    // begin() drops the last service time. The 8 s that pass before the service at 9 s are then
    // neither reported by isStalled() nor counted by served().
    watch.begin();
    QVERIFY(!watch.isStalled(9'000'000));
    QVERIFY(!watch.served(9'000'000));
    QCOMPARE(watch.stalls(), 0);
}

QTEST_GUILESS_MAIN(StallWatchTest)
#include "StallWatchTest.moc"
