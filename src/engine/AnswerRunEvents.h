// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/RunEvents.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace orva {

class AnswerKeeping;
class Clock;
class ORVA_Experiment;
class RunController;

/// Records the answers of a run as it goes: it stands between the run controller and the
/// listener of its events, tells the answer keeping where each presentation's syllable started,
/// where the voice key fired and where the answer ended, on the microphone's frame timeline, and
/// passes every event on. UI thread.
class AnswerRunEvents final : public RunEvents
{
public:
    /// `frameAt` turns a time on `clock` (µs) into the input frame that entered then, nothing
    /// while that is not known; `recordAnswers` says whether the option is on. Every reference
    /// must outlive this.
    AnswerRunEvents(AnswerKeeping &keeping,
                    const RunController &controller,
                    const ORVA_Experiment &experiment,
                    const Clock &clock,
                    std::function<std::optional<qint64>(qint64 us)> frameAt,
                    std::function<bool()> recordAnswers);

    /// Where the events go on to (not owned); nullptr: nowhere.
    void setNext(RunEvents *next) { m_next = next; }
    /// The capture's voice key reached its threshold at input frame `frame`; called just before
    /// the onset reaches the run controller.
    void voiceKeyHeard(qint64 frame) { m_lastOnsetFrame = frame; }

    void runStarted() override;
    void countdownChanged() override;
    void syllableStarted(int measurement) override;
    void highlightChanged() override;
    void answerTaken(int measurement) override;
    void verdictGiven(int measurement, Verdict verdict) override;
    void syllableEnded(int measurement, bool recorded) override;
    void runEnded() override;
    void commentAppended(const QString &note) override;
    void startupWaitEnded() override;

private:
    AnswerKeeping &m_keeping;
    const RunController &m_controller;
    const ORVA_Experiment &m_experiment;
    const Clock &m_clock;
    std::function<std::optional<qint64>(qint64)> m_frameAt;
    std::function<bool()> m_recordAnswers;
    RunEvents *m_next = nullptr;
    std::optional<qint64> m_lastOnsetFrame;
};

} // namespace orva
