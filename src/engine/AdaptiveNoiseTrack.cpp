// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AdaptiveNoiseTrack.h"

#include "support/MeasurementResult.h"

#include <cmath>

namespace orva {

namespace {

// Clamps to kMinLevelDb … kMaxLevelDb, that is -30 … -3 dB: -40 becomes -30 and 0 becomes -3.
int bounded(int levelDb)
{
    return qBound(AdaptiveNoiseTrack::kMinLevelDb, levelDb, AdaptiveNoiseTrack::kMaxLevelDb);
}

} // namespace

AdaptiveNoiseTrack::AdaptiveNoiseTrack(int startLevelDb)
    : m_levelDb(bounded(startLevelDb))
{ }

// Example: a last threshold of -10.6 rounds to -11 and gives a start of -15. The clamp before the
// cast keeps a far-off threshold within int range.
int AdaptiveNoiseTrack::startLevel(int settingDb, std::optional<double> lastThresholdDb)
{
    if (!lastThresholdDb || !std::isfinite(*lastThresholdDb))
        return bounded(settingDb);
    const double start = std::round(*lastThresholdDb) - kStartBelowThresholdDb;
    return bounded(static_cast<int>(qBound<double>(kMinLevelDb, start, kMaxLevelDb)));
}

AdaptiveNoiseTrack::Answer AdaptiveNoiseTrack::answerOf(int result)
{
    switch (result) {
    case Right:
        return Answer::Right;
    case Wrong:
        return Answer::Wrong;
    case NoAnswer:
        return Answer::NoAnswer;
    }
    // Any value but the three, such as 0, falls through to NotJudged, so replay() skips it.
    return Answer::NotJudged;
}

AdaptiveNoiseTrack AdaptiveNoiseTrack::replay(int startLevelDb, const QList<int> &results)
{
    AdaptiveNoiseTrack track(startLevelDb);
    for (const int result : results)
        track.record(answerOf(result));
    return track;
}

QList<AdaptiveNoiseTrack::Reversal> AdaptiveNoiseTrack::reversalsOf(const NoiseTrackRecord &record,
                                                                    const QList<int> &results)
{
    if (record.levelsDb.isEmpty())
        return {};
    // Only as many results as there are stored levels are replayed. The replay counts as the
    // stored track only if it rebuilds exactly the same levels.
    const AdaptiveNoiseTrack replayed =
        replay(record.levelsDb.first(), results.mid(0, record.levelsDb.size()));
    if (replayed.levelsDb() == record.levelsDb)
        return replayed.reversals();
    // A track that does not follow from its results (edited, or of another rule): its turns.
    QList<Reversal> turns;
    int direction = 0;
    // Flat stretches are skipped. A turn is logged at the last level before the direction changes
    // and marked upward when the track was rising. Example: -15, -13, -13, -15 gives one turn at
    // index 2, level -13, upward.
    for (int k = 1; k < record.levelsDb.size(); ++k) {
        const int change = record.levelsDb[k] - record.levelsDb[k - 1];
        if (change == 0)
            continue;
        const int now = change > 0 ? 1 : -1;
        if (direction != 0 && now != direction)
            turns.append({ k - 1, record.levelsDb[k - 1], direction > 0 });
        direction = now;
    }
    return turns;
}

void AdaptiveNoiseTrack::record(Answer answer)
{
    switch (answer) {
    case Answer::NotJudged:
        return;
    case Answer::Right:
        // The level is appended before any step, so levelsDb[k] is the level that presentation k
        // was heard at. Example from -15: right, right gives levels -15, -15 and a next level of
        // -13.
        m_levelsDb.append(m_levelDb);
        if (++m_rightInARow == 2) {
            m_rightInARow = 0;
            step(+1);
        }
        return;
    case Answer::Wrong:
    case Answer::NoAnswer:
        m_levelsDb.append(m_levelDb);
        m_rightInARow = 0;
        step(-1);
        return;
    }
}

void AdaptiveNoiseTrack::step(int direction)
{
    // A step the limit holds back still counts as a step in its direction, so a track pressed
    // against a limit turns where the client's answers turn.
    if (m_lastDirection != 0 && direction != m_lastDirection)
        m_reversals.append({ int(m_levelsDb.size()) - 1, m_levelDb, m_lastDirection > 0 });
    m_lastDirection = direction;
    // The reversal just logged already counts, so the step taken at the fourth reversal is the
    // first 1 dB one.
    const int size = m_reversals.size() >= kReversalsWithLargeSteps ? kSmallStepDb : kLargeStepDb;
    m_levelDb = bounded(m_levelDb + direction * size);
}

QList<AdaptiveNoiseTrack::Reversal> AdaptiveNoiseTrack::thresholdReversals() const
{
    // Example: seven reversals leave three after the fourth; the odd count drops the earliest, so
    // two remain and their mean is the threshold.
    if (m_reversals.size() <= kReversalsWithLargeSteps)
        return {};
    QList<Reversal> late = m_reversals.mid(kReversalsWithLargeSteps);
    if (late.size() % 2 != 0)
        late.removeFirst();
    return late;
}

std::optional<double> AdaptiveNoiseTrack::thresholdDb() const
{
    const QList<Reversal> late = thresholdReversals();
    if (late.size() < 2)
        return std::nullopt;
    double sum = 0;
    for (const Reversal &reversal : late)
        sum += reversal.levelDb;
    return sum / late.size();
}

} // namespace orva
