// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The connection to the PipeWire server that both streams of the backend use, and what follows
// a stream's cycles. Only the backend's own code includes this; PipeWireConnection.cpp holds the
// code that talks to the server.
#include "audio/DeviceResult.h"
#include "audio/StallWatch.h"
#include "audio/StreamClockModel.h"
#include "support/Clock.h"
#include "support/Logger.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

namespace orva::pipewire {

constexpr int kRate = 44100;
constexpr int kConnectTimeoutMs = 3000;
/// The frames of a playback buffer before the converter has asked for a size.
constexpr qint64 kBufferFrames = 512;

// Failures are reported as DeviceResult::ServerFault, so that the log and the player's box name
// them as they do for the libpulse backend.

/// Initialises libpipewire once per process.
void initPipeWire();
/// CLOCK_MONOTONIC in ns, the clock of the graph's time stamps.
qint64 monotonicNs();

/// Follows the graph's clock from cycle to cycle, on the graph's thread: every cycle advances
/// the driver's position by the same quantum at the same rate, and anything else is a
/// discontinuity of the stream's timing (a skipped cycle, a changed quantum or rate, another
/// driver), logged and counted.
struct CycleWatch
{
    const char *role = "";
    std::atomic<qint64> discontinuities { 0 };
    bool started = false;
    uint64_t lastTicks = 0;
    int64_t lastStep = 0;
    spa_fraction lastRate {};

    void begin() { started = false; }
    /// True when the cycle of `time` does not follow on the one before.
    bool cycle(const pw_time &time);
};

/// The program time (µs) at which the graph wrote `time`: its stamp is on CLOCK_MONOTONIC, the
/// program clock is read beside it.
qint64 stampUs(const Clock &clock, const pw_time &time);

/// The graph's delay to the device, in µs.
double delayUs(const pw_time &time);

/// The duration of the graph's current cycle (µs), from its position; 0 without one.
double quantumUs(const std::atomic<spa_io_position *> &position);

/// A thread loop with a connected core and one stream; everything libpipewire does runs on its
/// threads (the loop's, and the graph's data thread for the stream's cycles).
struct Connection
{
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    spa_hook coreListener {};
    spa_hook registryListener {};
    spa_hook streamListener {};
    /// "playback" or "capture", for the log.
    const char *role = "";
    bool playback = true;
    /// The node asked for, empty for the default; and whether its sink's monitor is meant.
    QByteArray node;
    bool monitor = false;
    /// The named node's id in the registry, once found.
    uint32_t targetId = SPA_ID_INVALID;
    int syncSeq = -1;
    bool synced = false;
    /// Set on the loop's thread when the server, the stream or its device went away after the
    /// stream was up.
    std::atomic<bool> lost { false };
    std::atomic<bool> up { false };
    /// The graph's position, handed to the stream for its cycles (the graph's thread reads it).
    std::atomic<spa_io_position *> position { nullptr };
    /// Losses after the stream was up: each is a discontinuity of its timing. Never reset.
    std::atomic<qint64> losses { 0 };

    ~Connection();

    // The server's answers, on the loop's thread; `self` is the connection.
    static void onCoreDone(void *self, uint32_t id, int seq);
    static void onCoreError(void *self, uint32_t id, int, int res, const char *message);
    static void
    onGlobal(void *self, uint32_t id, uint32_t, const char *type, uint32_t, const spa_dict *props);
    static void onGlobalRemove(void *self, uint32_t id);

    /// From the loop's thread: whoever asks next finds the device not running and opens it anew.
    void markLost(const char *why);

    enum class Progress { Pending, Ready, Failed };

    /// Polls `progress` under the loop's lock until it is Ready or Failed, but never for ever: a
    /// server that does not answer must not hang the program.
    template<typename Poll> DeviceResult await(Poll progress, DeviceResult::ServerFault failure);

    /// Connects to the server and, for a named device, finds its node: a device that is not
    /// there fails here.
    DeviceResult open(const char *name);

    /// Creates the stream and connects it to its node with `format` (44.1 kHz, 16 bit,
    /// `channels`), the graph's cycles going to `events` on the graph's thread; waits until it
    /// runs or failed to.
    DeviceResult connect(const pw_stream_events &events, void *data, int channels);

    bool targetGone() const { return !node.isEmpty() && targetId == SPA_ID_INVALID; }

    /// The stream's io areas change; the position is the one needed.
    void ioChanged(uint32_t id, void *area, uint32_t size);

    /// From the loop's thread: a stream that fails or is dropped after it ran is lost.
    void streamStateChanged(pw_stream_state state, const char *error);

    void close();
};

/// What the playback and the capture stream share: the connection, the clock model of the
/// stream's frames and the watches of its cycles. A stream derives from it and has process(),
/// which the graph's data thread runs once a cycle; the devices' accessors read it from any
/// thread.
struct StreamState
{
    StreamState(const Clock &programClock, QString deviceName, const char *role)
        : clock(programClock)
        , device(std::move(deviceName))
        , model(QString::fromLatin1(role))
        , stall { role }
        , cycles { role }
    {
        connection.role = role;
    }

    const Clock &clock;
    QString device;
    Connection connection;
    StreamClockModel model;
    std::atomic<bool> running { false };
    StallWatch stall;
    CycleWatch cycles;
    /// The program's frame number of the stream's first frame; the clock model counts from it.
    std::atomic<qint64> firstFrame { 0 };

    /// Connects the opened stream to `stream`'s process(); running once it is.
    template<typename Stream> DeviceResult connectTo(Stream *stream, int channels)
    {
        model.reset();
        stall.begin();
        cycles.begin();
        static const pw_stream_events events = [] {
            pw_stream_events table {};
            table.version = PW_VERSION_STREAM_EVENTS;
            table.state_changed = [](void *p, pw_stream_state, pw_stream_state state,
                                     const char *error) {
                static_cast<Stream *>(p)->connection.streamStateChanged(state, error);
            };
            table.io_changed = [](void *p, uint32_t id, void *area, uint32_t size) {
                static_cast<Stream *>(p)->connection.ioChanged(id, area, size);
            };
            table.process = [](void *p) { static_cast<Stream *>(p)->process(); };
            return table;
        }();
        const DeviceResult connected = connection.connect(events, stream, channels);
        if (!connected.isOk()) {
            stop();
            return connected;
        }
        running = true;
        return DeviceResult::ok();
    }

    void stop()
    {
        connection.close();
        running = false;
    }
};

} // namespace orva::pipewire
