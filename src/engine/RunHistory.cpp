// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunHistory.h"

#include "engine/ORVA_Experiment.h"

namespace orva {

void RunHistory::begin()
{
    UserLog &userLog = m_experiment.userLog();
    QString path;
    if (m_experiment.createLogFileName(path, true) != 0)
        userLog.clear();
    else if (!userLog.holdsUnsavedEntriesFor(path))
        (void)userLog.loadOrSetAside(path); // an empty history when there is none to read
    // The history carries its client's section from the first run on, not only once the client
    // is left: a program ended from outside leaves a history that names its client.
    userLog.setClient(m_experiment.client());
    userLog.beginEntry(m_experiment.isTraining() ? 1 : 0);
}

void RunHistory::syllableEnded(const Measurement *current)
{
    if (!current)
        return;
    if (const ORVA_Syllable *syllable = m_experiment.currentSyllable())
        m_experiment.userLog().recordSyllable(syllable->name, current->result,
                                              current->reactionTime);
}

Status RunHistory::save()
{
    return m_experiment.saveUserLog();
}

} // namespace orva
