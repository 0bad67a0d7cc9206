// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TimerHost.h"

#include <QTimerEvent>

#include <cstring>

namespace orva {

TimerHost::TimerHost(QObject *parent)
    : QObject(parent)
{ }

TimerHost::~TimerHost() = default;

void TimerHost::arm(int id, int ms)
{
    auto &timer = m_timers[id];
    if (!timer)
        timer = std::make_unique<QBasicTimer>();
    // Precise timers: a 1 ms fade or a 32 ms meter must not be coarsened to 5 % slack.
    timer->start(qMax(ms, 1), Qt::PreciseTimer, this);
}

void TimerHost::disarm(int id)
{
    const auto found = m_timers.find(id);
    if (found != m_timers.end())
        found->second->stop();
}

bool TimerHost::isRunning(const char *name) const
{
    for (const auto &[id, timerName] : timers()) {
        const auto found = m_timers.find(id);
        if (std::strcmp(timerName, name) == 0 && found != m_timers.end()
            && found->second->isActive())
            return true;
    }
    return false;
}

void TimerHost::timerEvent(QTimerEvent *event)
{
    for (const auto &[id, timer] : m_timers) {
        if (timer->timerId() == event->timerId()) {
            expire(id); // copies the id: the expiry may start or stop timers
            return;
        }
    }
    QObject::timerEvent(event);
}

} // namespace orva
