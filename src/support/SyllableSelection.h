// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

/// How a training run's sequence is drawn, numbered as the client record stores it
/// ("Silbenauswahl").
enum class SyllableSelection : int {
    ShuffledList = 1, ///< the chosen list, shuffled
    RandomFromAll = 2, ///< at random from every syllable of the stock
    OrderedList = 3, ///< the chosen list in its order
};

/// Whether `stored`, a client record's number, is `selection`.
constexpr bool isSelection(int stored, SyllableSelection selection)
{
    return stored == static_cast<int>(selection);
}

} // namespace orva
