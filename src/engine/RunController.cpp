// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunController.h"

#include "engine/ORVA_Experiment.h"
#include "engine/RunEndNotices.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

namespace {

// The level-4 diagnostics of a verdict key (`tag` "OWR" or "ORJ").
void logVerdictDiagnostics(
    const char *tag, bool waitsForKey, bool keyPressed, bool noAnswer, int index)
{
    // Maps a flag to the text logged for it.
    const auto yesNo = [](bool value) { return value ? "true" : "false"; };
    logMessage(4, "   %s 10: State = %s\n", tag,
               waitsForKey ? "WaitForKeyBoardInput" : "Doesn't matter");
    logMessage(4, "   %s 11: ! isKeyPressed = %s\n", tag, yesNo(!keyPressed));
    logMessage(4, "   %s 12: ! None Reaction = %s\n", tag, yesNo(!noAnswer));
    logMessage(4, "   %s 13: Current syllable index = %d\n", tag, index);
}

} // namespace

// The controller keeps references to the experiment, output, clock, boxes and strings, so these
// must outlive it. The presentation's three callbacks are, in order, the highlight,
// time-difference and noise-fade timers.
RunController::RunController(ORVA_Experiment &experiment,
                             RunControllerOutput &output,
                             const Clock &clock,
                             MessageBoxes &boxes,
                             const StringTable &strings)
    : m_experiment(experiment)
    , m_output(output)
    , m_clock(clock)
    , m_boxes(boxes)
    , m_strings(strings)
    , m_startCheck(strings)
    , m_bookkeeping(experiment)
    , m_presentation(output,
                     clock,
                     { [this] { onHighLightTimer(); }, [this] { onTimeDiffTimer(); },
                       [this] { onNoiseFadeTimer(); } })
    , m_waitTimer(output.timers().timer("wait", [this] { onWaitTimer(); }))
    , m_panelText(strings)
{ }

RunEvents &RunController::events()
{
    // When no receiver is set, a static do-nothing receiver takes the events, so callers never
    // test for one.
    static RunEvents::Nobody nobody;
    return m_events ? *m_events : nobody;
}

bool RunController::isRunActive() const
{
    return orva::isRunActive(m_programState);
}

bool RunController::isAudioOutputActive() const
{
    return isAudioOutputBusy(m_programState);
}

bool RunController::mustAskToSave() const
{
    // Whether to ask depends on the run's mode and its run state under the file rules; maySave and
    // mayPrint follow the same pattern.
    return m_fileRules.mustAskToSave(m_experiment.mode(), m_runState);
}

bool RunController::maySave() const
{
    return m_fileRules.maySave(m_experiment.mode(), m_runState);
}

bool RunController::mayPrint() const
{
    return m_fileRules.mayPrint(m_experiment.mode(), m_runState);
}

void RunController::onStartCommand(RunMode mode)
{
    // Any mode other than PreTest and MainTest is logged as training.
    const char *tag = mode == PreTest ? "OSPT" : mode == MainTest ? "OSMT" : "OSTR";
    logMessage(1, "BEGIN: On Start %s\n",
               mode == PreTest        ? "Pre Test"
                   : mode == MainTest ? "Main Test"
                                      : "Training");
    // A start command while a run or audio output is busy is ignored.
    if (isRunActive() || isAudioOutputActive()) {
        logMessage(1, "   %s 10: Exp is running; END\n", tag);
        return;
    }
    if (mustAskToSave()) {
        const MessageAnswer answer =
            m_boxes.show(m_strings.text(Text::kQuestionTitle), m_strings.text(Text::kAskToSave),
                         MessageIcon::Question, MessageButtons::YesNoCancel);
        // Cancel, or Yes with a save that fails, keeps the current run. No starts the new run
        // without saving.
        if (answer == MessageAnswer::Cancel
            || (answer == MessageAnswer::Yes && !m_output.saveRun())) {
            logMessage(1, "   %s 30: run not saved; END\n", tag);
            return;
        }
    }
    m_panelText.showKind(mode);
    logMessage(1, "   %s 40: startExperiment\n", tag);
    startExperiment(mode);
    logMessage(1, "END   %s\n", tag);
}

void RunController::startExperiment(RunMode mode)
{
    logMessage(1, "BEGIN: Start Experiment\n");
    if (const std::optional<RunRefusal> refusal =
            m_startCheck.refusal(m_programState, mode, m_experiment, m_output)) {
        // A refusal with an empty message is only logged.
        if (!refusal->message.isEmpty())
            m_boxes.show(m_strings.text(Text::kWarningTitle), refusal->message,
                         MessageIcon::Warning, MessageButtons::Ok);
        logMessage(1, refusal->logLine);
        return;
    }
    const QString warning = m_startCheck.warningToAccept(m_output);
    if (!warning.isEmpty()) {
        // Any answer but Yes leaves the states untouched and nothing prepared.
        if (m_boxes.show(m_strings.text(Text::kWarningTitle), warning, MessageIcon::Warning,
                         MessageButtons::YesNo)
            != MessageAnswer::Yes) {
            logMessage(1, QStringLiteral("END 26: Start Experiment, not with: %1\n").arg(warning));
            return;
        }
        m_startCheck.accept(warning);
    }
    // The states and the rejection flag are set before the bookkeeping prepares the run.
    m_programState = ProgramState::ExpRunning;
    m_runState = RunState::Running;
    m_rejected = false;
    const QString note = m_output.runNote();
    m_bookkeeping.prepare(mode, note);

    // The flag stays true through the countdown and is cleared when the first syllable starts.
    m_startButtonFlag = true;
    m_panelText.showSelected();
    events().runStarted();
    if (!note.isEmpty())
        events().commentAppended(note);

    logMessage(1, "   SE: onStart; END\n");
    onStart();
    logMessage(1, "END: Start Experiment\n");
}

void RunController::onStart()
{
    logMessage(1, "BEGIN: onStart\n");
    if (!inState(ProgramState::ExpRunning)) {
        // Only a run that has been prepared has a sequence to count down to.
        logMessage(1, "END OS 10: no run prepared\n");
        return;
    }
    m_panelText.showRunning(m_experiment.mode());
    m_bookkeeping.begin();
    m_presentation.startNoiseFade();

    // For example, if m_countdownMs is 4000, stepMs is 1000. The 3 shows now, each tick shows 2
    // and then 1, and the first syllable is due 3000 ms from now.
    m_countdown = 3;
    m_programState = ProgramState::Delay;
    const int stepMs = m_countdownMs / (m_countdown + 1);
    m_waitTimer.start(stepMs);
    // The first syllable leaves when the countdown has shown 3, 2 and 1 for a step each.
    m_syllableClock.beginRun(m_clock.nowUs() + qint64(stepMs) * m_countdown * 1000);
    m_panelText.showCountdown(m_countdown);
    // The 3 has just been shown, so the next tick shows 2.
    m_countdown = 2;
    events().countdownChanged();
    logMessage(1, "END OS\n");
}

void RunController::waitAtStartup(int ms)
{
    m_waitTimer.start(ms);
}

void RunController::endStartupWait()
{
    // Only an idle controller's timer is stopped, so a countdown or an answer window is never cut
    // short here.
    if (inState(ProgramState::Idle))
        m_waitTimer.stop();
}

void RunController::onWaitTimer()
{
    // One timer serves every state, and what its tick means depends on m_programState.
    switch (m_programState) {
    case ProgramState::Idle:
        events().startupWaitEnded();
        break;
    case ProgramState::WaitForAudio:
        // When late samples may still carry an onset, the timer has been restarted and the
        // syllable keeps waiting. Otherwise it counts as unanswered.
        if (answerMayStillArrive())
            break;
        m_experiment.setNoAnswer();
        startVerification(std::nullopt);
        break;
    case ProgramState::WaitForKey:
        // The verification window is over, so the syllable ends and the next starts or the run
        // ends.
        endSyllable();
        break;
    case ProgramState::Delay:
        // When the countdown has reached 0, the first syllable starts, unless the sound is not yet
        // settled.
        if (m_countdown <= 0) {
            if (!firstSyllableMayStart())
                break;
            m_waitTimer.stop();
            m_panelText.showRunning(m_experiment.mode());
            m_startButtonFlag = false;
            m_experiment.firstSyllable();
            startSyllable();
        } else {
            m_panelText.showCountdown(m_countdown--);
            events().countdownChanged();
            // On the tick that shows 1, a syllable that begins with its sound is scheduled for its
            // due time rather than for the next step.
            if (m_countdown == 0 && m_syllableClock.dueUs() && startsWithSound())
                scheduleSyllable(*m_syllableClock.dueUs());
        }
        break;
    default:
        break;
    }
}

bool RunController::startsWithSound() const
{
    return SyllablePresentation::startsWithSound(m_experiment.isTestMode(),
                                                 m_experiment.scheduledTimeShift());
}

void RunController::scheduleSyllable(qint64 dueUs)
{
    // schedule turns the due time into the milliseconds to wait from now.
    m_waitTimer.start(m_syllableClock.schedule(dueUs, m_clock.nowUs()));
}

void RunController::nextSyllableAfter(int waitMs)
{
    // The next syllable (the same one again after a rejection) leaves when the window ends; it
    // is handed to the output a lead before.
    if (startsWithSound())
        scheduleSyllable(m_answerTimeUs + qint64(waitMs) * 1000);
    else
        m_waitTimer.start(waitMs);
}

bool RunController::firstSyllableMayStart()
{
    // Wait polls again every kSettlePollMs. GiveUp stops the run with a warning, and both return
    // false so the tick does nothing more.
    switch (m_syllableClock.firstSyllable(m_output.isSoundSettled(), m_clock.nowUs())) {
    case SyllableClock::FirstSyllable::Start:
        return true;
    case SyllableClock::FirstSyllable::Wait:
        m_waitTimer.start(SyllableClock::kSettlePollMs);
        return false;
    case SyllableClock::FirstSyllable::GiveUp:
        stopRun(m_strings.text(Text::kNoSound).arg(m_strings.text(Text::kClocksUnsettled)));
        return false;
    }
    return false;
}

void RunController::stopRun(const QString &warning)
{
    // StopExp is set before endSyllable, so the unfinished syllable is stepped back and the run
    // ends instead of moving to the next syllable.
    m_programState = ProgramState::StopExp;
    // The delayed half and the timer are cancelled so that no callback arrives after the run has
    // ended.
    m_presentation.cancelDelayedHalf();
    m_waitTimer.stop();
    endSyllable();
    // The warning appears only after endSyllable has ended the run.
    if (!warning.isEmpty())
        m_boxes.show(m_strings.text(Text::kWarningTitle), warning, MessageIcon::Warning,
                     MessageButtons::Ok);
}

void RunController::startSyllable()
{
    logMessage(1, "BEGIN: Start Syllable\n");
    m_bookkeeping.syllableStarted();
    // Each syllable starts unrejected and waits for the client's audio.
    m_rejected = false;
    m_programState = ProgramState::WaitForAudio;
    ORVA_Syllable *syllable = m_experiment.currentSyllable();
    if (!syllable) {
        // Cannot happen with a checked material; end the run rather than wait on nothing.
        logMessage(1, "   SSY 05: no syllable at index %d; END\n",
                   m_experiment.sequence().currentIndex());
        m_programState = ProgramState::StopExp;
        endSyllable();
        return;
    }

    // A syllable that begins with its sound leaves at its scheduled time (or a lead from now when
    // it has none), so that the intervals between syllables hold whatever the output's latency.
    std::optional<qint64> dueUs;
    if (startsWithSound())
        dueUs = m_syllableClock.takeDueUs(m_clock.nowUs());
    else
        m_syllableClock.dropDue();
    m_bookkeeping.applyAdaptiveNoise();
    m_syllableClock.syllableStarted(m_output.audioGlitchCount(), m_output.isSoundSettled());
    const bool testMode = m_experiment.isTestMode();
    // Tests present with a time shift of 0. Only training passes the scheduled shift.
    const SyllablePresentation::Started started = m_presentation.present(
        *syllable, testMode, testMode ? 0 : m_experiment.scheduledTimeShift(), dueUs);
    m_syllableStartUs = started.startUs;
    // The answer time is 0 until a verification sets it.
    m_answerTimeUs = 0;
    // The answer window counts from the moment the sound leaves the output.
    m_waitTimer.start(m_experiment.answerWindow() + started.leadMs);

    events().syllableStarted(m_experiment.sequence().currentIndex());
    logMessage(1, "END  : Start Syllable\n");
}

void RunController::onTimeDiffTimer()
{
    // The highlight event is sent only when the presentation reports a change.
    if (m_presentation.onTimeDiffTimer(m_experiment.currentSyllable(),
                                       m_experiment.scheduledTimeShift()))
        events().highlightChanged();
}

bool RunController::answerMayStillArrive()
{
    // The window's end is counted from the syllable's start stamp. The result is true exactly when
    // the timer was restarted to wait for late samples.
    const qint64 windowEndUs = m_syllableStartUs + qint64(m_experiment.answerWindow()) * 1000;
    const std::optional<int> waitMs =
        m_syllableClock.lateSamplesWaitMs(windowEndUs, m_output.heardUntilUs(), m_clock.nowUs());
    if (waitMs)
        m_waitTimer.start(*waitMs);
    return waitMs.has_value();
}

void RunController::onHighLightTimer()
{
    m_presentation.onHighLightTimer(m_experiment.client().displayMode());
    events().highlightChanged();
}

void RunController::onAudioInput(qint64 onsetUs)
{
    // Onsets outside the wait for audio are ignored, including those during verification.
    if (!inState(ProgramState::WaitForAudio))
        return;
    // An onset stamped after the answer window is no answer, even when it is handled before the
    // window's timer (a UI thread that was held up): the timer ends the syllable as unanswered.
    if (onsetUs - m_syllableStartUs >= qint64(m_experiment.answerWindow()) * 1000) {
        logMessage(1, "   OnAudioInput: after the answer window, %d ms; not an answer\n",
                   SyllableClock::elapsedMs(m_syllableStartUs, onsetUs));
        return;
    }
    // Onsets at or past kMinimumReactionTimeMs and inside the window are answers. Earlier ones are
    // only counted, and the syllable keeps waiting.
    if (onsetUs - m_syllableStartUs >= qint64(kMinimumReactionTimeMs) * 1000) {
        m_waitTimer.stop();
        logMessage(1, "   OnAudioInput: startVerification\n");
        startVerification(onsetUs);
        return;
    }
    logMessage(4, "   OnAudioInput: too early, %d ms\n",
               SyllableClock::elapsedMs(m_syllableStartUs, onsetUs));
    m_bookkeeping.onsetTooEarly();
}

void RunController::startVerification(std::optional<qint64> answerUs)
{
    logMessage(1, "BEGIN: Start Verification\n");
    m_programState = ProgramState::WaitForKey;
    m_isKeyPressed = false;
    m_rejected = false;

    Measurement *current = m_experiment.sequence().current();
    // A timeout has no onset and first takes now. A no-answer is then moved to the window's end,
    // so its reaction time is the full window. In training, an answered syllable is marked Right
    // until a Wrong key changes it.
    m_answerTimeUs = answerUs.value_or(m_clock.nowUs());
    if (current && current->result == NoAnswer)
        m_answerTimeUs = m_syllableStartUs + qint64(m_experiment.answerWindow()) * 1000;
    else if (m_experiment.isTraining())
        m_experiment.setRight();
    const int reactionTime = SyllableClock::elapsedMs(m_syllableStartUs, m_answerTimeUs);
    m_experiment.setReactionTime(reactionTime);
    // The judgement looks at the audio glitches, the sound's settling, whether an onset was heard
    // and whether the output was listening.
    const SyllableClock::Judgement judgement =
        m_syllableClock.judgeMeasurement(m_output.audioGlitchCount(), m_output.isSoundSettled(),
                                         answerUs.has_value(), m_output.isListening());
    // A faulty measurement gets no verification window and is not stored.
    if (judgement.fault) {
        discardFaultyMeasurement(judgement, kVerificationWindowMs);
        logMessage(1, "END  : Start Verification\n");
        return;
    }

    const int waitMs = SyllablePresentation::verificationWaitMs(
        kVerificationWindowMs, m_experiment.isTraining(), m_experiment.scheduledTimeShift(),
        reactionTime, current && current->result == Right);
    logMessage(1, "Start Verification: waitTime = %dms\n", waitMs);
    // The last one's window runs to its end.
    if (m_experiment.sequence().currentIndex() + 1 >= m_experiment.sequence().count())
        m_waitTimer.start(waitMs);
    else
        nextSyllableAfter(waitMs);

    events().answerTaken(m_experiment.sequence().currentIndex());
    logMessage(1, "END  : Start Verification\n");
}

void RunController::discardFaultyMeasurement(const SyllableClock::Judgement &judgement, int waitMs)
{
    const int index = m_experiment.sequence().currentIndex();
    // judgement.fault is the text logged for the fault. A null value means there is no fault, as
    // the check above relies on.
    logMessage(1, "   SV 05: %s during measurement %d; it is not stored\n", judgement.fault, index);
    // Setting this flag makes later verdict keys on this syllable count for nothing.
    m_isKeyPressed = true; // no verdict on what was not measured
    if (!judgement.faultsPersist) {
        // As after a rejection: the same syllable comes again when the window ends.
        m_rejected = true;
        m_experiment.rejectSyllable();
        nextSyllableAfter(waitMs);
        events().verdictGiven(index, RunEvents::Verdict::Discarded);
        return;
    }
    // The sound does not come back: the run ends here and says so, on screen and in its comment.
    const QString note = m_strings.text(Text::kSoundFault).arg(index + 1);
    const QString comment = m_experiment.comment();
    // The note is appended to any existing comment after a CR LF line break.
    m_experiment.setComment(comment.isEmpty() ? note : comment + QStringLiteral("\r\n") + note);
    events().commentAppended(note);
    logMessage(1, "   SV 07: the sound faults persist; the run ends\n");
    // The run stops with the note shown as its warning.
    stopRun(note);
}

bool RunController::verdictKeyCounts(const char *tag) const
{
    const Measurement *current = m_experiment.sequence().current();
    logVerdictDiagnostics(tag, inState(ProgramState::WaitForKey), m_isKeyPressed,
                          current && current->result == NoAnswer,
                          m_experiment.sequence().currentIndex());
    // A verdict key counts only during verification and only once per syllable.
    return inState(ProgramState::WaitForKey) && !m_isKeyPressed;
}

void RunController::onWrongReaction()
{
    logMessage(1, "BEGIN: On Wrong Reaction\n");
    const Measurement *current = m_experiment.sequence().current();
    // A syllable without an answer cannot be marked wrong, while a reject is accepted for it.
    if (verdictKeyCounts("OWR") && current && current->result != NoAnswer) {
        m_isKeyPressed = true;
        logMessage(1, "   OWR 20: Set wrong: Current syllable index = %d\n",
                   m_experiment.sequence().currentIndex());
        m_experiment.setWrong();
        events().verdictGiven(m_experiment.sequence().currentIndex(), RunEvents::Verdict::Wrong);
    }
    logMessage(1, "END  : On Wrong Reaction\n");
}

void RunController::onReject()
{
    logMessage(1, "BEGIN: On Reject\n");
    if (verdictKeyCounts("ORJ")) {
        m_isKeyPressed = true;
        m_rejected = true;
        logMessage(1, "   ORJ 20: Reject: Current syllable index = %d\n",
                   m_experiment.sequence().currentIndex());
        // The index is read before rejectSyllable, and that index is the one reported.
        const int index = m_experiment.sequence().currentIndex();
        m_experiment.rejectSyllable();
        events().verdictGiven(index, RunEvents::Verdict::Rejected);
    }
    logMessage(1, "END  : On Reject\n");
}

void RunController::onAbort()
{
    logMessage(1, "BEGIN: On Abort\n");
    // An abort has effect only while awaiting an answer or during the countdown. In tests, it also
    // blocks any verdict key on the current syllable.
    if (isAwaitingAnswer(m_programState) || inState(ProgramState::Delay)) {
        if (m_experiment.isTestMode())
            m_isKeyPressed = true;
        stopRun();
    }
    logMessage(1, "END  : On Abort\n");
}

void RunController::endSyllable()
{
    logMessage(1, "BEGIN: End Syllable\n");
    // A syllable rejected already (by the operator or for a sound fault) has stepped back once:
    // a second step would clear the measurement before it.
    if (inState(ProgramState::StopExp) && !m_rejected) {
        logMessage(1, "   ESY 02a: rejectSyllable\n");
        m_experiment.rejectSyllable();
        m_rejected = true;
    }
    Measurement *current = m_experiment.sequence().current();
    // An answered measurement that received no verdict key is counted as Right.
    if (current && current->result == Unjudged && current->reactionTime != 0) {
        logMessage(1, "   ESY 03a: setRight\n");
        current->result = Right;
    }
    const bool recorded = m_bookkeeping.syllableEnded(current, m_rejected);
    // The highlight is ended here only when displayMode is false.
    if (!m_experiment.client().displayMode())
        m_presentation.endHighlight();

    events().syllableEnded(m_experiment.sequence().currentIndex(), recorded);

    // The same test as in startVerification decides whether this was the last syllable.
    const bool lastDone =
        m_experiment.sequence().currentIndex() + 1 >= m_experiment.sequence().count();
    // A stopped run ends at once, the last syllable ends a finished run, and any other syllable
    // moves on to the next.
    if (inState(ProgramState::StopExp)) {
        logMessage(1, "   ESY 45: endExperiment; END\n");
        endExperiment();
    } else if (lastDone) {
        if (m_experiment.isTestMode())
            logMessage(1, "   ESY 55: endExperiment; END\n");
        endExperiment();
    } else {
        m_experiment.nextSyllable();
        logMessage(1, "   ESY 60: startSyllable\n");
        startSyllable();
        logMessage(1, "END: End Syllable\n");
    }
}

void RunController::endExperiment()
{
    logMessage(1, "BEGIN: End Experiment\n");
    const bool aborted = inState(ProgramState::StopExp);
    m_panelText.showEnd(aborted);
    // A run reaching its end through StopExp is recorded as aborted, and one reaching it any other
    // way as finished.
    m_runState = aborted ? RunState::Aborted : RunState::Finished;
    m_programState = ProgramState::ExpCompleted;
    // The bookkeeping ends before the timer stops and before the notices, so the notices can
    // report the history's save status and the early-onset count.
    const RunBookkeeping::Ended ended = m_bookkeeping.end();
    m_waitTimer.stop();
    showRunEndNotices(m_boxes, m_strings, ended.historySaved,
                      m_experiment.userLog().mergedFromOthers(), ended.earlyOnsets);
    events().runEnded();
    logMessage(1, "END  : End Experiment\n");
}

void RunController::onNoiseFadeTimer()
{
    // Each tick passes the presentation's next fade factor to the noise.
    m_bookkeeping.setNoiseFade(m_presentation.noiseFadeStep());
}

} // namespace orva
