// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TimerService.h"

#include <utility>

namespace orva {

TimerService::TimerService()
    : m_self(std::make_shared<TimerService *>(this))
{ }

TimerService::~TimerService()
{
    *m_self = nullptr; // handles that outlive the service do nothing
}

TimerService::Timer TimerService::timer(const char *name, std::function<void()> onExpiry)
{
    const int id = m_nextId++;
    m_entries[id] = { name, std::move(onExpiry) };
    // A moved-from handle carries id 0, which service() treats as having no timer.
    return Timer(m_self, id);
}

void TimerService::expire(int id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    // The expiry may let its own handle go, and with it the entry.
    const std::function<void()> onExpiry = found->second.onExpiry;
    if (onExpiry)
        onExpiry();
}

std::vector<std::pair<int, const char *>> TimerService::timers() const
{
    std::vector<std::pair<int, const char *>> all;
    // Pairs each live id with its name, so a host can look timers up by name.
    for (const auto &[id, entry] : m_entries)
        all.emplace_back(id, entry.name);
    return all;
}

void TimerService::release(int id)
{
    // Disarming before erasing means a pending expiry finds no entry and expire() returns without
    // calling anything.
    disarm(id);
    m_entries.erase(id);
}

TimerService::Timer::Timer(Timer &&other) noexcept
    : m_service(std::move(other.m_service))
    , m_id(std::exchange(other.m_id, 0))
{ }

TimerService::Timer &TimerService::Timer::operator=(Timer &&other) noexcept
{
    if (this != &other) {
        // Assigning over a live handle releases its old timer first, so no entry is left without
        // an owner.
        if (TimerService *owner = service())
            owner->release(m_id);
        m_service = std::move(other.m_service);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

TimerService::Timer::~Timer()
{
    if (TimerService *owner = service())
        owner->release(m_id);
}

TimerService *TimerService::Timer::service() const
{
    // The result is null once the destructor has cleared the slot, or when this handle was moved
    // from.
    const std::shared_ptr<TimerService *> owner = m_service.lock();
    return owner && m_id != 0 ? *owner : nullptr;
}

void TimerService::Timer::start(int ms) const
{
    if (TimerService *owner = service())
        owner->arm(m_id, ms < 1 ? 1 : ms);
}

void TimerService::Timer::stop() const
{
    if (TimerService *owner = service())
        owner->disarm(m_id);
}

} // namespace orva
