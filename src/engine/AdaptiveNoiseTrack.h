// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/NoiseTrackRecord.h"

#include <QList>

#include <optional>

namespace orva {

/// The noise level of a training run that adapts to the client's answers: a transformed
/// up-down rule that settles where about 70.7 % of the answers are right. Two right answers in a
/// row make the noise louder, a wrong answer or no answer makes it quieter; 2 dB steps until the
/// fourth reversal, 1 dB from it on. A plain value; UI thread only.
class AdaptiveNoiseTrack
{
public:
    /// The loudest level: the hearing-safety limit of every noise the program plays.
    static constexpr int kMaxLevelDb = -3;
    static constexpr int kMinLevelDb = -30;
    static constexpr int kLargeStepDb = 2;
    static constexpr int kSmallStepDb = 1;
    /// The reversal that switches to the small step; the reversals after it give the threshold.
    static constexpr int kReversalsWithLargeSteps = 4;
    /// The next run starts this far below (quieter than) the client's last threshold: two large
    /// steps on the easy side, so that it begins with answers that are mostly right and reaches
    /// the threshold after two pairs of them.
    static constexpr int kStartBelowThresholdDb = 4;

    enum class Answer {
        Right,
        Wrong,
        NoAnswer,
        /// Rejected by the operator, or discarded for a sound fault: presented again, no step.
        NotJudged,
    };

    struct Reversal
    {
        int presentation = 0; ///< index into levelsDb() of the presentation where it turned
        int levelDb = 0;
        bool upward = false; ///< a peak of the track (the noise was going up)
        bool operator==(const Reversal &) const = default;
    };

    /// Starts at `startLevelDb`, held within kMinLevelDb … kMaxLevelDb.
    explicit AdaptiveNoiseTrack(int startLevelDb = -15);

    /// The level of a run: the client's last threshold `lastThresholdDb` less
    /// kStartBelowThresholdDb, rounded to whole dB; without one the client's noise level
    /// setting. Either within kMinLevelDb … kMaxLevelDb.
    static int startLevel(int settingDb, std::optional<double> lastThresholdDb);
    /// The answer a measurement's result stands for: 1 right, -1 wrong, -2 no answer; any other
    /// is no judgement.
    static Answer answerOf(int result);
    /// The track of a run that started at `startLevelDb` and was judged `results` (measurement
    /// results in order; unjudged ones are skipped).
    static AdaptiveNoiseTrack replay(int startLevelDb, const QList<int> &results);
    /// The reversals of a stored track whose measurements were judged `results`: those of its
    /// replay when that gives the stored levels, otherwise where the stored levels turn.
    static QList<Reversal> reversalsOf(const NoiseTrackRecord &record, const QList<int> &results);

    /// The level of the next presentation, in dB.
    int levelDb() const { return m_levelDb; }
    /// Takes the answer to the presentation at levelDb() and moves the level.
    void record(Answer answer);

    /// One level per judged presentation, in order.
    const QList<int> &levelsDb() const { return m_levelsDb; }
    const QList<Reversal> &reversals() const { return m_reversals; }
    /// The reversals the threshold is the mean of: those after the fourth, an even number of them
    /// (the earliest is left out when their number is odd), so that peaks and valleys weigh alike.
    QList<Reversal> thresholdReversals() const;
    /// Mean level of thresholdReversals(); nothing when there are fewer than two.
    std::optional<double> thresholdDb() const;
    NoiseTrackRecord record() const { return { m_levelsDb, thresholdDb() }; }

private:
    void step(int direction);

    int m_levelDb = -15;
    int m_rightInARow = 0;
    int m_lastDirection = 0; ///< +1 up (louder), -1 down, 0 before the first step
    QList<int> m_levelsDb;
    QList<Reversal> m_reversals;
};

} // namespace orva
