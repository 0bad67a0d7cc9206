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
