// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

/// When a run may be saved or printed, one rule per run kind, numbered as the settings store
/// them ("TrainSaveMode" … "MainTestPrintMode").
enum class FileRule : int {
    Never = 0,
    WhenComplete = 1, ///< after a completed run (and a run read back from a file)
    Always = 2, ///< after an aborted run too
};

/// The rule stored as `number`; a number that names none allows nothing.
constexpr FileRule fileRuleFromNumber(int number)
{
    if (number == int(FileRule::WhenComplete) || number == int(FileRule::Always))
        return FileRule(number);
    return FileRule::Never;
}

/// The number the settings store for `rule`.
constexpr int fileRuleNumber(FileRule rule)
{
    return int(rule);
}

} // namespace orva
