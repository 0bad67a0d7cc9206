// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunStartCheck.h"

#include "engine/ORVA_Experiment.h"
#include "engine/RunControllerOutput.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

RunStartCheck::RunStartCheck(const StringTable &strings)
    : m_strings(strings)
{ }

std::optional<RunRefusal> RunStartCheck::refusal(ProgramState state,
                                                 RunMode mode,
                                                 const ORVA_Experiment &experiment,
                                                 RunControllerOutput &output) const
{
    if (!mayStartRun(state))
        return RunRefusal { QString(), QStringLiteral("END 10: Start Experiment\n") };
    const SyllableMaterial &material = experiment.material();
    const SyllableList *list = material.runList(mode, experiment.client());
    if (mode == Training && (experiment.client().repetitions() <= 0 || !list)) {
        // The settings may store no list or a count of 0 (a deleted own list): such a run would
        // have no syllables or read a list that does not exist.
        return RunRefusal { m_strings.text(Text::kNoTrainingChoice),
                            QStringLiteral(
                                "END 15: Start Experiment, no training list or syllable count\n") };
    }
    if (!material.canStartRun(mode, experiment.client())) {
        // A missing stock or training list would leave the run without syllables.
        return RunRefusal {
            m_strings.text(Text::kRunMaterialMissing),
            QStringLiteral("END 20: Start Experiment, no material for mode %1\n").arg(int(mode))
        };
    }
    // A run on sound that does not work would blame the client for the machine: every syllable
    // would end as "no answer".
    QString problem = output.soundProblem();
    const QStringList unplayable = material.unplayableSyllables(mode, list);
    if (!unplayable.isEmpty())
        problem += (problem.isEmpty() ? QString() : QStringLiteral("\n"))
            + m_strings.text(Text::kUnplayableRecordings)
                  .arg(unplayable.join(QStringLiteral(", ")));
    if (!problem.isEmpty()) {
        return RunRefusal {
            m_strings.text(Text::kNoSound).arg(problem),
            QStringLiteral("END 25: Start Experiment, no working sound: %1\n").arg(problem)
        };
    }
    return std::nullopt;
}

QString RunStartCheck::warningToAccept(const RunControllerOutput &output) const
{
    const QString warning = output.soundWarning();
    return warning == m_acceptedWarning ? QString() : warning;
}

} // namespace orva
