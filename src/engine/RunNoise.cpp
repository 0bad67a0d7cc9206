// SPDX-License-Identifier: GPL-3.0-or-later
// Background noise of a training run: mixed into each syllable's play copy, or one endless sound
// faded in over 500 ms.
#include "engine/RunNoise.h"

#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"

#include <QSet>

#include <cmath>

namespace orva {

ORVA_Wave *RunNoise::currentNoise()
{
    // Looks up the noise of the client's noise type in the material; it may be nullptr, which
    // every caller checks.
    return m_experiment.material().noise(m_experiment.client().noiseType());
}

void RunNoise::logLimitedClientValues() const
{
    // A difference means the run limited the record's value; the record itself is left as it is.
    if (m_experiment.scheduledTimeShift() != m_experiment.client().timeShift())
        logMessage(1,
                   "   Proband: Zeitdifferenz=%d is beyond what a run can schedule; %d is used\n",
                   m_experiment.client().timeShift(), m_experiment.scheduledTimeShift());
    if (m_experiment.playedNoiseLevel() != m_experiment.client().noiseLevel())
        logMessage(1, "   Proband: Rauschpegel=%d is outside what is played; %d is used\n",
                   m_experiment.client().noiseLevel(), m_experiment.playedNoiseLevel());
}

void RunNoise::prepare()
{
    const int level = m_experiment.playedNoiseLevel();
    // Converts the level in dB to a linear amplitude factor, 10^(level/20): -20 dB gives 0.1 and 0
    // dB gives 1.0. At or below the silent level the gain is 0.
    const double gain =
        level <= ORVA_Proband::kSilentNoiseLevelDb ? 0.0 : std::pow(10.0, level / 20.0);
    // Only noise that is not continuous is mixed in; continuous noise plays as its own endless
    // sound (startContinuous).
    const bool mixing = m_experiment.client().noiseOn() && !m_experiment.client().noiseContinuous();
    ORVA_Wave *noise = currentNoise();
    // A syllable the sequence presents several times is rebuilt and mixed only once.
    QSet<int> done;
    for (const Measurement &measurement : m_experiment.sequence().measurements()) {
        if (done.contains(measurement.stockIndex))
            continue;
        done.insert(measurement.stockIndex);
        ORVA_Syllable *syllable =
            m_experiment.material().syllable(m_experiment.mode(), measurement.stockIndex);
        if (!syllable)
            continue;
        // Rebuilt from the recording every run, so noise never accumulates across runs.
        syllable->playCopy = syllable->recording;
        if (mixing && noise)
            syllable->playCopy.mixIn(*noise, gain, 1.0);
    }
}

void RunNoise::startContinuous()
{
    if (!m_experiment.isTraining() || !m_experiment.client().noiseOn()
        || !m_experiment.client().noiseContinuous())
        return;
    if (ORVA_Wave *noise = currentNoise())
        noise->play(true, true);
}

void RunNoise::setFade(double factor)
{
    const int level = m_experiment.playedNoiseLevel();
    // Scales the distance from -100 dB to the level, then clamps to -100..level: level -20 and
    // factor 0.5 give trunc(80 * 0.5) - 100 = -60.
    int volume = static_cast<int>(std::trunc((level + 100) * factor)) - 100;
    if (volume < -100)
        volume = -100;
    else if (volume > level)
        volume = level;
    if (ORVA_Wave *noise = currentNoise())
        noise->setVolume(volume);
}

void RunNoise::applyAdaptive()
{
    m_experiment.adaptiveNoise().applyTo(m_experiment.currentSyllable(), currentNoise(),
                                         m_experiment.client().noiseContinuous());
}

void RunNoise::syllableEnded(std::optional<int> result)
{
    // Without an active adaptive track neither the level nor the history's threshold changes.
    if (!m_experiment.adaptiveNoise().isActive())
        return;
    m_experiment.adaptiveNoise().syllableEnded(result);
    // The history takes the threshold as it stands after this syllable's step.
    m_experiment.userLog().setCurrentThreshold(m_experiment.adaptiveNoise().thresholdDb());
}

void RunNoise::stop()
{
    if (ORVA_Wave *noise = currentNoise())
        noise->stop();
}

} // namespace orva
