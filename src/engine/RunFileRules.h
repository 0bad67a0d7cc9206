// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FileRule.h"
#include "support/ProgramStates.h"
#include "support/RunMode.h"

#include <array>

namespace orva {

/// Save and print rules per run kind, and what they allow for a run in a given state.
struct RunFileRules
{
    std::array<FileRule, 3> saveMode { FileRule::WhenComplete, FileRule::WhenComplete,
                                       FileRule::WhenComplete }; ///< pre-test, main test, training
    std::array<FileRule, 3> printMode { FileRule::WhenComplete, FileRule::WhenComplete,
                                        FileRule::WhenComplete };

    /// Whether a run of `kind` that came to `state` is to be offered for saving before another
    /// one replaces it.
    bool mustAskToSave(RunMode kind, RunState state) const;
    /// Whether the save rule of `kind` lets a run in `state` be saved: never, a finished run (or
    /// one read from a file or saved before), or also an aborted one.
    bool maySave(RunMode kind, RunState state) const;
    bool mayPrint(RunMode kind, RunState state) const;
};

} // namespace orva
