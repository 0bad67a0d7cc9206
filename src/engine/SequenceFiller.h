// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

class ORVA_Experiment;

/// How a training run's sequence is drawn, as the client record stores it.
enum class SyllableSelection : int {
    ShuffledList = 1, ///< the chosen list, shuffled
    RandomFromAll = 2, ///< at random from every syllable of the stock
    OrderedList = 3, ///< the chosen list in its order
};

/// Fills the sequence of a prepared run: a test shuffles the test list, a training draws as
/// its client chose.
class SequenceFiller
{
public:
    /// Fills every measurement of `experiment`'s prepared run with a stock index and logs the
    /// syllables it chose.
    static void fillRun(ORVA_Experiment &experiment);
};

} // namespace orva
