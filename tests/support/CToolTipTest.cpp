// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CToolTip.h"

#include "fakes/ManualTimers.h"
#include "support/StringTable.h"

#include <QTest>

using namespace orva;

namespace {

// A fake host that records the last box shown and its text. The owner area is 1000 by 700 inside a
// 1280 by 800 desktop, and the character sizes set the box size.
struct Host final : CToolTip::Host
{
    void showBox(const QRect &rect, const QString &text) override
    {
        // The box is kept as the last one shown, so tests can compare its rect after each show.
        box = rect;
        shownText = text;
        visible = true;
    }
    void hideBox() override { visible = false; }
    // While active is false, the test acts as if another program had the focus.
    bool isActive() const override { return active; }
    QRect ownerRect() const override { return QRect(0, 0, 1000, 700); }
    QRect desktopRect() const override { return QRect(0, 0, 1280, 800); }
    int charHeight() const override { return 16; }
    int averageCharWidth() const override { return 7; }

    /// The tool tip's timer ("tool tip"), its period or -1 while it does not run.
    int timerMs() const { return timers.periodMs("tool tip"); }

    // The clock is declared before timers, because timers is built from it and members are
    // initialized in the order they are declared.
    test::ManualClock clock;
    test::ManualTimers timers { clock };
    QRect box;
    QString shownText;
    bool visible = false;
    bool active = true;
};

} // namespace

class CToolTipTest : public QObject
{
    Q_OBJECT

private slots:
    void showsAfterRestingAndHidesAfterItsLifetime();
    void clickHidesAndRestartsTheDelay();
    void hiddenPanelsGiveNoTextButChartBarsDo();
    void laterAreasWin();
    void boxStaysOnTheDesktop_data();
    void boxStaysOnTheDesktop();
    void nothingShowsWhileAnotherProgramIsActive();
};

void CToolTipTest::showsAfterRestingAndHidesAfterItsLifetime()
{
    Host host;
    CToolTip tip(host, host.timers, StringTable::german());
    // Area key, rect, text number 134, no literal text, and a visibility check. In these tests
    // text 134 is "komplett".
    tip.addArea({ &host, QRect(10, 10, 100, 50), 134, QString(), [] { return true; } });
    tip.mouseMove(QPoint(50, 30), QPoint(50, 30));
    // A resting mouse starts the show delay of 1000 ms.
    QCOMPARE(host.timerMs(), 1000);
    // The fake timers never fire on their own, so each call to timer() stands for one expiry.
    tip.timer();
    QVERIFY(tip.isShown());
    QCOMPARE(host.shownText, QStringLiteral("komplett"));
    // The box is 7 * 10 = 70 wide and 24 high, placed 24 pixels below the cursor.
    QCOMPARE(host.box, QRect(50, 30 + 24, 7 * 10, 24));
    // Once the box is shown, the timer is restarted with the box's lifetime of 10000 ms, and the
    // next expiry hides it.
    QCOMPARE(host.timerMs(), 10000);
    tip.mouseMove(QPoint(50, 30), QPoint(50, 30)); // the same position changes nothing
    QVERIFY(host.visible);
    tip.timer();
    QVERIFY(!tip.isShown());
    QVERIFY(!host.visible);
}

void CToolTipTest::clickHidesAndRestartsTheDelay()
{
    Host host;
    CToolTip tip(host, host.timers, StringTable::german());
    // An area with number -1 gives its literal text, here "Balken".
    tip.addArea({ &host, QRect(0, 0, 100, 100), -1, QStringLiteral("Balken"), {} });
    tip.mouseMove(QPoint(5, 5), QPoint(5, 5));
    tip.timer();
    QVERIFY(host.visible);
    // A click hides the box and restarts the 1000 ms delay without any mouse move, so the next
    // expiry shows it again.
    tip.mouseClick();
    QVERIFY(!host.visible);
    QCOMPARE(host.timerMs(), 1000);
    tip.timer(); // the mouse did not move: shown again after a second
    QVERIFY(host.visible);
}

void CToolTipTest::hiddenPanelsGiveNoTextButChartBarsDo()
{
    Host host;
    CToolTip tip(host, host.timers, StringTable::german());
    bool panelVisible = false;
    int bar = 0;
    // The area's visibility check decides whether it gives text. While it returns false, textAt
    // finds nothing there.
    tip.addArea({ &host, QRect(0, 0, 100, 100), 134, QString(), [&] { return panelVisible; } });
    QCOMPARE(tip.textAt(QPoint(5, 5)), QString());
    // The bar area is added later and is smaller, and inside it the literal text wins.
    tip.addArea({ &bar, QRect(0, 0, 10, 10), -1, QStringLiteral("[ 1] ba  612ms R"), {} });
    QCOMPARE(tip.textAt(QPoint(5, 5)), QStringLiteral("[ 1] ba  612ms R"));
    QCOMPARE(tip.textAt(QPoint(50, 50)), QString());
    panelVisible = true;
    QCOMPARE(tip.textAt(QPoint(50, 50)), QStringLiteral("komplett"));
    // Of the two areas, only one stays after this call.
    tip.removeWindowlessAreas();
    QCOMPARE(tip.areas().size(), 1);
}

void CToolTipTest::laterAreasWin()
{
    Host host;
    CToolTip tip(host, host.timers, StringTable::german());
    int first = 0;
    int second = 0;
    tip.addArea({ &first, QRect(0, 0, 100, 100), 133, QString(), {} });
    // The two areas overlap at (60, 60). The one added later wins there, and once it is removed by
    // its key the first one shows through.
    tip.addArea({ &second, QRect(50, 50, 100, 100), 134, QString(), {} });
    QCOMPARE(tip.textAt(QPoint(60, 60)), QStringLiteral("komplett"));
    QCOMPARE(tip.textAt(QPoint(10, 10)), QStringLiteral("abgebrochen"));
    tip.removeArea(&second);
    QCOMPARE(tip.textAt(QPoint(60, 60)), QStringLiteral("abgebrochen"));
}

void CToolTipTest::boxStaysOnTheDesktop_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("box");
    const QRect desktop(0, 0, 1280, 800);
    // Rows: in the middle, the box sits at the cursor's x and 24 below it. Near the right edge it
    // is pulled in to 1280 - 105 = 1175. Left of the desktop it is pushed to x = 5. Near the
    // bottom it is lifted to y = 800 - 65 = 735. Above the top, y is clamped to 5 and then placed
    // 24 below, giving 29.
    QTest::newRow("middle") << QPoint(300, 300) << QRect(300, 324, 100, 24);
    QTest::newRow("right edge") << QPoint(1250, 300) << QRect(1280 - 105, 324, 100, 24);
    QTest::newRow("left of the desktop") << QPoint(-20, 300) << QRect(5, 324, 100, 24);
    QTest::newRow("near the bottom") << QPoint(300, 790) << QRect(300, 800 - 65, 100, 24);
    QTest::newRow("above the top") << QPoint(300, -3) << QRect(300, 5 + 24, 100, 24);
}

void CToolTipTest::boxStaysOnTheDesktop()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRect, box);
    QCOMPARE(CToolTip::placeBox(cursor, QSize(100, 24), QRect(0, 0, 1280, 800)), box);
}

void CToolTipTest::nothingShowsWhileAnotherProgramIsActive()
{
    Host host;
    // With the host inactive, resting the mouse and an expiry show nothing. With it active again,
    // a point outside the owner's rect shows nothing either.
    host.active = false;
    CToolTip tip(host, host.timers, StringTable::german());
    tip.addArea({ &host, QRect(0, 0, 100, 100), 134, QString(), {} });
    tip.mouseMove(QPoint(5, 5), QPoint(5, 5));
    tip.timer();
    QVERIFY(!host.visible);
    host.active = true;
    tip.mouseMove(QPoint(1100, 5), QPoint(1100, 5)); // outside the owner
    tip.timer();
    QVERIFY(!host.visible);
}

QTEST_GUILESS_MAIN(CToolTipTest)
#include "CToolTipTest.moc"
