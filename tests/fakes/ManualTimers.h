// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakes/ManualClock.h"
#include "support/TimerService.h"

#include <QtGlobal>

#include <cstring>
#include <map>

namespace orva::test {

/// Timers on a ManualClock: they fire, in the order they fall due, only while the test advances
/// the clock. A test finds a timer by the name it was made with ("wait", "highlight", …).
class ManualTimers : public TimerService
{
public:
    explicit ManualTimers(ManualClock &clock)
        : m_clock(clock)
    { }

    bool isRunning(const char *name) const { return find(name) != m_running.end(); }
    int periodMs(const char *name) const
    {
        const auto found = find(name);
        return found != m_running.end() ? found->second.periodMs : -1;
    }
    /// Milliseconds until timer `name` fires next, or -1 when it is not running.
    qint64 msUntil(const char *name) const
    {
        const auto found = find(name);
        return found != m_running.end() ? (found->second.dueUs - m_clock.nowUs()) / 1000 : -1;
    }
    /// Starts timer `name` as its owner would, from the test.
    void start(const char *name, int ms)
    {
        for (const auto &[id, timerName] : timers()) {
            if (std::strcmp(timerName, name) == 0)
                arm(id, ms);
        }
    }

    /// Moves the clock forward by `ms`, firing every timer that falls due on the way.
    void advanceMs(qint64 ms)
    {
        const qint64 targetUs = m_clock.nowUs() + ms * 1000;
        for (;;) {
            auto next = m_running.end();
            for (auto it = m_running.begin(); it != m_running.end(); ++it) {
                if (it->second.dueUs <= targetUs
                    && (next == m_running.end() || it->second.dueUs < next->second.dueUs))
                    next = it;
            }
            if (next == m_running.end())
                break;
            const int id = next->first;
            m_clock.setUs(next->second.dueUs);
            next->second.dueUs += qint64(next->second.periodMs) * 1000;
            expire(id);
        }
        m_clock.setUs(targetUs);
    }

protected:
    void arm(int id, int ms) override
    {
        m_running[id] = { ms, m_clock.nowUs() + qint64(qMax(ms, 1)) * 1000 };
    }
    void disarm(int id) override { m_running.erase(id); }

private:
    struct Running
    {
        int periodMs;
        qint64 dueUs;
    };
    std::map<int, Running>::const_iterator find(const char *name) const
    {
        for (const auto &[id, timerName] : timers()) {
            if (std::strcmp(timerName, name) == 0) {
                const auto found = m_running.find(id);
                if (found != m_running.end())
                    return found;
            }
        }
        return m_running.end();
    }

    ManualClock &m_clock;
    std::map<int, Running> m_running;
};

} // namespace orva::test
