// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/TimerService.h"

#include <QBasicTimer>
#include <QObject>

#include <map>
#include <memory>

namespace orva {

/// Timers on the event loop of the thread that made it (the UI thread): precise Qt timers, each
/// falling due on its own.
class TimerHost : public QObject, public TimerService
{
public:
    explicit TimerHost(QObject *parent = nullptr);
    ~TimerHost() override;

    /// Whether a timer of this name runs.
    bool isRunning(const char *name) const;

protected:
    void arm(int id, int ms) override;
    void disarm(int id) override;
    void timerEvent(QTimerEvent *event) override;

private:
    std::map<int, std::unique_ptr<QBasicTimer>> m_timers; ///< by the service's id
};

} // namespace orva
