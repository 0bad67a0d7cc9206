// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SyllablePresentation.h"

#include "engine/ORVA_Syllable.h"
#include "engine/RunControllerOutput.h"
#include "support/Clock.h"
#include "support/Logger.h"

namespace orva {

SyllablePresentation::SyllablePresentation(RunControllerOutput &output,
                                           const Clock &clock,
                                           Expiries expiries)
    : m_output(output)
    , m_clock(clock)
    , m_highlightTimer(output.timers().timer("highlight", std::move(expiries.highlight)))
    , m_timeShiftTimer(output.timers().timer("time shift", std::move(expiries.timeShift)))
    , m_noiseFadeTimer(output.timers().timer("noise fade", std::move(expiries.noiseFade)))
{ }

qint64 SyllablePresentation::playAndTime(ORVA_Wave &wave, std::optional<qint64> dueUs)
{
    // With a due time the wave is handed to the output to start at that time; without one it plays
    // now. Either call may give no start time.
    const std::optional<qint64> soundStartUs =
        dueUs ? m_output.playAt(wave, *dueUs) : m_output.play(wave);
    // Only lateness above 1 ms is logged, rounded to the nearest ms: 2600 µs late gives (2600 +
    // 500) / 1000 = 3 ms.
    if (dueUs && soundStartUs && *soundStartUs - *dueUs > 1000)
        logMessage(1, "   SSY 10: the syllable leaves %d ms after its time\n",
                   static_cast<int>((*soundStartUs - *dueUs + 500) / 1000));
    // An output that cannot tell: the syllable was meant to leave at its time.
    return soundStartUs.value_or(dueUs.value_or(m_clock.nowUs()));
}

SyllablePresentation::Started SyllablePresentation::present(ORVA_Syllable &syllable,
                                                            bool testMode,
                                                            int shift,
                                                            std::optional<qint64> dueUs)
{
    std::optional<qint64> startUs;
    // A test plays the recording and sets no timers. Training with shift >= 0 plays the play copy
    // first. With shift < 0 nothing plays here: the picture comes first.
    if (testMode)
        startUs = playAndTime(syllable.recording, dueUs);
    else if (shift >= 0)
        startUs = playAndTime(syllable.playCopy, dueUs);
    // Without sound first (a picture before the sound), the picture starts the reaction time.
    const qint64 nowUs = m_clock.nowUs();
    // leadMs is the start time minus now, clamped at 0: a sound scheduled 30 000 µs ahead gives 30
    // ms. With nothing played the start is now, so the lead is 0.
    const Started started { startUs.value_or(nowUs),
                            static_cast<int>(
                                qMax<qint64>(0, (startUs.value_or(nowUs) - nowUs) / 1000)) };
    // The picture counts from the moment the sound leaves the output.
    if (!testMode) {
        // For shift <= 0 the picture starts with the syllable and lasts 200 ms plus the lead. For
        // shift > 0 it waits for the time-shift timer.
        if (shift <= 0) {
            m_highlightTimer.start(kHighlightMs + started.leadMs);
            m_highlight = true;
        }
        // The delayed half falls due |shift| plus the lead after now: shift -300 with a lead of 20
        // gives 320 ms.
        if (shift != 0)
            m_timeShiftTimer.start(qAbs(shift) + started.leadMs);
    }
    return started;
}

bool SyllablePresentation::onTimeDiffTimer(ORVA_Syllable *syllable, int shift)
{
    logMessage(1, "BEGIN: onTimeDiffTimer\n");
    bool highlightChanged = false;
    // With a positive shift the delayed half is the picture, shown for 200 ms. With a negative
    // shift it is the play copy, skipped when there is no syllable. The timer is stopped in every
    // case, so it fires once per syllable.
    if (shift > 0) {
        m_highlightTimer.start(kHighlightMs);
        m_highlight = true;
        highlightChanged = true;
    } else if (shift < 0 && syllable) {
        m_output.play(syllable->playCopy);
    }
    m_timeShiftTimer.stop();
    logMessage(1, "END: onTimeDiffTimer\n");
    return highlightChanged;
}

void SyllablePresentation::onHighLightTimer(bool groupDisplay)
{
    // In the single-syllable display the highlight stays on; the timer is stopped either way.
    if (groupDisplay)
        m_highlight = false;
    m_highlightTimer.stop();
}

void SyllablePresentation::startNoiseFade()
{
    m_fadeStartUs = m_clock.nowUs();
    // Steps come every 1 ms, and each calls noiseFadeStep through the noise-fade expiry.
    m_noiseFadeTimer.start(1);
}

double SyllablePresentation::noiseFadeStep()
{
    const qint64 elapsedUs = m_clock.nowUs() - m_fadeStartUs;
    // The gain rises linearly with elapsed time: 250 ms gives 0.5. Once past 500 ms the timer
    // stops and 1.0 is returned.
    if (elapsedUs > qint64(kNoiseFadeMs) * 1000) {
        m_noiseFadeTimer.stop();
        return 1.0;
    }
    return double(elapsedUs) / (kNoiseFadeMs * 1000.0);
}

} // namespace orva
