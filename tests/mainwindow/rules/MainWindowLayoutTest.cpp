// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/rules/MainWindowLayout.h"

#include <QTest>

using namespace orva;

class MainWindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void smallestWindowGivesSevenBarColumns();
    void bandsStackFromTheBottomUp();
    void topRowFieldsFollowEachOther();
    void reportButtonsAreCentred();
    void leftColumnBoxesStayLeft_data();
    void leftColumnBoxesStayLeft();
};

void MainWindowLayoutTest::smallestWindowGivesSevenBarColumns()
{
    // The 790 by 550 window is the smallest case: the chart starts after the 30 left margin, the
    // 66 answer-time bar and the 64 axis, so its x is 160, and its width of 427 is 61 bars of 7.
    const MainWindowLayout l = MainWindowLayout::calculate(790, 550, LayoutFontMetrics());
    QCOMPARE(l.rowHeight, 22);
    QCOMPARE(l.sliderWidth, 24);
    QCOMPARE(l.answerTimeBar.width(), 66);
    QCOMPARE(l.axis.width(), 64);
    QCOMPARE(l.barWidth, 7);
    QCOMPARE(l.chart.width(), 427);
    QCOMPARE(l.chart.x(), 30 + 66 + 64);
    QCOMPARE(l.reportScrollBar.x(), l.chart.x() + 427);
    // 760 is 790 less 30. The slider is 24 wide, so its x is 736. It starts 10 above the chart top
    // of 42 and is 20 taller than the chart, so it overhangs the chart by 10 at each end.
    QCOMPARE(l.slider, QRect(760 - 24, 42 - 10, 24, l.chart.height() + 20));
    // The level meter is 66 wide and ends 10 before the slider's x of 736, so its x is 660.
    QCOMPARE(l.levelMeter.x(), 736 - 66 - 10);
}

void MainWindowLayoutTest::bandsStackFromTheBottomUp()
{
    const LayoutFontMetrics m; // ch 16, hM 24
    const MainWindowLayout l = MainWindowLayout::calculate(1280, 1000, m);
    // The bottom edge is 1000 less 10, which is 990. Taking off the comment height of 70, the
    // training-settings row of 22 and a gap of 10 gives yk = 888, so the training row at yk + 80 =
    // 968 ends exactly at 990.
    const int yk = 990 - 70 - 22 - 10;
    // The comment box and the logo share the width between the margins. 1250 − 30 − 256 − 10 = 954
    // wide for the comment, then a gap of 10, then the 256-wide logo.
    QCOMPARE(l.comment, QRect(30, yk, 1250 - 30 - 256 - 10, 70));
    QCOMPARE(l.commentCaption, QPoint(30, yk - 16));
    QCOMPARE(l.logo, QRect(30 + l.comment.width() + 10, yk, 256, 70));
    QCOMPARE(l.trainingSettings, QRect(30, yk + 80, 1220, 22));
    // The evaluation band is seven character rows high (7 × 16 = 112). It sits 16 + 2 above yk, so
    // ye = 888 − 112 − 18 = 758, and the 24-high status line sits 10 above that, at y 724.
    const int ye = yk - 7 * 16 - 16 - 2;
    QCOMPARE(l.evaluation, QRect(30, ye, 1220, 112));
    QCOMPARE(l.statusLine, QRect(30, ye - 24 - 10, 1220, 24));
    // Above the status line and its 10 gap (34 in all) comes the 16-high count strip, then another
    // 10. So yq = 758 − 34 − 16 − 10 = 698. The chart fills from y 42 down to yq, which makes it
    // 656 high.
    const int yq = ye - 34 - 16 - 10;
    QCOMPARE(l.countStrip, QRect(l.chart.x(), yq, l.chart.width(), 16));
    QCOMPARE(l.chart.top(), 42);
    QCOMPARE(l.chart.height(), yq - 42);
    // The abort button is right-aligned at 1250. It sits two button rows (32 + 10 each) below the
    // evaluation top, at y 842.
    QCOMPARE(l.abortButton, QRect(1250 - 128, ye + 2 * (32 + 10), 128, 32));
    // k = 112 − 20 − 16 = 76. The current syllable is 152 by 76, centred on x 640 (30 + 610) and
    // placed at y 784.
    const int k = 112 - 20 - 16;
    QCOMPARE(l.currentSyllable, QRect(30 + 1220 / 2 - k, ye + 26, 2 * k, k));
    QCOMPARE(l.currentSyllables.right() + 1, l.abortButton.x() - 10);
}

void MainWindowLayoutTest::topRowFieldsFollowEachOther()
{
    const MainWindowLayout l = MainWindowLayout::calculate(1600, 900, LayoutFontMetrics());
    QCOMPARE(l.lastName, QRect(30 + 184, 10, 192, 22));
    QCOMPARE(l.firstName.x(), l.lastName.x() + 192 + 184 + 10);
    QCOMPARE(l.birthday.x(), l.firstName.x() + 160 + 184 + 10);
    QCOMPARE(l.runDate.x(), l.birthday.x() + 128 + 184 + 10);
    QCOMPARE(l.birthdayCaption.right() + 1, l.birthday.x());
    QCOMPARE(l.birthdayCaption.width(), 184);
}

void MainWindowLayoutTest::reportButtonsAreCentred()
{
    const MainWindowLayout l = MainWindowLayout::calculate(1000, 700, LayoutFontMetrics());
    // There are four 128-wide buttons with three gaps of 10, so row = 542. It is centred in the
    // 940 between the margins of the 1000-wide window, so the first button's x is 30 + 199 = 229.
    const int row = 4 * 128 + 3 * 10;
    QCOMPARE(l.showTestsButton.x(), 30 + (940 - row) / 2);
    QCOMPARE(l.reportAbortButton.right() + 1, l.showTestsButton.x() + row);
    QCOMPARE(l.printButton.y(), l.evaluation.y());
}

void MainWindowLayoutTest::leftColumnBoxesStayLeft_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("largeHeight");
    // Widths from the smallest to a very wide window, and one large font. Each row must keep the
    // left-column boxes at the margin.
    QTest::newRow("smallest") << 790 << 48;
    QTest::newRow("wide") << 2560 << 48;
    QTest::newRow("tall large font") << 1024 << 80;
}

void MainWindowLayoutTest::leftColumnBoxesStayLeft()
{
    QFETCH(int, width);
    QFETCH(int, largeHeight);
    LayoutFontMetrics metrics;
    metrics.largeHeight = largeHeight;
    const MainWindowLayout l = MainWindowLayout::calculate(width, 700, metrics);
    // The box width grows with the large font once it passes 58: a height of 48 gives 64, and a
    // height of 80 gives 86.
    QCOMPARE(l.boxWidth, qMax(64, largeHeight + 6));
    QCOMPARE(l.remainingSyllables.x(), 30);
    QCOMPARE(l.reactionTime.x(), 30);
    QCOMPARE(l.remainingSyllables.y(), l.currentSyllable.y());
    // The reaction-time box sits one 22 row, a 10 gap and a 16 caption (48 in all) below the
    // remaining-syllables box.
    QCOMPARE(l.reactionTime.y(), l.remainingSyllables.y() + 22 + 10 + 16);
    QVERIFY(l.currentSyllables.x() >= l.remainingSyllables.right());
}

QTEST_GUILESS_MAIN(MainWindowLayoutTest)
#include "MainWindowLayoutTest.moc"
