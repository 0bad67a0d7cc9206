// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunBookkeeping.h"

#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"

namespace orva {

RunBookkeeping::RunBookkeeping(ORVA_Experiment &experiment)
    : m_experiment(experiment)
    , m_noise(experiment)
    , m_history(experiment)
{ }

void RunBookkeeping::prepare(RunMode mode, const QString &note)
{
    // Early onsets left over from the previous run are cleared before anything else.
    m_earlyOnsets.clear();
    m_experiment.prepareRun(mode);
    // With an empty note, the comment stays as prepareRun left it.
    if (!note.isEmpty()) {
        m_experiment.setComment(note);
        logMessage(1, QStringLiteral("   SE: %1\n").arg(note));
    }
    // The sequence is filled after prepareRun. The noise is prepared only for training and only
    // after the fill, because it works on the play copies of the filled sequence.
    m_filler.fillRun(m_experiment);
    if (m_experiment.isTraining()) {
        m_noise.logLimitedClientValues();
        m_noise.prepare();
    }
}

void RunBookkeeping::begin()
{
    m_history.begin();
    // Adaptive noise track: the run's start level, from the history just loaded.
    m_experiment.adaptiveNoise().begin(m_experiment.isTraining(), m_experiment.client(),
                                       m_experiment.userLog().lastThreshold());
    m_noise.startContinuous();
}

bool RunBookkeeping::syllableEnded(const Measurement *current, bool rejected)
{
    // A syllable is kept only when there is a current measurement and it was not rejected. Only
    // kept syllables reach the history.
    const bool kept = !rejected && current;
    if (kept)
        m_history.syllableEnded(current);
    // Adaptive noise track: a judged syllable steps the level; a rejected, discarded or aborted
    // one does not.
    m_noise.syllableEnded(kept ? std::optional<int>(current->result) : std::nullopt);
    // A rejected syllable, or one judged Wrong, is reported as true to the early-onset count.
    m_earlyOnsets.syllableEnded(rejected || (current && current->result == Wrong));
    return kept;
}

RunBookkeeping::Ended RunBookkeeping::end()
{
    // The noise stops before the statistics are computed, and the history is saved after them. The
    // early-onset count is taken into Ended before it is cleared.
    m_noise.stop();
    logMessage(1, "EEX 10 : calc statistics\n");
    m_experiment.calcStatistics();
    Ended ended { m_history.save(), m_earlyOnsets.count() };
    logMessage(1, "EEX 11 : calc statistics ready\n");
    m_earlyOnsets.clear();
    return ended;
}

} // namespace orva
