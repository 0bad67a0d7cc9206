// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AdaptiveNoiseRun.h"

#include "engine/ORVA_Syllable.h"
#include "records/ORVA_Proband.h"
#include "support/Logger.h"

#include <cmath>

namespace orva {

void AdaptiveNoiseRun::begin(bool training,
                             const ORVA_Proband &client,
                             std::optional<double> lastThresholdDb)
{
    // Clearing first means a track from an earlier run never carries over. Only training runs with
    // both noise and adaptive noise switched on get a new track.
    clear();
    if (!training || !client.noiseOn() || !client.adaptiveNoise())
        return;
    const int start = AdaptiveNoiseTrack::startLevel(client.noiseLevel(), lastThresholdDb);
    m_track.emplace(start);
    if (lastThresholdDb)
        logMessage(1, "   Noise track: starts at %d dB, %d dB below the last threshold %.2f dB\n",
                   start, AdaptiveNoiseTrack::kStartBelowThresholdDb, *lastThresholdDb);
    else
        logMessage(1, "   Noise track: starts at %d dB, the client's noise level\n", start);
}

void AdaptiveNoiseRun::clear()
{
    m_track.reset();
    m_record = {};
}

void AdaptiveNoiseRun::restore(const NoiseTrackRecord &stored)
{
    // A restored record has no live track, so levelDb returns nothing and applyTo changes no sound
    // until begin is called again.
    m_track.reset();
    m_record = stored;
}

std::optional<int> AdaptiveNoiseRun::levelDb() const
{
    if (!m_track)
        return std::nullopt;
    return m_track->levelDb();
}

void AdaptiveNoiseRun::syllableEnded(std::optional<int> result)
{
    if (!m_track)
        return;
    // A syllable that ended without a result is recorded as not judged, and the record is copied
    // after every syllable.
    m_track->record(result ? AdaptiveNoiseTrack::answerOf(*result)
                           : AdaptiveNoiseTrack::Answer::NotJudged);
    m_record = m_track->record();
}

void AdaptiveNoiseRun::applyTo(ORVA_Syllable *next, ORVA_Wave *noise, bool continuous) const
{
    if (!m_track || !noise)
        return;
    const int level = m_track->levelDb();
    // Continuous noise only has its running volume set. Otherwise the level becomes a linear gain
    // mixed into the next syllable: -20 dB gives 10^(-1) = 0.1.
    if (continuous) {
        noise->setVolume(level);
    } else if (next) {
        // From the recording every time, so the noise of earlier levels never accumulates.
        next->playCopy = next->recording;
        next->playCopy.mixIn(*noise, std::pow(10.0, level / 20.0), 1.0);
    }
}

} // namespace orva
