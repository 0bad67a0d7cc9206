// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

/// Timers by id: a timer set again replaces the running one of the same id, and every timer
/// repeats until it is stopped. The window's TimerHost runs them on the event loop; tests run
/// them on a manual clock. UI thread only.
class TimerService
{
public:
    virtual ~TimerService() = default;
    virtual void setTimer(int id, int ms) = 0;
    virtual void stopTimer(int id) = 0;
};

} // namespace orva
