// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/StallWatch.h"

#include "support/Logger.h"

namespace orva {

bool StallWatch::served(qint64 nowUs)
{
    // The exchange stores this service and fetches the previous one in a single step; a previous
    // of 0 means none since begin(), so a first service is never a stall.
    const qint64 last = m_lastUs.exchange(nowUs);
    if (!last || nowUs - last <= kStallUs)
        return false;
    m_stalls.fetch_add(1);
    logMessage(1, "   audio: %s stalled for %lld ms\n", m_role,
               static_cast<long long>((nowUs - last) / 1000));
    return true;
}

bool StallWatch::isStalled(qint64 nowUs) const
{
    const qint64 last = m_lastUs;
    return last && nowUs - last > kStallUs;
}

} // namespace orva
