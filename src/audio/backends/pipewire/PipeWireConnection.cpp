// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/backends/pipewire/PipeWireConnection.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace orva::pipewire {

void initPipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds on CLOCK_MONOTONIC, the clock of pw_time.now, so stampUs can subtract the two.
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The first report only sets the baseline. Later ones compare their tick step with the last: ticks
// 0, 1024, 2048 run smoothly, while a next 3584 (step 1536) is a break, counted once because 1536
// becomes the baseline.
bool CycleWatch::cycle(const pw_time &time)
{
    if (!started) {
        started = true;
        lastTicks = time.ticks;
        lastRate = time.rate;
        lastStep = 0;
        return false;
    }
    const int64_t step = int64_t(time.ticks - lastTicks);
    bool broken = false;
    if (time.rate.num != lastRate.num || time.rate.denom != lastRate.denom) {
        logMessage(1, "   audio: %s: the graph's rate changed from %u/%u to %u/%u\n", role,
                   lastRate.num, lastRate.denom, time.rate.num, time.rate.denom);
        broken = true;
    } else if (step <= 0 || (lastStep > 0 && step != lastStep)) {
        logMessage(1,
                   "   audio: %s: the graph's cycle went from %lld to %lld frames (a changed "
                   "quantum, a missed cycle or another driver)\n",
                   role, static_cast<long long>(lastStep), static_cast<long long>(step));
        broken = true;
    }
    lastTicks = time.ticks;
    lastRate = time.rate;
    lastStep = step;
    if (broken)
        discontinuities.fetch_add(1);
    return broken;
}

qint64 stampUs(const Clock &clock, const pw_time &time)
{
    const qint64 nowUs = clock.nowUs();
    // The report's age on the monotonic clock, rounded to µs, is taken back from the program
    // clock's now: a report 1,234,600 ns old, read at 5,000,000 µs, is stamped 4,998,765 µs.
    return nowUs - (monotonicNs() - time.now + 500) / 1000;
}

double delayUs(const pw_time &time)
{
    // delay is in graph ticks, each rate.num / rate.denom seconds: 1024 ticks at 1/48000 give
    // about 21,333 µs; 0 when the rate is unknown.
    return time.rate.denom ? double(time.delay) * 1e6 * time.rate.num / time.rate.denom : 0.0;
}

double quantumUs(const std::atomic<spa_io_position *> &position)
{
    // Loaded once so that the check and the read see the same area while ioChanged or close may
    // replace it; the quantum is clock.duration ticks at the clock's rate.
    const spa_io_position *current = position.load();
    if (current && current->clock.rate.denom)
        return double(current->clock.duration) * 1e6 * current->clock.rate.num
            / current->clock.rate.denom;
    return 0;
}

Connection::~Connection()
{
    close();
}

void Connection::onCoreDone(void *self, uint32_t id, int seq)
{
    auto *connection = static_cast<Connection *>(self);
    // A done for another sync is ignored; the signal wakes any thread waiting on the loop either
    // way.
    if (id == PW_ID_CORE && seq == connection->syncSeq)
        connection->synced = true;
    pw_thread_loop_signal(connection->loop, false);
}

void Connection::onCoreError(void *self, uint32_t id, int, int res, const char *message)
{
    auto *connection = static_cast<Connection *>(self);
    // Only a broken pipe on the core, meaning the server connection is gone, marks the stream
    // lost; other errors only signal.
    if (id == PW_ID_CORE && res == -EPIPE)
        connection->markLost(message ? message : "the server went away");
    pw_thread_loop_signal(connection->loop, false);
}

void Connection::onGlobal(
    void *self, uint32_t id, uint32_t, const char *type, uint32_t, const spa_dict *props)
{
    auto *connection = static_cast<Connection *>(self);
    // With no node named, the default device is used and no target is looked for; only node
    // globals that carry properties are considered.
    if (connection->node.isEmpty() || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props)
        return;
    const char *name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    const char *mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    if (!name || !mediaClass || connection->node != name)
        return;
    // Prefix matches: any class that starts with Audio/Sink or Audio/Source counts, and
    // Audio/Duplex counts as both.
    const bool sink = std::strncmp(mediaClass, "Audio/Sink", 10) == 0
        || std::strcmp(mediaClass, "Audio/Duplex") == 0;
    const bool source = std::strncmp(mediaClass, "Audio/Source", 12) == 0
        || std::strcmp(mediaClass, "Audio/Duplex") == 0;
    // Read as (playback || monitor) ? sink : source: playback and a sink's monitor need a sink,
    // plain capture a source; if several match, the last announced wins.
    if (connection->playback || connection->monitor ? sink : source)
        connection->targetId = id;
}

void Connection::onGlobalRemove(void *self, uint32_t id)
{
    auto *connection = static_cast<Connection *>(self);
    if (id != connection->targetId)
        return;
    // The sound would go elsewhere, or nowhere: the client's headphones hear nothing, and the
    // stream counts as lost until it is opened on its device again.
    connection->targetId = SPA_ID_INVALID;
    connection->markLost("its device went away");
}

void Connection::markLost(const char *why)
{
    // Until connect succeeds (up false) nothing is marked; afterwards the exchange lets only the
    // first loss of an open count and log, whichever thread reports it.
    if (!up || lost.exchange(true))
        return;
    losses.fetch_add(1);
    logMessage(1, "   audio: %s: the PipeWire stream was lost (%s)\n", role, why);
}

// Polls every ms under the loop's lock, since the loop thread's callbacks set what progress reads;
// the deadline is checked after the poll, so a state ready at the deadline still succeeds.
template<typename Poll>
DeviceResult Connection::await(Poll progress, DeviceResult::ServerFault failure)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    for (;;) {
        pw_thread_loop_lock(loop);
        const Progress state = progress();
        pw_thread_loop_unlock(loop);
        if (state == Progress::Ready)
            return DeviceResult::ok();
        if (state == Progress::Failed)
            return DeviceResult::of(failure);
        if (std::chrono::steady_clock::now() > deadline)
            return DeviceResult::of(DeviceResult::ServerFault::TimedOut);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

DeviceResult Connection::open(const char *name)
{
    initPipeWire();
    lost = false;
    up = false;
    synced = false;
    targetId = SPA_ID_INVALID;
    loop = pw_thread_loop_new(name, nullptr);
    // An early return leaves what was built so far in place; the caller closes the connection on
    // any failure.
    if (!loop)
        return DeviceResult(DeviceResult::kOutOfMemory);
    // The client's real-time configuration: the graph's cycles of this program run on a
    // thread of real-time priority (granted by RealtimeKit on a desktop), not held up for
    // tens of milliseconds by a busy machine.
    context = pw_context_new(pw_thread_loop_get_loop(loop),
                             pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (!context)
        return DeviceResult(DeviceResult::kOutOfMemory);
    if (pw_thread_loop_start(loop) < 0)
        return DeviceResult(DeviceResult::kGeneric);
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, nullptr, 0);
    if (!core) {
        pw_thread_loop_unlock(loop);
        return DeviceResult::of(DeviceResult::ServerFault::Refused);
    }
    static const pw_core_events coreEvents = [] {
        pw_core_events events {};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = onCoreDone;
        events.error = onCoreError;
        return events;
    }();
    pw_core_add_listener(core, &coreListener, &coreEvents, this);
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events {};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global = onGlobal;
        events.global_remove = onGlobalRemove;
        return events;
    }();
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
    // Every node there is has been announced when the server answers this.
    syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    pw_thread_loop_unlock(loop);
    const DeviceResult answered =
        await([this] { return synced ? Progress::Ready : Progress::Pending; },
              DeviceResult::ServerFault::TimedOut);
    if (!answered.isOk())
        return answered;
    // A named node that the registry did not announce with the needed class is no device; an empty
    // name needs none.
    if (!node.isEmpty() && targetId == SPA_ID_INVALID)
        return DeviceResult::of(DeviceResult::ServerFault::NoSuchDevice);
    return DeviceResult::ok();
}

DeviceResult Connection::connect(const pw_stream_events &events, void *data, int channels)
{
    pw_thread_loop_lock(loop);
    pw_properties *props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                             playback ? "Playback" : "Capture", PW_KEY_MEDIA_ROLE,
                                             "Production", PW_KEY_APP_NAME, "ORVA", nullptr);
    if (!node.isEmpty()) {
        // The server routes the stream to this node by name, so pw_stream_connect below is given
        // PW_ID_ANY.
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, node.constData());
        // A named device that goes away is lost, not replaced by another one.
        pw_properties_set(props, PW_KEY_NODE_DONT_RECONNECT, "true");
    }
    if (monitor)
        pw_properties_set(props, PW_KEY_STREAM_CAPTURE_SINK, "true");
    stream = pw_stream_new(core, playback ? "ORVA playback" : "ORVA capture", props); // owns props
    if (!stream) {
        pw_thread_loop_unlock(loop);
        return DeviceResult(DeviceResult::kOutOfMemory);
    }
    pw_stream_add_listener(stream, &streamListener, &events, data);
    uint8_t buffer[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_audio_info_raw info {};
    // The one offered format is signed 16-bit little-endian at kRate; one channel is mono, and any
    // other count gets front left and right.
    info.format = SPA_AUDIO_FORMAT_S16_LE;
    info.rate = kRate;
    info.channels = uint32_t(channels);
    if (channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    const spa_pod *params[1] = { spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat,
                                                            &info) };
    // AUTOCONNECT lets the session manager link the stream, MAP_BUFFERS maps buffer memory so
    // process reads data.data directly, and RT_PROCESS runs process on the real-time data thread.
    const int flags =
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS;
    const int result =
        pw_stream_connect(stream, playback ? PW_DIRECTION_OUTPUT : PW_DIRECTION_INPUT, PW_ID_ANY,
                          pw_stream_flags(flags), params, 1);
    pw_thread_loop_unlock(loop);
    if (result < 0)
        return DeviceResult(DeviceResult::kGeneric);
    // Ready once the stream streams; failed if the target went away or the stream reached an error
    // meanwhile.
    const DeviceResult connected = await(
        [this] {
            if (lost || targetGone())
                return Progress::Failed;
            const pw_stream_state state = pw_stream_get_state(stream, nullptr);
            return state == PW_STREAM_STATE_STREAMING ? Progress::Ready
                : state == PW_STREAM_STATE_ERROR      ? Progress::Failed
                                                      : Progress::Pending;
        },
        DeviceResult::ServerFault::Refused);
    // up is set only now, so markLost counts only losses of a stream that was running.
    up = connected.isOk();
    return connected;
}

void Connection::ioChanged(uint32_t id, void *area, uint32_t size)
{
    // A position area too small for spa_io_position, or a removed one, leaves no pointer, and
    // quantumUs then gives 0.
    if (id == SPA_IO_Position)
        position = size >= sizeof(spa_io_position) ? static_cast<spa_io_position *>(area) : nullptr;
}

void Connection::streamStateChanged(pw_stream_state state, const char *error)
{
    if (state == PW_STREAM_STATE_ERROR)
        markLost(error ? error : "stream error");
    else if (state == PW_STREAM_STATE_UNCONNECTED)
        markLost("the stream was disconnected");
    pw_thread_loop_signal(loop, false);
}

void Connection::close()
{
    // up is cleared first so state changes during teardown are not counted as losses, and position
    // so quantumUs reads no area of a destroyed stream.
    up = false;
    position = nullptr;
    if (loop)
        pw_thread_loop_lock(loop);
    // Each listener is removed before its object is destroyed, under the loop's lock, so no
    // callback reaches this connection afterwards.
    if (stream) {
        spa_hook_remove(&streamListener);
        pw_stream_destroy(stream);
        stream = nullptr;
    }
    if (registry) {
        spa_hook_remove(&registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
        registry = nullptr;
    }
    if (core) {
        spa_hook_remove(&coreListener);
        pw_core_disconnect(core);
        core = nullptr;
    }
    if (loop) {
        // The lock is released before the loop thread is stopped and joined; the context goes
        // after the thread, and the loop last, since the context runs on it.
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
    }
    if (context) {
        pw_context_destroy(context);
        context = nullptr;
    }
    if (loop) {
        pw_thread_loop_destroy(loop);
        loop = nullptr;
    }
}

} // namespace orva::pipewire
