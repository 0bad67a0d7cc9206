// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/AdaptiveNoiseTrack.h"
#include "records/NoiseTrackRecord.h"

#include <optional>

namespace orva {

class ORVA_Proband;
class ORVA_Syllable;
class ORVA_Wave;

/// The adaptive noise level of the current training run, or the stored track of a run read from
/// a file: what the run model keeps about it between the run's start, its syllables and the run
/// file. The run controller tells it when a run starts and when a syllable ends; the level it
/// gives is applied before each presentation. UI thread only.
class AdaptiveNoiseRun
{
public:
    /// Starts a track when the run is a training with noise and the client wants the level to
    /// follow the answers, at AdaptiveNoiseTrack::startLevel(); otherwise the run has none.
    /// `lastThresholdDb`: the latest threshold of the client's history.
    void begin(bool training, const ORVA_Proband &client, std::optional<double> lastThresholdDb);
    /// Forgets any track (a new client, a run without one).
    void clear();
    /// A run read from a file: its stored track is shown; it does not adapt.
    void restore(const NoiseTrackRecord &stored);

    /// Whether the current run's noise level follows the answers.
    bool isActive() const { return m_track.has_value(); }
    /// The level of the next presentation in dB, while active.
    std::optional<int> levelDb() const;
    /// The end of a syllable: `result` 1 right, -1 wrong, -2 no answer; nothing when it was
    /// rejected, discarded for a sound fault or aborted (no step).
    void syllableEnded(std::optional<int> result);
    /// The current run's threshold so far, or the stored one.
    std::optional<double> thresholdDb() const { return m_record.thresholdDb; }
    /// The level of each measurement and the threshold, for the run file, the result view and
    /// other readers (the level of measurement k is levelsDb[k]).
    const NoiseTrackRecord &record() const { return m_record; }

    /// Prepares the next presentation at levelDb(): with noise per syllable, `next`'s play copy
    /// becomes its recording with `noise` mixed in at that level; with continuous noise, `noise`
    /// plays at that level. Nothing while not active.
    void applyTo(ORVA_Syllable *next, ORVA_Wave *noise, bool continuous) const;

private:
    std::optional<AdaptiveNoiseTrack> m_track;
    NoiseTrackRecord m_record;
};

} // namespace orva
