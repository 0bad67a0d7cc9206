// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/NoiseTrackPainter.h"

#include "report/DrawingSurface.h"
#include "report/Palette.h"
#include "support/StringTable.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace orva;

namespace {

// Seconds since the epoch for the given day of March 2026 at the given full hour, in UTC.
qint64 at(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// Builds a training run (type 1) that starts at the given time, with or without a threshold.
UserLogEntry entry(qint64 start, std::optional<double> thresholdDb)
{
    UserLogEntry e;
    e.type = 1;
    e.start = start;
    e.thresholdDb = thresholdDb;
    return e;
}

} // namespace

class NoiseTrackPainterTest : public QObject
{
    Q_OBJECT

private slots:
    void levelsMapOntoTheChartFromTheTopLimitDown_data();
    void levelsMapOntoTheChartFromTheTopLimitDown();
    void dailyThresholdIsTheMeanOfTheDaysRuns();
    void runTrackIsDrawnAtEachMeasurementsLevel();

private:
    Palette m_palette { QApplication::palette() };
};

void NoiseTrackPainterTest::levelsMapOntoTheChartFromTheTopLimitDown_data()
{
    QTest::addColumn<double>("levelDb");
    // The chart runs from y = 10 to y = 280 (10 + 271 - 1), and -3 to -30 dB spans 27 dB over 270
    // pixels. -12.5 dB is 9.5 dB below the top, so it maps to 10 + 95 = 105.
    QTest::addColumn<int>("y");
    // A chart 271 pixels high from y = 10: 10 pixels per dB.
    QTest::newRow("-3 dB at the top") << -3.0 << 10;
    QTest::newRow("-30 dB at the bottom") << -30.0 << 280;
    QTest::newRow("-12.5 dB") << -12.5 << 105;
    // Levels outside -3 to -30 dB are clamped to the chart's top or bottom edge.
    QTest::newRow("louder than the limit stays at the top") << 6.0 << 10;
    QTest::newRow("quieter than the limit stays at the bottom") << -45.0 << 280;
}

void NoiseTrackPainterTest::levelsMapOntoTheChartFromTheTopLimitDown()
{
    QFETCH(double, levelDb);
    QFETCH(int, y);
    QCOMPARE(NoiseTrackPainter::levelY(QRect(0, 10, 100, 271), levelDb), y);
}

void NoiseTrackPainterTest::dailyThresholdIsTheMeanOfTheDaysRuns()
{
    // The runs are out of order on purpose. The expected result is sorted by date: 1 March
    // averages -14 and -12 to -13 over 2 runs, and 3 March averages -10 and -11 to -10.5.
    const QList<UserLogEntry> entries = {
        entry(at(3, 9), -10.0),        entry(at(1, 9), -14.0), entry(at(1, 15), -12.0),
        entry(at(2, 9), std::nullopt), // a run without one: no day of its own
        entry(at(3, 23), -11.0),
    };
    const QList<DailyThreshold> expected = {
        { QDate(2026, 3, 1), -13.0, 2 },
        { QDate(2026, 3, 3), -10.5, 2 },
    };
    QCOMPARE(NoiseTrackPainter::dailyThresholds(entries, QTimeZone::utc()), expected);
    // Days are calendar days of the zone: 23:00 UTC on the 3rd is the 4th an hour east.
    const QList<DailyThreshold> east = NoiseTrackPainter::dailyThresholds(entries, QTimeZone(3600));
    QCOMPARE(east.size(), 3);
    QCOMPARE(east.last(), (DailyThreshold { QDate(2026, 3, 4), -11.0, 1 }));
    // A run without a threshold adds no day, so a list of only such runs gives no days.
    QVERIFY(NoiseTrackPainter::dailyThresholds({ entry(at(1, 9), std::nullopt) }, QTimeZone::utc())
                .isEmpty());
}

void NoiseTrackPainterTest::runTrackIsDrawnAtEachMeasurementsLevel()
{
    const QRect chart(0, 0, 400, 271);
    const int barWidth = 40;
    // Five measurements, none of them above -18 dB.
    const NoiseTrackRecord track { { -20, -20, -18, -20, -20 }, std::nullopt };
    QImage image(chart.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawingSurface surface(m_palette);
        surface.begin(&painter, chart);
        NoiseTrackPainter::paintRunTrack(surface, chart, barWidth, track, {},
                                         StringTable::german());
        surface.end();
    }
    const QRgb colour = m_palette.color(Palette::blue(0.45)).rgb();
    for (int k = 0; k < track.levelsDb.size(); ++k) {
        // Measurement k is sampled at x = 20 + 40k + 10, so k = 0 is at x = 30 and k = 4 at x =
        // 190.
        const int x = barWidth / 2 + k * barWidth + barWidth / 4;
        const int y = NoiseTrackPainter::levelY(chart, track.levelsDb[k]);
        QVERIFY2(image.pixel(x, y) == colour, qPrintable(QStringLiteral("measurement %1").arg(k)));
        // Nothing of the track lies between the levels it takes.
        QVERIFY(image.pixel(x, NoiseTrackPainter::levelY(chart, -25)) != colour);
    }
}

QTEST_MAIN(NoiseTrackPainterTest)
#include "NoiseTrackPainterTest.moc"
