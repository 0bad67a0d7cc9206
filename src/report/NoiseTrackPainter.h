// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/AdaptiveNoiseTrack.h"
#include "records/UserLog.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QTimeZone>

#include <optional>

namespace orva {

class DrawingSurface;
class StringTable;

/// One training day of a client's history with the mean of its runs' noise thresholds.
struct DailyThreshold
{
    QDate day;
    double thresholdDb = 0;
    int runs = 0; ///< runs of that day with a threshold
    bool operator==(const DailyThreshold &) const = default;
};

/// Draws the noise level of a run whose noise followed the answers, and the thresholds of a
/// client's training days. Both paint on a DrawingSurface, for the screen and for paper.
namespace NoiseTrackPainter {

/// y of `levelDb` in `chart`: kMaxLevelDb at the top edge, kMinLevelDb at the bottom.
int levelY(const QRect &chart, double levelDb);

/// Over the bar chart of a run (bar k centred at chart.left() + barWidth / 2 + k * barWidth +
/// barWidth / 4): the level of each measurement as a line, the reversals as circles, the
/// threshold as a horizontal line, and a caption with the threshold or "no threshold".
void paintRunTrack(DrawingSurface &surface,
                   const QRect &chart,
                   int barWidth,
                   const NoiseTrackRecord &track,
                   const QList<AdaptiveNoiseTrack::Reversal> &reversals,
                   const StringTable &strings);

/// The training days of `entries` that have runs with a threshold, in day order; a day's
/// threshold is the mean of its runs' thresholds. Days are those of `zone`.
QList<DailyThreshold> dailyThresholds(const QList<UserLogEntry> &entries, const QTimeZone &zone);

/// The daily thresholds as points joined by a line in `chart`, on the same dB scale.
void paintDailyThresholds(DrawingSurface &surface,
                          const QRect &chart,
                          const QList<DailyThreshold> &days);

/// "-12.5 dB" (one decimal).
QString thresholdText(double thresholdDb);

} // namespace NoiseTrackPainter

} // namespace orva
