// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <optional>

namespace orva {

/// What a run with an adaptive noise level keeps: the noise level of every measurement and the
/// run's threshold. Stored in the run file; the threshold also in the client's history.
struct NoiseTrackRecord
{
    /// dB relative to the noise recording, one per measurement in measurement order (a rejected
    /// presentation is measured again at the same level, so it has no level of its own).
    QList<int> levelsDb;
    /// The noise level the client repeats about 71 % of the syllables right at, in dB; nothing
    /// when the run had too few reversals to tell.
    std::optional<double> thresholdDb;

    bool isEmpty() const { return levelsDb.isEmpty() && !thresholdDb; }
    bool operator==(const NoiseTrackRecord &) const = default;
};

} // namespace orva
