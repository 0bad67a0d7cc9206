// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RunBookkeeping.h"
#include "engine/RunControllerOutput.h"
#include "engine/RunEvents.h"
#include "engine/RunFileRules.h"
#include "engine/RunPanelText.h"
#include "engine/RunStartCheck.h"
#include "engine/SyllableClock.h"
#include "engine/SyllablePresentation.h"
#include "support/ProgramStates.h"
#include "support/RunMode.h"

#include <QString>

#include <optional>

namespace orva {

class Clock;
class MessageBoxes;
class ORVA_Experiment;
class StringTable;

/// Carries one run from the start command to its end: the state machine that presents the
/// syllables, takes the voice onsets, measures the reaction times, takes the operator's verdicts
/// and ends the run. What may start is RunStartCheck's to say, when a syllable leaves and whether
/// its measurement holds SyllableClock's. Every event is a call on the UI thread; everything it
/// does goes through RunControllerOutput, what happened goes to RunEvents. Times are on the
/// program Clock; the reaction time of a syllable is the onset's time stamp minus the time the
/// syllable's sound left the output.
class RunController
{
public:
    static constexpr int kVerificationWindowMs = 2000;
    static constexpr int kMinimumReactionTimeMs = 200;
    static constexpr int kCountdownMs = 3000;

    RunController(ORVA_Experiment &experiment,
                  RunControllerOutput &output,
                  const Clock &clock,
                  MessageBoxes &boxes,
                  const StringTable &strings);

    /// Who is told what happens in a run (the window, a test); nobody when null. Not owned.
    void setEvents(RunEvents *events) { m_events = events; }

    // Start commands
    void onStartPreTest() { onStartCommand(PreTest); }
    void onStartMainTest() { onStartCommand(MainTest); }
    void onStartTraining() { onStartCommand(Training); }
    void startExperiment(RunMode mode);
    /// Begins the countdown (also command 1033).
    void onStart();

    // Events of a run
    /// A voice onset at `onsetUs` on the program clock.
    void onAudioInput(qint64 onsetUs);
    void onWrongReaction();
    void onReject();
    void onAbort();
    /// The wait after the window appeared: when it is over (and the program still idle) the
    /// events hear startupWaitEnded(); endStartupWait() ends it early.
    void waitAtStartup(int ms);
    void endStartupWait();
    void onWaitTimer();
    void onHighLightTimer();
    void onTimeDiffTimer();
    void onNoiseFadeTimer();

    // State
    ProgramState programState() const { return m_programState; }
    bool inState(ProgramState state) const { return state == m_programState; }
    void setProgramState(ProgramState state) { m_programState = state; }
    RunState runState() const { return m_runState; }
    void setRunState(RunState state) { m_runState = state; }
    bool isRunActive() const;
    bool isAudioOutputActive() const;
    bool mustAskToSave() const;
    /// Whether the save rule of the run's kind lets the current run be saved.
    bool maySave() const;
    bool mayPrint() const;
    const RunFileRules &fileRules() const { return m_fileRules; }
    void setFileRules(const RunFileRules &rules) { m_fileRules = rules; }

    // What the panels show
    RunPanelText &panelText() { return m_panelText; }
    const RunPanelText &panelText() const { return m_panelText; }
    bool isHighlighted() const { return m_presentation.isHighlighted(); }
    bool startButtonFlag() const { return m_startButtonFlag; }
    int tooEarlyCount() const { return m_bookkeeping.tooEarlyCount(); }
    bool isKeyPressed() const { return m_isKeyPressed; }
    /// When the current syllable started and when its answer came, on the program clock (µs).
    qint64 syllableStartUs() const { return m_syllableStartUs; }
    qint64 answerTimeUs() const { return m_answerTimeUs; }
    /// The countdown duration, written to the settings as "WaitForDelay".
    int countdownMs() const { return m_countdownMs; }

private:
    /// A start command of the menu or a key: asks to save the run before, then starts.
    void onStartCommand(RunMode mode);
    void startSyllable();
    /// `answerUs`: the onset's time; nothing when the answer window ran out.
    void startVerification(std::optional<qint64> answerUs);
    void endSyllable();
    void endExperiment();
    /// Whether the run's syllables begin with their sound: only then are they handed to the
    /// output ahead of their time.
    bool startsWithSound() const;
    /// Sets the wait timer so that it fires a lead before `dueUs`, the next syllable's
    /// scheduled time.
    void scheduleSyllable(qint64 dueUs);
    /// The current syllable's window ends `waitMs` after its answer: then the next one starts.
    void nextSyllableAfter(int waitMs);
    /// Starts the first syllable once the sound clocks have settled; false while it waits.
    bool firstSyllableMayStart();
    /// Ends the run as aborted, the current syllable discarded; `warning` (when not empty) tells
    /// the operator why.
    void stopRun(const QString &warning = QString());
    /// At the answer window's timer: true, with the timer set again, while samples from inside
    /// the window are still on their way to the voice key.
    bool answerMayStillArrive();
    /// Whether a verdict key counts now: once per answer, while its window is open. Logs the
    /// key's diagnostics (`tag` "OWR" or "ORJ") first.
    bool verdictKeyCounts(const char *tag) const;
    /// The current measurement was touched by a sound fault (`judgement`): it is not stored, and
    /// the syllable is presented again when the verification window ends, or the run ends when
    /// the faults persist.
    void discardFaultyMeasurement(const SyllableClock::Judgement &judgement, int waitMs);
    RunEvents &events();

    ORVA_Experiment &m_experiment;
    RunControllerOutput &m_output;
    RunEvents *m_events = nullptr;
    const Clock &m_clock;
    MessageBoxes &m_boxes;
    const StringTable &m_strings;
    RunStartCheck m_startCheck;
    SyllableClock m_syllableClock;
    RunBookkeeping m_bookkeeping;
    SyllablePresentation m_presentation;
    TimerService::Timer m_waitTimer; ///< "wait": countdown, answer and verdict windows

    ProgramState m_programState = ProgramState::Idle;
    RunState m_runState = RunState::Empty;
    RunFileRules m_fileRules;
    RunPanelText m_panelText;

    qint64 m_syllableStartUs = 0;
    qint64 m_answerTimeUs = 0;
    bool m_isKeyPressed = false;
    bool m_rejected = false;
    int m_countdown = 0;
    bool m_startButtonFlag = false;
    int m_countdownMs = kCountdownMs;
};

} // namespace orva
