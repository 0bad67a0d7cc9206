// SPDX-License-Identifier: GPL-3.0-or-later
// Background noise of a training run: mixed into each syllable's play copy, or one endless sound
// faded in over 500 ms.
#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"

#include <QSet>

#include <cmath>

namespace orva {

// The client's noise type indexes m_noise directly; a negative or too-large type gives nullptr and
// the noise steps below do nothing.
ORVA_Wave *ORVA_Experiment::currentNoise()
{
    const int type = m_client.noiseType();
    if (type < 0 || type >= static_cast<int>(m_noise.size()))
        return nullptr;
    return &m_noise[type];
}

void ORVA_Experiment::logLimitedClientValues() const
{
    // Logs only when clamping changed a value, giving both the stored value and the one used.
    if (scheduledTimeShift() != m_client.timeShift())
        logMessage(1,
                   "   Proband: Zeitdifferenz=%d is beyond what a run can schedule; %d is used\n",
                   m_client.timeShift(), scheduledTimeShift());
    if (playedNoiseLevel() != m_client.noiseLevel())
        logMessage(1, "   Proband: Rauschpegel=%d is outside what is played; %d is used\n",
                   m_client.noiseLevel(), playedNoiseLevel());
}

void ORVA_Experiment::prepareNoise()
{
    const int level = playedNoiseLevel();
    // Converts dB to amplitude: level -20 gives gain 0.1 and level -6 about 0.5; at or below the
    // silent level the gain is 0.
    const double gain =
        level <= ORVA_Proband::kSilentNoiseLevelDb ? 0.0 : std::pow(10.0, level / 20.0);
    // Continuous noise plays as one separate sound, so it is mixed into each syllable only when
    // noise is on and not continuous.
    const bool mixing = m_client.noiseOn() && !m_client.noiseContinuous();
    ORVA_Wave *noise = currentNoise();
    QSet<int> done;
    for (const Measurement &measurement : std::as_const(m_measurements)) {
        // A syllable repeated in the sequence is prepared only once.
        if (done.contains(measurement.stockIndex))
            continue;
        done.insert(measurement.stockIndex);
        ORVA_Syllable *syllable = this->syllable(measurement.stockIndex);
        if (!syllable)
            continue;
        // Rebuilt from the recording every run, so noise never accumulates across runs.
        syllable->playCopy = syllable->recording;
        if (mixing && noise)
            syllable->playCopy.mixIn(*noise, gain, 1.0);
    }
}

void ORVA_Experiment::startContinuousNoise()
{
    if (!isTraining() || !m_client.noiseOn() || !m_client.noiseContinuous())
        return;
    if (ORVA_Wave *noise = currentNoise())
        noise->play(true, true);
}

void ORVA_Experiment::setNoiseFade(double factor)
{
    const int level = playedNoiseLevel();
    // Scales the distance above -100 dB. With level -20 and factor 0.5 the result is trunc(80 ×
    // 0.5) - 100 = -60; factor 0 gives -100 and factor 1 gives the level itself.
    int volume = static_cast<int>(std::trunc((level + 100) * factor)) - 100;
    // The clamp keeps the volume between -100 and the played level, even for factors outside 0 to
    // 1.
    if (volume < -100)
        volume = -100;
    else if (volume > level)
        volume = level;
    if (ORVA_Wave *noise = currentNoise())
        noise->setVolume(volume);
}

void ORVA_Experiment::applyAdaptiveNoise()
{
    m_adaptiveNoise.applyTo(currentSyllable(), currentNoise(), m_client.noiseContinuous());
}

void ORVA_Experiment::adaptiveNoiseSyllableEnded(std::optional<int> result)
{
    // Outside an adaptive run, nothing changes, so the user log's threshold is left as it was.
    if (!m_adaptiveNoise.isActive())
        return;
    m_adaptiveNoise.syllableEnded(result);
    // The user log records the threshold after every syllable of an adaptive run.
    m_userLog.setCurrentThreshold(m_adaptiveNoise.thresholdDb());
}

void ORVA_Experiment::stopNoise()
{
    if (ORVA_Wave *noise = currentNoise())
        noise->stop();
}

} // namespace orva
