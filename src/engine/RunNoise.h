// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace orva {

class ORVA_Experiment;
class ORVA_Wave;

/// Background noise of a training run: mixed into each syllable's play copy, or one endless sound
/// faded in; at the client's level or at the level the adaptive track calls for. The run
/// controller's, over the run model. UI thread only.
class RunNoise
{
public:
    explicit RunNoise(ORVA_Experiment &experiment)
        : m_experiment(experiment)
    { }

    /// Logs each of the client's training values that a run uses limited (the record keeps it).
    void logLimitedClientValues() const;
    /// Rebuilds the play copies of the run's syllables, with the noise mixed in at the played
    /// level when noise is on and not continuous.
    void prepare();
    /// Starts the endless noise, silent, in a training run with continuous noise.
    void startContinuous();
    /// Sets the endless noise to `factor` (0..1) of the way from -100 dB to the noise level.
    void setFade(double factor);
    void stop();
    /// The current syllable is about to be presented: its play copy, or the continuous noise,
    /// takes the level the answers so far call for. Nothing without an adaptive noise level.
    void applyAdaptive();
    /// The current syllable ended, judged `result` or not judged (nothing): the level steps, and
    /// the history's entry takes the threshold so far.
    void syllableEnded(std::optional<int> result);

private:
    ORVA_Wave *currentNoise();

    ORVA_Experiment &m_experiment;
};

} // namespace orva
