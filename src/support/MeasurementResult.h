// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

/// The operator's verdict on one presentation, with the numbers the run files and histories
/// store for it.
enum MeasurementResult : int {
    Unjudged = 0,
    Right = 1,
    Wrong = -1,
    NoAnswer = -2,
};

} // namespace orva
