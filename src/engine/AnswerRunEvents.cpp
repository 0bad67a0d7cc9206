// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerRunEvents.h"

#include "engine/AnswerKeeping.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "support/Clock.h"

namespace orva {

AnswerRunEvents::AnswerRunEvents(AnswerKeeping &keeping,
                                 const RunController &controller,
                                 const ORVA_Experiment &experiment,
                                 const Clock &clock,
                                 std::function<std::optional<qint64>(qint64 us)> frameAt,
                                 std::function<bool()> recordAnswers)
    : m_keeping(keeping)
    , m_controller(controller)
    , m_experiment(experiment)
    , m_clock(clock)
    , m_frameAt(std::move(frameAt))
    , m_recordAnswers(std::move(recordAnswers))
{ }

void AnswerRunEvents::runStarted()
{
    m_keeping.setEnabled(m_recordAnswers && m_recordAnswers());
    m_keeping.startRun();
    if (m_next)
        m_next->runStarted();
}

void AnswerRunEvents::countdownChanged()
{
    if (m_next)
        m_next->countdownChanged();
}

void AnswerRunEvents::syllableStarted(int measurement)
{
    m_lastOnsetFrame.reset();
    // Without a timed input there is no timeline to cut the answer from.
    if (const std::optional<qint64> frame = m_frameAt(m_controller.syllableStartUs()))
        m_keeping.syllableStarted(measurement + 1, *frame);
    if (m_next)
        m_next->syllableStarted(measurement);
}

void AnswerRunEvents::highlightChanged()
{
    if (m_next)
        m_next->highlightChanged();
}

void AnswerRunEvents::answerTaken(int measurement)
{
    // An answer the voice key gave is the onset just heard; a window that ran out has none.
    const bool answered = measurement >= 0 && measurement < m_experiment.sequence().count()
        && m_experiment.sequence().at(measurement).result != NoAnswer;
    if (answered && m_lastOnsetFrame)
        m_keeping.voiceKeyFired(*m_lastOnsetFrame);
    if (m_next)
        m_next->answerTaken(measurement);
}

void AnswerRunEvents::verdictGiven(int measurement, Verdict verdict)
{
    if (m_next)
        m_next->verdictGiven(measurement, verdict);
}

void AnswerRunEvents::syllableEnded(int measurement, bool recorded)
{
    const std::optional<qint64> frame = m_frameAt(m_clock.nowUs());
    if (recorded && frame)
        m_keeping.answerEnded(*frame);
    else
        m_keeping.presentationCancelled(); // it comes again, or the run was aborted
    if (m_next)
        m_next->syllableEnded(measurement, recorded);
}

void AnswerRunEvents::runEnded()
{
    // The last answer is ended already and finishes once its samples are in; an aborted one was
    // dropped when its syllable ended.
    if (m_next)
        m_next->runEnded();
}

void AnswerRunEvents::commentAppended(const QString &note)
{
    if (m_next)
        m_next->commentAppended(note);
}

void AnswerRunEvents::startupWaitEnded()
{
    if (m_next)
        m_next->startupWaitEnded();
}

} // namespace orva
