// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

namespace orva {

/// When the syllables of one run leave the output and whether their measurements can be
/// trusted: the syllable handed to the output ahead of its time, the first syllable's wait for
/// settled sound clocks, the wait for an answer window's last samples and the sound faults that
/// touch a measurement. It only decides, from the readings it is given; the run controller sets
/// the timers and acts. Times are on the program clock (µs); owned by the run controller, UI
/// thread only.
class SyllableClock
{
public:
    /// Whole milliseconds between two clock readings in µs, rounded to the nearest.
    static int elapsedMs(qint64 fromUs, qint64 toUs)
    {
        const qint64 us = toUs - fromUs;
        return static_cast<int>(us >= 0 ? (us + 500) / 1000 : -((-us + 500) / 1000));
    }

    /// How long before a syllable's scheduled time it is handed to the output: more than the
    /// output's latency, so that the mixer can place its first frame at that time.
    static constexpr int kScheduleLeadMs = 150;
    /// How long the first syllable waits for the sound devices' clocks to settle, and how often
    /// it looks, before the run is given up.
    static constexpr int kSettleWaitMs = 5000;
    static constexpr int kSettlePollMs = 100;
    /// How long the end of an answer window waits for its last samples, and in which steps.
    static constexpr qint64 kLateSamplesUs = 300'000;
    static constexpr int kLateSamplesPollMs = 5;
    /// A syllable whose measurement a sound fault touched is presented again, up to this many
    /// times in a row; then the run ends.
    static constexpr int kMaxSoundFaults = 3;

    /// What the first syllable does when its countdown is over.
    enum class FirstSyllable {
        Start, ///< the sound clocks have settled: it starts now
        Wait, ///< look again after kSettlePollMs
        GiveUp, ///< the clocks did not settle in kSettleWaitMs: the run ends
    };

    /// What becomes of a measurement when its answer is taken.
    struct Judgement
    {
        /// Why it cannot be trusted (for the log); null when it holds.
        const char *fault = nullptr;
        /// For a fault: the sound faults have persisted kMaxSoundFaults times in a row, the run
        /// ends; otherwise the syllable is presented again.
        bool faultsPersist = false;
    };

    /// A new run: nothing scheduled, nothing waited for, no faults counted. Its first syllable
    /// is due at `dueUs`.
    void beginRun(qint64 dueUs);

    /// The next syllable is due at `dueUs`: returns after how many ms (at least 1) the timer
    /// that hands it to the output is to fire, a lead before that time.
    int schedule(qint64 dueUs, qint64 nowUs);
    /// When the next syllable is due, when it is scheduled ahead.
    std::optional<qint64> dueUs() const { return m_dueUs; }
    /// The time the syllable starting now is to leave at, a lead from now when it had none, and
    /// forgets it. Only for a syllable that begins with its sound.
    qint64 takeDueUs(qint64 nowUs);
    /// Forgets the scheduled time (a syllable that begins with its picture).
    void dropDue() { m_dueUs.reset(); }

    /// At the end of the countdown: whether the first syllable may start, given whether the
    /// sound clocks have settled now.
    FirstSyllable firstSyllable(bool settled, qint64 nowUs);

    /// The syllable leaves now: the sound devices' fault count and whether their clocks had
    /// settled, to compare its measurement against.
    void syllableStarted(qint64 glitchCount, bool settled);
    /// Why the measurement of the current syllable cannot be trusted (for the log), or null:
    /// a sound fault since it started, clocks not settled then or now, or, for a window that
    /// ended without an answer, a program that was not listening.
    const char *
    measurementFault(qint64 glitchCount, bool settledNow, bool answered, bool listening) const;

    /// Judges the current measurement as measurementFault() does and counts the faults in a
    /// row.
    Judgement judgeMeasurement(qint64 glitchCount, bool settledNow, bool answered, bool listening);

    /// At the answer window's timer: the ms after which to look again while samples from
    /// inside the window (`windowEndUs`) are still on their way to the voice key (heard up to
    /// `heardUs`); nothing when all have come, it is not known, or they were waited for long
    /// enough (a capture that stopped is a sound fault, not an answer).
    std::optional<int>
    lateSamplesWaitMs(qint64 windowEndUs, std::optional<qint64> heardUs, qint64 nowUs) const;

private:
    /// When the next syllable is to leave the output; nothing when it is not scheduled ahead.
    std::optional<qint64> m_dueUs;
    /// When the first syllable began to wait for the sound clocks; nothing while not waiting.
    std::optional<qint64> m_settleWaitSinceUs;
    qint64 m_glitchesAtStart = 0;
    /// Whether the sound clocks had settled when the current syllable was placed and timed.
    bool m_settledAtStart = true;
    int m_faultsInARow = 0;
};

} // namespace orva
