// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes/ManualTimers.h"

namespace orva::test {

/// The main window's timers driven by the test on its manual clock.
using TestTimers = ManualTimers;

} // namespace orva::test
