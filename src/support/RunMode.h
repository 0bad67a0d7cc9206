// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace orva {

/// Run kinds, numbered as the run files, the client list and the user log store them.
enum RunMode : int {
    PreTest = 1,
    MainTest = 2,
    Training = 3,
};

/// The run kind stored as `number`; nothing for a number that names none.
constexpr std::optional<RunMode> runModeFromNumber(int number)
{
    if (number >= PreTest && number <= Training)
        return RunMode(number);
    return std::nullopt;
}

} // namespace orva
