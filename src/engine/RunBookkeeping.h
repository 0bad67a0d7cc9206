// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RunHistory.h"
#include "engine/RunNoise.h"
#include "engine/SequenceFiller.h"
#include "support/RunMode.h"
#include "support/Status.h"

#include <QString>

namespace orva {

class ORVA_Experiment;
struct Measurement;

/// What a run keeps besides its states and verdicts: the sequence filled for its kind, the noise
/// (prepared, started, stepped by the answers and stopped), the client's history and the onsets
/// that came too early. The run controller tells it where the run stands; it decides nothing and
/// shows nothing. Over the run model; UI thread only.
class RunBookkeeping
{
public:
    explicit RunBookkeeping(ORVA_Experiment &experiment);

    /// A new run of `mode`: the model prepared with `note` (when not empty) as its comment, the
    /// sequence filled and, for training, the noise mixed into the play copies.
    void prepare(RunMode mode, const QString &note);
    /// The countdown begins: the history's entry, the adaptive noise's start level from that
    /// history, the continuous noise.
    void begin();
    void syllableStarted() { m_earlyOnsets.syllableStarted(); }
    /// The current syllable is about to be presented: its play copy or the continuous noise at
    /// the adaptive track's level.
    void applyAdaptiveNoise() { m_noise.applyAdaptive(); }
    void onsetTooEarly() { m_earlyOnsets.onsetTooEarly(); }
    /// The current syllable ended: a judged one (`current`, not `rejected`) is written to the
    /// history and steps the adaptive noise. Whether it was kept.
    bool syllableEnded(const Measurement *current, bool rejected);
    /// The noise's fade-in step.
    void setNoiseFade(double factor) { m_noise.setFade(factor); }

    struct Ended
    {
        Status historySaved; ///< why the history could not be written, else success
        int earlyOnsets = 0;
    };
    /// The run is over: the noise stops, the statistics are computed and the history written.
    Ended end();

    int tooEarlyCount() const { return m_earlyOnsets.count(); }

private:
    ORVA_Experiment &m_experiment;
    SequenceFiller m_filler;
    RunNoise m_noise;
    RunHistory m_history;
    EarlyOnsets m_earlyOnsets;
};

} // namespace orva
