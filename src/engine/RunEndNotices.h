// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Status.h"

#include <QtGlobal>

namespace orva {

class MessageBoxes;
class StringTable;

/// What the operator is told when a run ends, one box each: the client's history could not be
/// saved (its entries stay in memory for the next save); another workstation added entries to
/// the same history meanwhile (`fromOthers`, kept beside this run's); onsets came too early
/// (`tooEarly`, counted over the run).
void showRunEndNotices(MessageBoxes &boxes,
                       const StringTable &strings,
                       const Status &historySaved,
                       qsizetype fromOthers,
                       int tooEarly);

} // namespace orva
