// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SyllableClock.h"

#include "support/Logger.h"

namespace orva {

void SyllableClock::beginRun(qint64 dueUs)
{
    m_dueUs = dueUs;
    m_settleWaitSinceUs.reset();
    m_faultsInARow = 0;
}

int SyllableClock::schedule(qint64 dueUs, qint64 nowUs)
{
    m_dueUs = dueUs;
    const qint64 untilUs = dueUs - qint64(kScheduleLeadMs) * 1000 - nowUs;
    return static_cast<int>(qMax<qint64>(1, (untilUs + 999) / 1000));
}

qint64 SyllableClock::takeDueUs(qint64 nowUs)
{
    const qint64 dueUs = m_dueUs.value_or(nowUs + qint64(kScheduleLeadMs) * 1000);
    m_dueUs.reset();
    return dueUs;
}

SyllableClock::FirstSyllable SyllableClock::firstSyllable(bool settled, qint64 nowUs)
{
    if (settled) {
        m_settleWaitSinceUs.reset();
        return FirstSyllable::Start;
    }
    if (!m_settleWaitSinceUs) {
        logMessage(1, "   OWT 40: the sound clocks have not settled; the first syllable waits\n");
        m_settleWaitSinceUs = nowUs;
    }
    // Its time is gone: once the clocks have settled it leaves a lead after the timer.
    m_dueUs.reset();
    if (nowUs - *m_settleWaitSinceUs < qint64(kSettleWaitMs) * 1000)
        return FirstSyllable::Wait;
    // A sound server that keeps changing its latencies would time every syllable wrongly.
    logMessage(1, "   OWT 45: the sound clocks did not settle; the run ends\n");
    m_settleWaitSinceUs.reset();
    return FirstSyllable::GiveUp;
}

void SyllableClock::syllableStarted(qint64 glitchCount, bool settled)
{
    // A fault from here to the answer touches the measurement: the sound is on its way already.
    // So does one before it whose clock models have not settled again: the syllable is placed
    // and timed on a line that still moves (after a stall of a second the first syllable played
    // while the playback model settled left more than 100 ms away from its time stamp).
    m_glitchesAtStart = glitchCount;
    m_settledAtStart = settled;
}

const char *SyllableClock::measurementFault(qint64 glitchCount,
                                            bool settledNow,
                                            bool answered,
                                            bool listening) const
{
    // A sound fault between the syllable and its answer (an underrun, an overflow, a stall, a
    // lost server, a changed device) moves the times by an unknown amount, and so does a clock
    // model that settles again after one; the end of the answer window is the client's "no
    // answer" only while the program listened.
    if (glitchCount != m_glitchesAtStart)
        return "sound underrun, overflow, stall or lost device";
    if (!m_settledAtStart || !settledNow)
        return "sound clocks settling again after a fault";
    if (!answered && !listening)
        return "the program was not listening";
    return nullptr;
}

SyllableClock::Judgement
SyllableClock::judgeMeasurement(qint64 glitchCount, bool settledNow, bool answered, bool listening)
{
    Judgement judgement;
    judgement.fault = measurementFault(glitchCount, settledNow, answered, listening);
    if (!judgement.fault)
        m_faultsInARow = 0;
    else if (++m_faultsInARow >= kMaxSoundFaults) {
        // The sound does not come back.
        judgement.faultsPersist = true;
        m_faultsInARow = 0;
    }
    return judgement;
}

std::optional<int> SyllableClock::lateSamplesWaitMs(qint64 windowEndUs,
                                                    std::optional<qint64> heardUs,
                                                    qint64 nowUs) const
{
    // The samples of the window's last milliseconds reach the voice key a little after the
    // window's timer: an onset stamped inside the window is the client's answer, however late
    // it arrives. Waited for in short steps, for a moment at most.
    if (!heardUs || *heardUs >= windowEndUs || nowUs - windowEndUs > kLateSamplesUs)
        return std::nullopt;
    logMessage(4, "   OWT: waiting for the window's last %d ms of samples\n",
               static_cast<int>((windowEndUs - *heardUs + 500) / 1000));
    return kLateSamplesPollMs;
}

} // namespace orva
