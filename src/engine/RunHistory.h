// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Status.h"

namespace orva {

class ORVA_Experiment;
struct Measurement;

/// The client's history during a run: an entry begun when the run starts (on the history read
/// from its file, unless the one in memory still holds unsaved entries of that file), a line for
/// each syllable that counts, and the file written when the run ends. Over the run model; the run
/// controller's. UI thread only.
class RunHistory
{
public:
    explicit RunHistory(ORVA_Experiment &experiment)
        : m_experiment(experiment)
    { }

    /// Begins the run's entry; a client without a name has an empty history.
    void begin();
    /// The current syllable ended: its line, when it counts (`current` judged, not rejected).
    void syllableEnded(const Measurement *current);
    /// Writes the history; why it failed, else success.
    Status save();

private:
    ORVA_Experiment &m_experiment;
};

/// The voice onsets that came too soon after a syllable started (before the shortest reaction
/// time): counted once per syllable, not for a syllable judged wrong, rejected or aborted, and
/// reported once when the run ends.
class EarlyOnsets
{
public:
    void clear() { *this = EarlyOnsets(); }
    void syllableStarted() { m_thisSyllable = false; }
    void onsetTooEarly()
    {
        if (!m_thisSyllable) {
            m_thisSyllable = true;
            ++m_count;
        }
    }
    /// The syllable ended; `dropped`: judged wrong, rejected or aborted, so its early onset is
    /// not reported.
    void syllableEnded(bool dropped)
    {
        if (m_thisSyllable && m_count != 0 && dropped)
            --m_count;
    }
    int count() const { return m_count; }

private:
    int m_count = 0;
    bool m_thisSyllable = false;
};

} // namespace orva
