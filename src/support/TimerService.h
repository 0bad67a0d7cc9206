// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orva {

/// Timers by handle: whoever needs one asks the service for a Timer with what it does when it
/// falls due, and starts and stops it. A timer started again starts over, and every timer
/// repeats until it is stopped. The window's TimerHost runs them on the event loop; tests run
/// them on a manual clock. UI thread only.
class TimerService
{
public:
    class Timer;

    TimerService();
    virtual ~TimerService();
    TimerService(const TimerService &) = delete;
    TimerService &operator=(const TimerService &) = delete;

    /// A timer that calls `onExpiry` each time it falls due once started; `name` (a literal)
    /// says which it is in tests. It goes with its handle, which may outlive the service.
    [[nodiscard]] Timer timer(const char *name, std::function<void()> onExpiry);

protected:
    /// Starts timer `id` (again): it falls due every `ms` (at least 1) until stopped.
    virtual void arm(int id, int ms) = 0;
    /// Stops timer `id`; one that does not run is left as it is.
    virtual void disarm(int id) = 0;
    /// Timer `id` fell due: its expiry runs (nothing for a timer gone meanwhile).
    void expire(int id);
    /// The timers there are, by id, with their names.
    std::vector<std::pair<int, const char *>> timers() const;

private:
    void release(int id);

    struct Entry
    {
        const char *name;
        std::function<void()> onExpiry;
    };
    std::map<int, Entry> m_entries;
    int m_nextId = 1;
    /// What the handles hold: it points at the service while the service is there.
    std::shared_ptr<TimerService *> m_self;
};

/// One timer of a TimerService. Moves, never copies; an empty handle does nothing.
class TimerService::Timer
{
public:
    Timer() = default;
    Timer(Timer &&other) noexcept;
    Timer &operator=(Timer &&other) noexcept;
    ~Timer();

    /// Falls due every `ms` from now on, until stopped; started again, it starts over.
    void start(int ms) const;
    void stop() const;

private:
    friend class TimerService;
    Timer(std::weak_ptr<TimerService *> service, int id)
        : m_service(std::move(service))
        , m_id(id)
    { }
    TimerService *service() const;

    std::weak_ptr<TimerService *> m_service;
    int m_id = 0;
};

} // namespace orva
