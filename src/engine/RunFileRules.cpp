// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunFileRules.h"

#include <QtGlobal>

namespace orva {

namespace {

// Maps a run kind to its slot in the three-entry rule arrays: one below the kind's value, clamped
// to 0..2, so a lookup never reads outside the array, whatever the kind's value.
int ruleIndex(RunMode kind)
{
    return qBound(0, int(kind) - 1, 2);
}

} // namespace

bool RunFileRules::mustAskToSave(RunMode kind, RunState state) const
{
    // Only a run that reached an end, finished or aborted, is asked about; empty, running, loaded
    // and saved runs never are.
    if (state != RunState::Finished && state != RunState::Aborted)
        return false;
    const FileRule save = saveMode[ruleIndex(kind)];
    // Always asks for aborted runs too, WhenComplete only for finished ones, and Never asks for
    // none.
    return save == FileRule::Always
        || (save == FileRule::WhenComplete && state == RunState::Finished);
}

bool RunFileRules::maySave(RunMode kind, RunState state) const
{
    const FileRule save = saveMode[ruleIndex(kind)];
    switch (state) {
    case RunState::Finished:
    case RunState::Loaded:
    case RunState::Saved: // it met the rule when it was saved
        return save != FileRule::Never;
    // An aborted run may be saved only under Always.
    case RunState::Aborted:
        return save == FileRule::Always;
    default:
        return false;
    }
}

bool RunFileRules::mayPrint(RunMode kind, RunState state) const
{
    if (state == RunState::Empty || state == RunState::Running)
        return false;
    const FileRule print = printMode[ruleIndex(kind)];
    // Under WhenComplete only a finished or loaded run prints; an aborted or saved one prints only
    // under Always.
    return print == FileRule::Always
        || (print == FileRule::WhenComplete
            && (state == RunState::Finished || state == RunState::Loaded));
}

} // namespace orva
