// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/MeasurementResult.h"

namespace orva {

/// One element of a run's sequence. A measurement counts as measured once its result is not 0.
struct Measurement
{
    int stockIndex = 0; ///< index into the current stock
    int reactionTime = 0; ///< ms from the syllable start to the answer; 0 until measured
    int result = Unjudged; ///< a MeasurementResult

    bool operator==(const Measurement &) const = default;
};

} // namespace orva
