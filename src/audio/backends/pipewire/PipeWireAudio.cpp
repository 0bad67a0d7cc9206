// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/backends/pipewire/PipeWireAudio.h"

#include "audio/StreamClockModel.h"
#include "audio/backends/pipewire/PipeWireConnection.h"

#include <algorithm>
#include <type_traits>

namespace orva {

namespace pipewire {

struct PlaybackStream : StreamState
{
    PlaybackStream(const Clock &programClock, QString deviceName)
        : StreamState(programClock, std::move(deviceName), "playback")
    { }

    FrameSource *source = nullptr;
    /// Frames handed to the stream since it started; the clock model counts from its first.
    qint64 written = 0;
    qint64 requested = kBufferFrames;

    // The graph's real-time thread, once a cycle.
    void process()
    {
        pw_stream *stream = connection.stream;
        // After a stall the old line no longer holds: the model starts afresh and is unsettled
        // until it has seen the stream run again.
        if (stall.served(clock.nowUs()))
            model.reset();
        pw_time time {};
        const bool timed = pw_stream_get_time_n(stream, &time, sizeof time) == 0 && time.now > 0
            && time.rate.denom > 0;
        if (timed)
            cycles.cycle(time);
        pw_buffer *buffer = pw_stream_dequeue_buffer(stream);
        if (!buffer)
            return; // the graph holds every buffer: it takes one before it asks again
        spa_data &data = buffer->buffer->datas[0];
        // The converter asks for what the next cycle needs.
        if (buffer->requested)
            requested = qint64(buffer->requested);
        const qint64 frames = std::min<qint64>(qint64(data.maxsize) / 4, requested);
        if (!data.data || frames <= 0) {
            pw_stream_queue_buffer(stream, buffer);
            return;
        }
        source->render(static_cast<qint16 *>(data.data), frames);
        data.chunk->offset = 0;
        data.chunk->stride = 4;
        data.chunk->size = uint32_t(frames * 4);
        buffer->size = uint64_t(frames);
        // The graph asks in the cycle of the report and plays the buffer from the report on: its
        // first frame follows what the stream and its converter still hold, and then travels
        // the graph's delay to the device.
        if (timed)
            model.observe(
                written,
                stampUs(clock, time)
                    + qint64(delayUs(time) + double(time.queued + time.buffered) * 1e6 / kRate));
        written += frames;
        pw_stream_queue_buffer(stream, buffer);
    }
};

struct CaptureStream : StreamState
{
    CaptureStream(const Clock &programClock, QString deviceName)
        : StreamState(programClock, std::move(deviceName), "capture")
    { }

    CaptureSink *sink = nullptr;
    // Frames go on counting when the stream is opened anew; the clock model counts from the
    // stream's first frame.
    qint64 nextFrame = 0;

    // The graph's data thread, once a cycle.
    void process()
    {
        pw_stream *stream = connection.stream;
        if (stall.served(clock.nowUs())) // see the playback's process
            model.reset();
        pw_time time {};
        const bool timed = pw_stream_get_time_n(stream, &time, sizeof time) == 0 && time.now > 0
            && time.rate.denom > 0;
        if (timed)
            cycles.cycle(time);
        while (pw_buffer *buffer = pw_stream_dequeue_buffer(stream)) {
            const spa_data &data = buffer->buffer->datas[0];
            const uint32_t offset = std::min(data.chunk->offset, data.maxsize);
            const uint32_t bytes = std::min(data.chunk->size, data.maxsize - offset);
            const qint64 frames = qint64(bytes) / 2;
            if (data.data && frames > 0) {
                sink->samplesCaptured(
                    nextFrame,
                    reinterpret_cast<const qint16 *>(static_cast<const char *>(data.data) + offset),
                    frames);
                nextFrame += frames;
            }
            pw_stream_queue_buffer(stream, buffer);
        }
        // The cycle of the report brought the quantum a device captured before it, less the
        // graph's delay from the device; the converter holds some of it back. A sink's monitor
        // instead brings what the sink plays from the report on: its newest frame leaves the
        // sink a quantum and the sink's delay after the report.
        if (timed) {
            const double endUs = connection.monitor ? quantumUs(connection.position) + delayUs(time)
                                                    : -delayUs(time);
            model.observe(nextFrame - firstFrame,
                          stampUs(clock, time)
                              + qint64(endUs - double(time.buffered) * 1e6 / kRate));
        }
    }
};

} // namespace pipewire

using namespace pipewire;

template<typename Device, typename Stream>
PipeWireAudioDevice<Device, Stream>::PipeWireAudioDevice(const Clock &clock, QString device)
    : d(std::make_unique<Stream>(clock, std::move(device)))
{ }

template<typename Device, typename Stream>
PipeWireAudioDevice<Device, Stream>::~PipeWireAudioDevice()
{
    stop();
}

template<typename Device, typename Stream> void PipeWireAudioDevice<Device, Stream>::stop()
{
    d->stop();
}

template<typename Device, typename Stream>
bool PipeWireAudioDevice<Device, Stream>::isRunning() const
{
    return d->running && !d->connection.lost;
}

template<typename Device, typename Stream>
std::optional<qint64> PipeWireAudioDevice<Device, Stream>::frameTimeUs(qint64 frame) const
{
    if (!isRunning())
        return std::nullopt;
    return d->model.frameTimeUs(frame - d->firstFrame);
}

template<typename Device, typename Stream>
bool PipeWireAudioDevice<Device, Stream>::isClockSettled() const
{
    return isRunning() && d->model.isSettled();
}

template<typename Device, typename Stream>
bool PipeWireAudioDevice<Device, Stream>::isStalled() const
{
    return d->stall.isStalled(d->clock.nowUs());
}

template<typename Device, typename Stream>
qint64 PipeWireAudioDevice<Device, Stream>::discontinuities() const
{
    // A re-anchored clock is one the cycles may not have shown; so are a stall and a lost stream.
    return d->cycles.discontinuities + d->model.reanchorCount() + d->stall.stalls()
        + d->connection.losses;
}

template<typename Device, typename Stream>
QString PipeWireAudioDevice<Device, Stream>::description() const
{
    const QString name = d->device.isEmpty() ? QStringLiteral("(default)") : d->device;
    if constexpr (std::is_same_v<Device, AudioOutput>)
        return QStringLiteral("PipeWire sink %1").arg(name);
    else
        return QStringLiteral("PipeWire source %1").arg(name);
}

template class PipeWireAudioDevice<AudioOutput, PlaybackStream>;
template class PipeWireAudioDevice<AudioInput, CaptureStream>;

PipeWireAudioOutput::PipeWireAudioOutput(const Clock &clock, QString device)
    : PipeWireAudioDevice(clock, std::move(device))
{ }

DeviceResult PipeWireAudioOutput::start(FrameSource &source)
{
    if (isRunning())
        return DeviceResult::ok();
    stop(); // what is left of a connection that was lost
    Connection &connection = d->connection;
    connection.playback = true;
    connection.node = d->device.toUtf8();
    connection.monitor = false;
    const DeviceResult opened = connection.open("orva-playback");
    if (!opened.isOk()) {
        connection.close();
        return opened;
    }
    d->source = &source;
    d->firstFrame = source.nextFrame();
    d->written = 0;
    return d->connectTo(d.get(), 2);
}

PipeWireAudioInput::PipeWireAudioInput(const Clock &clock, QString device)
    : PipeWireAudioDevice(clock, std::move(device))
{ }

DeviceResult PipeWireAudioInput::start(CaptureSink &sink)
{
    if (isRunning())
        return DeviceResult::ok();
    stop(); // what is left of a connection that was lost
    Connection &connection = d->connection;
    connection.playback = false;
    QByteArray node = d->device.toUtf8();
    // pavucontrol shows a sink's monitor as a source NAME.monitor; in the graph it is the sink.
    connection.monitor = node.endsWith(".monitor");
    if (connection.monitor)
        node.chop(8);
    connection.node = node;
    DeviceResult opened = connection.open("orva-capture");
    if (!opened.isOk() && connection.monitor) {
        // A source whose own name ends in .monitor.
        connection.close();
        connection.monitor = false;
        connection.node = d->device.toUtf8();
        opened = connection.open("orva-capture");
    }
    if (!opened.isOk()) {
        connection.close();
        return opened;
    }
    d->sink = &sink;
    d->firstFrame = d->nextFrame;
    return d->connectTo(d.get(), 1);
}

bool pipeWireServerAnswers(int timeoutMs)
{
    initPipeWire();
    pw_loop *loop = pw_loop_new(nullptr);
    if (!loop)
        return false;
    bool answered = false;
    pw_context *context = pw_context_new(loop, nullptr, 0);
    if (context) {
        if (pw_core *core = pw_context_connect(context, nullptr, 0)) {
            struct Wait
            {
                int seq = -1;
                bool done = false;
                bool failed = false;
            } wait;
            spa_hook listener {};
            static const pw_core_events events = [] {
                pw_core_events table {};
                table.version = PW_VERSION_CORE_EVENTS;
                table.done = [](void *p, uint32_t id, int seq) {
                    auto *waiting = static_cast<Wait *>(p);
                    if (id == PW_ID_CORE && seq == waiting->seq)
                        waiting->done = true;
                };
                table.error = [](void *p, uint32_t id, int, int, const char *) {
                    if (id == PW_ID_CORE)
                        static_cast<Wait *>(p)->failed = true;
                };
                return table;
            }();
            pw_core_add_listener(core, &listener, &events, &wait);
            wait.seq = pw_core_sync(core, PW_ID_CORE, 0);
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            pw_loop_enter(loop);
            while (!wait.done && !wait.failed && std::chrono::steady_clock::now() < deadline)
                pw_loop_iterate(loop, 10);
            pw_loop_leave(loop);
            answered = wait.done;
            spa_hook_remove(&listener);
            pw_core_disconnect(core);
        }
        pw_context_destroy(context);
    }
    pw_loop_destroy(loop);
    return answered;
}

} // namespace orva
