// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <limits>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace orva::test {

/// A PulseAudio server of the test's own, on a socket in a temporary folder, with a null sink
/// "headphones" (the client's ears) and, when asked, a second null sink "voice" fed from the
/// headphones' monitor through a loopback of a known latency (a listener who answers late).
/// Neither sink rewinds: a sink that rewrites what it already rendered moves the samples its
/// monitor delivers, and the listener's delay would wander by a millisecond or two. The loopback
/// corrects its delay every second (not every ten): one that starts a few milliseconds off on a
/// busy machine is back on time within seconds instead of drifting in over the whole test.
/// Stopped by its process id when the object goes, and with the test's process if that dies.
class PulseServer
{
public:
    /// Set-ups with a listener whose delay is constant (a loopback that never corrects itself),
    /// for measurements checked against a recording made outside the program:
    enum class Layout {
        /// `room`, a stereo null sink, is the one device: `headphones` is a remap of it onto its
        /// left channel, `voice` one onto its right, so that a recording of `room.monitor` holds
        /// what the client hears and what the microphone hears on one sample clock.
        OneClock,
        /// The same on a 48 kHz device: both streams of the program are resampled.
        OneClock48k,
        /// `headphones` and `voice` are two null sinks, each with its own clock.
        TwoDevices,
        /// Two devices, the microphone's (`voice`) at 48 kHz.
        Voice48k,
        /// One clock as above, and a sink `spare` that nobody hears is the server's default:
        /// where the server moves a stream whose sink went away.
        OneClockSpare,
    };

    /// The module arguments of the listener that never corrects its delay, to load it again
    /// after its source went away.
    static QString listenerArguments(int loopbackMs);
    /// The module arguments of the `headphones` sink of the one-clock layouts, to load it again
    /// after it was unloaded.
    static QString headphonesArguments();

    /// `loopbackMs` > 0 adds the listener. Check isRunning() afterwards; error() says why not.
    explicit PulseServer(int loopbackMs = 0);

    /// The listener repeats everything `loopbackMs` late and never corrects its delay.
    PulseServer(Layout layout, int loopbackMs);
    ~PulseServer() { stop(); }

    /// Ends the server (by its process id), as when a desktop's sound server quits.
    void stop();

    bool isRunning() const { return m_running; }
    /// The server's process id, for signals (SIGSTOP holds it up, SIGCONT lets it go on).
    qint64 pid() const { return m_process.processId(); }
    /// Holds the server up for `ms`, as a machine that does not schedule it would. Its devices'
    /// real-time threads catch up on the time afterwards without sleeping, and the kernel would
    /// kill a server whose limit of real-time CPU time (200 ms) that exceeds: a held-up server
    /// is meant here, not one that dies, so the limit is lifted first (where the test may).
    void holdUp(int ms);
    const QString &error() const { return m_error; }
    /// The latency that the server configured for sink `name` now, by `pactl list sinks` (µs);
    /// nothing when pactl did not say. A null sink renders its sound that long before it plays
    /// it, and its monitor delivers it then.
    std::optional<qint64> configuredLatencyUs(const QString &name) const;
    /// What renderedApartUs() answers when pactl did not say.
    static constexpr qint64 kUnknownUs = std::numeric_limits<qint64>::min();
    /// How much longer the `voice` sink's configured latency is than the `headphones` sink's
    /// (µs), by pactl; kUnknownUs when pactl did not say. Two null sinks' monitors deliver their
    /// samples that much apart, beside when the sinks play them.
    qint64 renderedApartUs() const;
    /// A folder that lives as long as the server, for the test's recordings.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    /// Starts the server with the protocol module and `modules`.
    void start(const QString &modules);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    bool m_running = false;
};

} // namespace orva::test
