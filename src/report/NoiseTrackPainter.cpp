// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/NoiseTrackPainter.h"

#include "report/DrawingSurface.h"
#include "report/Palette.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QDateTime>
#include <QPolygon>

#include <map>

namespace orva::NoiseTrackPainter {

namespace {

// Shared by the dB scale, the run's level line and the daily threshold line, so that the scale
// reads in the same colour as the data it measures.
int trackColour()
{
    return Palette::blue(0.45);
}

int thresholdColour()
{
    return Palette::yellow(0.35);
}

// The dB scale at the chart's right edge: the limits and every 6 dB between.
void paintScale(DrawingSurface &surface, const QRect &chart)
{
    surface.setTextColor(trackColour());
    surface.transparent();
    surface.alignRight();
    for (int level = AdaptiveNoiseTrack::kMaxLevelDb; level >= AdaptiveNoiseTrack::kMinLevelDb;
         level -= 6) {
        const int y = levelY(chart, level);
        surface.horizontal(trackColour(), 1, chart.right() - 6, chart.right(), y);
        // The label is centred on its tick but clamped inside the chart, so the labels at the top
        // and bottom limits do not spill over the chart's edges.
        const int top = qBound(chart.top(), y - surface.textHeight() / 2,
                               chart.bottom() - surface.textHeight());
        surface.textOut(chart.right() - 8, top, QStringLiteral("%1 dB").arg(level));
    }
    const int bottom = levelY(chart, AdaptiveNoiseTrack::kMinLevelDb);
    surface.horizontal(trackColour(), 1, chart.right() - 6, chart.right(), bottom);
    surface.alignLeft();
}

// An open line through `points` (the surface's polyline closes its shape).
void openLine(DrawingSurface &surface, int slot, int width, const QPolygon &points)
{
    // Draws n − 1 separate segments, so a polygon with fewer than two points draws nothing and the
    // last point is never joined back to the first.
    for (qsizetype i = 1; i < points.size(); ++i)
        surface.line(slot, width, points[i - 1].x(), points[i - 1].y(), points[i].x(),
                     points[i].y());
}

} // namespace

int levelY(const QRect &chart, double levelDb)
{
    const double span = AdaptiveNoiseTrack::kMaxLevelDb - AdaptiveNoiseTrack::kMinLevelDb;
    // Levels outside the limits are clamped to the chart's edges. Example: a level halfway between
    // the limits on a chart whose top is 20 and height is 101 gives share 0.5, so y = 20 +
    // lround(0.5 × 100) = 70.
    const double share = (AdaptiveNoiseTrack::kMaxLevelDb - levelDb) / span;
    return chart.top()
        + static_cast<int>(std::lround(qBound(0.0, share, 1.0) * (chart.height() - 1)));
}

QString thresholdText(double thresholdDb)
{
    return QString::number(thresholdDb, 'f', 1) + QStringLiteral(" dB");
}

void paintRunTrack(DrawingSurface &surface,
                   const QRect &chart,
                   int barWidth,
                   const NoiseTrackRecord &track,
                   const QList<AdaptiveNoiseTrack::Reversal> &reversals,
                   const StringTable &strings)
{
    // With no measurements there is no scale, threshold or caption either.
    if (track.levelsDb.isEmpty())
        return;
    paintScale(surface, chart);
    const auto xOf = [&](int k) {
        return chart.left() + barWidth / 2 + k * barWidth + barWidth / 4;
    };
    if (track.thresholdDb)
        surface.horizontal(thresholdColour(), 2, chart.left(), chart.right() - 8,
                           levelY(chart, *track.thresholdDb));
    QPolygon line;
    // Each level holds for its whole bar, so the line steps where the level changes.
    for (int k = 0; k < track.levelsDb.size(); ++k) {
        const int y = levelY(chart, track.levelsDb[k]);
        // Each bar contributes two points at the same height, ending at xOf(k) + barWidth / 2.
        // That is exactly where bar k + 1's first point lies, so a change of level shows as a
        // vertical step at the bar boundary.
        line << QPoint(xOf(k) - barWidth / 2, y) << QPoint(xOf(k) + barWidth / 2, y);
    }
    openLine(surface, trackColour(), 2, line);
    for (const AdaptiveNoiseTrack::Reversal &reversal : reversals) {
        // Reversals that point outside the recorded levels are skipped, so no circle is drawn
        // beyond the last bar.
        if (reversal.presentation < 0 || reversal.presentation >= track.levelsDb.size())
            continue;
        surface.circle(reversal.upward ? Palette::red(0.5) : Palette::green(0.4), 2,
                       QPoint(xOf(reversal.presentation), levelY(chart, reversal.levelDb)), 4);
    }
    const QString caption = strings.text(Text::kNoiseTrackTitle) + QStringLiteral(" — ")
        + (track.thresholdDb ? strings.text(Text::kNoiseThreshold) + QStringLiteral(": ")
                   + thresholdText(*track.thresholdDb)
                             : strings.text(Text::kNoThreshold))
        + QStringLiteral(" — ○ ") + strings.text(Text::kReversal);
    surface.setTextColor(trackColour());
    // The caption is drawn on an opaque white background so it stays readable over the bars and
    // the lines beneath it. The mode is set back to transparent afterwards for later text.
    surface.opaque();
    surface.setBackgroundColor(Palette::kWhite);
    surface.textOut(chart.left() + 4, chart.top() + 2, caption);
    surface.transparent();
}

QList<DailyThreshold> dailyThresholds(const QList<UserLogEntry> &entries, const QTimeZone &zone)
{
    // std::map keeps the days in ascending date order. A day is created only by an entry that has
    // a threshold, so every day has runs ≥ 1 and the mean below never divides by zero.
    std::map<QDate, std::pair<double, int>> days;
    for (const UserLogEntry &entry : entries) {
        if (!entry.thresholdDb)
            continue;
        // The calendar day depends on `zone`: the same start time can fall on different days in
        // different zones.
        auto &[sum, runs] = days[QDateTime::fromSecsSinceEpoch(entry.start, zone).date()];
        sum += *entry.thresholdDb;
        ++runs;
    }
    QList<DailyThreshold> list;
    for (const auto &[day, figures] : days)
        list.append({ day, figures.first / figures.second, figures.second });
    return list;
}

void paintDailyThresholds(DrawingSurface &surface,
                          const QRect &chart,
                          const QList<DailyThreshold> &days)
{
    surface.frame(Palette::grey(0.6), 1, chart);
    // The grid lines sit 3 dB below each scale tick (max − 3, max − 9, …), stopping above the
    // lower limit, so they fall midway between the labelled levels.
    for (int level = AdaptiveNoiseTrack::kMaxLevelDb - 3; level > AdaptiveNoiseTrack::kMinLevelDb;
         level -= 6)
        surface.horizontal(Palette::grey(0.85), 1, chart.left() + 1, chart.right() - 1,
                           levelY(chart, level));
    paintScale(surface, chart);
    if (days.isEmpty())
        return;
    // The points start 3 average characters in from the left and leave 9 characters free on the
    // right for the scale labels. Example: width 600 and character width 8 give usable 504; with 4
    // days, step = 168, so the points are at left + 24, 192, 360 and 528.
    const int usable = chart.width() - 12 * surface.averageCharWidth();
    // A single day gets step 0 and sits at the first position. Integer division can leave a few
    // pixels unused at the right.
    const int step = days.size() > 1 ? usable / int(days.size() - 1) : 0;
    QPolygon line;
    for (int i = 0; i < days.size(); ++i)
        line << QPoint(chart.left() + 3 * surface.averageCharWidth() + i * step,
                       levelY(chart, days[i].thresholdDb));
    openLine(surface, trackColour(), 2, line);
    for (const QPoint &point : std::as_const(line))
        surface.fillEllipse(trackColour(), false, false,
                            QRect(point - QPoint(3, 3), point + QPoint(3, 3)));
}

} // namespace orva::NoiseTrackPainter
