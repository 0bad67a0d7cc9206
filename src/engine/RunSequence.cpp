// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunSequence.h"

namespace orva {

void RunSequence::assign(QList<Measurement> measurements)
{
    m_measurements = std::move(measurements);
    // Every new sequence starts at its first measurement.
    m_currentIndex = 0;
}

void RunSequence::setCurrentIndex(int index)
{
    // Clamped into the sequence: with 5 measurements, 9 becomes 4 and -1 becomes 0; an empty
    // sequence gets 0, where current() still returns nullptr.
    m_currentIndex = qBound(0, index, qMax(0, count() - 1));
}

Measurement *RunSequence::current()
{
    // Covers -1 after a rejected first syllable and the index past the end.
    if (m_currentIndex < 0 || m_currentIndex >= m_measurements.size())
        return nullptr;
    return &m_measurements[m_currentIndex];
}

const Measurement *RunSequence::current() const
{
    return const_cast<RunSequence *>(this)->current();
}

void RunSequence::reject()
{
    if (Measurement *measurement = current()) {
        measurement->reactionTime = 0;
        measurement->result = Unjudged;
    }
    // Steps back even without a current measurement; from 0 it goes to -1, and the next advance()
    // presents index 0 again.
    --m_currentIndex;
}

void RunSequence::setResult(int result)
{
    if (Measurement *measurement = current())
        measurement->result = result;
}

void RunSequence::setReactionTime(int ms)
{
    if (Measurement *measurement = current())
        measurement->reactionTime = ms;
}

} // namespace orva
