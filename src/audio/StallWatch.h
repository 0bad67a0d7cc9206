// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <atomic>

namespace orva {

/// Notices the gaps in a stream's service by its sound server: a backend tells it each time the
/// server served the stream (a callback, a cycle of the graph), on the server's thread; any
/// thread may ask whether the stream is stalled right now. Times are µs on the program Clock.
class StallWatch
{
public:
    /// A stream that the server has not served for this long has stalled (a server held up, a
    /// device that stopped): many times a server's period (5 to 43 ms), but short enough that a
    /// stall moves no measurement by more than this unnoticed.
    static constexpr qint64 kStallUs = 100'000;

    /// `role` names the stream in the log ("playback", "capture"); it must outlive the watch.
    explicit StallWatch(const char *role)
        : m_role(role)
    { }

    /// Forgets the last service, as for a stream opened anew.
    void begin() { m_lastUs = 0; }
    /// The server served the stream at `nowUs`; a gap before it longer than kStallUs is a stall,
    /// counted (and logged) before the data of the service goes anywhere. True after a stall.
    bool served(qint64 nowUs);
    /// Whether the stream has gone unserved for longer than kStallUs at `nowUs`.
    bool isStalled(qint64 nowUs) const;
    /// The stalls noticed since construction.
    qint64 stalls() const { return m_stalls; }

private:
    const char *m_role = "";
    std::atomic<qint64> m_lastUs { 0 }; ///< 0 before the first service
    std::atomic<qint64> m_stalls { 0 };
};

} // namespace orva
