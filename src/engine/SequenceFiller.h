// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RandomGenerator.h"
#include "support/SyllableSelection.h"

namespace orva {

class ORVA_Experiment;
struct SyllableList;

/// Fills the sequence of a prepared run with stock indices: a test shuffles the test list, a
/// training draws as its client chose. Owns the random generator and the bookkeeping of the
/// draw from all syllables, which carries over from run to run; the run controller owns it for
/// the life of the program. UI thread only.
class SequenceFiller
{
public:
    /// Seeded from the wall clock, so that every program start draws anew.
    SequenceFiller();
    explicit SequenceFiller(quint32 seed)
        : m_random(seed)
    { }

    /// Fills every measurement of `experiment`'s prepared run and logs the syllables it chose.
    void fillRun(ORVA_Experiment &experiment);

    /// Blocks of the list's syllables, each block shuffled, no block starting with the syllable
    /// that ended the one before.
    void fillShuffled(ORVA_Experiment &experiment, const SyllableList &list);
    /// The list in its own order, over and over.
    static void fillOrdered(ORVA_Experiment &experiment, const SyllableList &list);
    /// Syllables drawn from the whole training stock, none again until every one was
    /// presented; the bookkeeping carries over to the next run.
    void fillRandomWithoutRepetition(ORVA_Experiment &experiment);
    /// Six syllables drawn from the whole training stock, presented in shuffled blocks.
    void fillRandomWithRepetition(ORVA_Experiment &experiment);

    RandomGenerator &random() { return m_random; }
    /// How many syllables of the training stock the draw from all syllables has used.
    int usedCount() const { return m_usedCount; }
    void setUsedCount(int count) { m_usedCount = count; }

private:
    /// The draw avoids `last` unless it is the only syllable left to draw.
    int drawUnused(const ORVA_Experiment &experiment, int last);

    RandomGenerator m_random;
    int m_usedCount = 0;
    int m_lastDrawn = 0; ///< the last syllable of the draw with repetition, kept across runs
};

} // namespace orva
