// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"

#include <memory>

namespace orva {

class Clock;

namespace pipewire {
struct PlaybackStream;
struct CaptureStream;
} // namespace pipewire

/// What the backend's playback and capture devices answer alike, written once for both: they
/// hold their `Stream` (its connection to the graph, its clock model, the watches of its cycles)
/// and differ only in how they start it and in the name of their count of discontinuities.
template<typename Device, typename Stream> class PipeWireAudioDevice : public Device
{
public:
    ~PipeWireAudioDevice() override;

    void stop() override;
    bool isRunning() const override;
    std::optional<qint64> frameTimeUs(qint64 frame) const override;
    bool isClockSettled() const override;
    bool isStalled() const override;
    QString description() const override;

protected:
    PipeWireAudioDevice(const Clock &clock, QString device);

    /// The discontinuities of the stream's timing that the graph and the clock model noticed.
    qint64 discontinuities() const;

    std::unique_ptr<Stream> d;
};

extern template class PipeWireAudioDevice<AudioOutput, pipewire::PlaybackStream>;
extern template class PipeWireAudioDevice<AudioInput, pipewire::CaptureStream>;

/// The desktop's PipeWire server, natively through libpipewire: one playback stream that the
/// mixer feeds and one capture stream, each timed from the graph's own report of every cycle (the
/// driver's monotonic time, the delay to the device, what the stream and its converter hold) into
/// a clock model that maps its frames to the program clock. `device` is a node's name as
/// pavucontrol or `pw-cli` show it ("headphones", "alsa_output.pci-0000_00_1f.3.analog-stereo");
/// a source NAME.monitor records what sink NAME plays. Empty for the default. Start and stop come
/// from the UI thread; libpipewire runs its own threads.
class PipeWireAudioOutput final : public PipeWireAudioDevice<AudioOutput, pipewire::PlaybackStream>
{
public:
    PipeWireAudioOutput(const Clock &clock, QString device);

    DeviceResult start(FrameSource &source) override;
    qint64 underflowCount() const override { return discontinuities(); }
};

class PipeWireAudioInput final : public PipeWireAudioDevice<AudioInput, pipewire::CaptureStream>
{
public:
    PipeWireAudioInput(const Clock &clock, QString device);

    bool supportsCaptureFormat() const override { return true; }
    DeviceResult start(CaptureSink &sink) override;
    qint64 overflowCount() const override { return discontinuities(); }
};

/// Whether a PipeWire server answers on this desktop (a core connects within `timeoutMs`):
/// then the sound server is PipeWire, whatever speaks the pulse protocol beside it.
bool pipeWireServerAnswers(int timeoutMs = 1000);

} // namespace orva
