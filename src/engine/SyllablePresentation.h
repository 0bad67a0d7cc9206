// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TimerService.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <optional>

namespace orva {

class Clock;
class ORVA_Syllable;
class ORVA_Wave;
class RunControllerOutput;

/// How one syllable reaches the client: in a test its recording; in training its play copy and
/// its picture, one after the other by the client's time shift (positive: the picture follows
/// the sound; negative: the sound follows the picture). Also the fade-in of the continuous
/// noise. It plays through the output and starts and stops the presentation's timers (the
/// picture's time, the delayed half, the noise's fade-in), whose expiries the run controller
/// that owns it hands it. UI thread only.
class SyllablePresentation
{
public:
    static constexpr int kHighlightMs = 200;
    static constexpr int kNoiseFadeMs = 500;

    /// When a presented syllable counts from.
    struct Started
    {
        qint64 startUs; ///< when its sound left the output, or its picture appeared (µs)
        int leadMs; ///< how far that lies ahead of now: its timers count from then
    };

    /// What happens when each of the presentation's timers falls due.
    struct Expiries
    {
        std::function<void()> highlight; ///< "highlight": the picture's time is over
        std::function<void()> timeShift; ///< "time shift": the delayed half is due
        std::function<void()> noiseFade; ///< "noise fade": the next step of the fade-in
    };

    SyllablePresentation(RunControllerOutput &output, const Clock &clock, Expiries expiries);

    /// Whether a syllable begins with its sound (every test; training unless the picture comes
    /// first): only then can it be handed to the output ahead of its time.
    static bool startsWithSound(bool testMode, int shift) { return testMode || shift >= 0; }
    /// How long the operator has for a verdict after an answer: `windowMs`, or for a right
    /// answer in training that came before the picture (a time shift longer than the window),
    /// the whole window after the picture.
    static int
    verificationWaitMs(int windowMs, bool training, int shift, int reactionMs, bool right)
    {
        if (!training || shift <= windowMs || !right)
            return windowMs;
        return std::max(windowMs, shift - reactionMs + windowMs);
    }

    /// Presents `syllable` of a test or of a training with time shift `shift` (ms): plays what
    /// comes first (at `dueUs` when given) and sets the timers of the rest.
    Started present(ORVA_Syllable &syllable, bool testMode, int shift, std::optional<qint64> dueUs);
    /// The delayed half of a training syllable (its timer fell due): its picture or its sound.
    /// True when the highlight changed.
    bool onTimeDiffTimer(ORVA_Syllable *syllable, int shift);
    /// The picture's time is over: in the syllable group display it ends; a
    /// single syllable stays highlighted until the syllable ends.
    void onHighLightTimer(bool groupDisplay);
    /// The delayed half of the current syllable does not come (the run stops).
    void cancelDelayedHalf() { m_timeShiftTimer.stop(); }
    bool isHighlighted() const { return m_highlight; }
    void endHighlight() { m_highlight = false; }

    /// The continuous noise begins to fade in now.
    void startNoiseFade();
    /// At each step of the fade-in: the noise's gain factor now, 0 … 1; the timer stops at 1.
    double noiseFadeStep();

private:
    /// Plays `wave` (at `dueUs` when given) and returns when its sound starts, falling back to
    /// `dueUs` or the clock.
    qint64 playAndTime(ORVA_Wave &wave, std::optional<qint64> dueUs);

    RunControllerOutput &m_output;
    const Clock &m_clock;
    TimerService::Timer m_highlightTimer;
    TimerService::Timer m_timeShiftTimer;
    TimerService::Timer m_noiseFadeTimer;
    bool m_highlight = false;
    qint64 m_fadeStartUs = 0;
};

} // namespace orva
