// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioInput.h"
#include "audio/AudioOutput.h"

#include <memory>

namespace orva {

class Clock;

namespace pulse {
struct PlaybackStream;
struct CaptureStream;
} // namespace pulse

/// What the backend's playback and capture devices answer alike, written once for both: they
/// hold their `Stream` (its connection to the server, its clock model, its stall watch) and
/// differ only in how they start it and in the name of their count of discontinuities.
template<typename Device, typename Stream> class PulseAudioDevice : public Device
{
public:
    ~PulseAudioDevice() override;

    void stop() override;
    bool isRunning() const override;
    std::optional<qint64> frameTimeUs(qint64 frame) const override;
    bool isClockSettled() const override;
    bool isStalled() const override;
    QString description() const override;

protected:
    PulseAudioDevice(const Clock &clock, QString device);

    /// The underruns of a playback stream or the overflows of a capture stream that the server
    /// reported, and every other discontinuity of the stream's timing.
    qint64 discontinuities() const;
    /// Connects to the server as `client` and a new stream of `channels` at the program's rate:
    /// `connect` (under the loop's lock) points the stream at its source or sink, sets its
    /// callbacks and connects it, returning libpulse's result. What a failure leaves is stopped.
    template<typename Connect>
    DeviceResult startStream(const char *client, const char *name, int channels, Connect connect);

    std::unique_ptr<Stream> d;
};

extern template class PulseAudioDevice<AudioOutput, pulse::PlaybackStream>;
extern template class PulseAudioDevice<AudioInput, pulse::CaptureStream>;

/// The desktop's sound server (PulseAudio, or PipeWire's pulse server) through libpulse: one
/// playback stream that the mixer feeds and one capture stream, each with a clock model that maps
/// its frames to the program clock. `device` names a sink or source; empty for the default.
/// Start and stop come from the UI thread; libpulse runs its own thread.
class PulseAudioOutput final : public PulseAudioDevice<AudioOutput, pulse::PlaybackStream>
{
public:
    PulseAudioOutput(const Clock &clock, QString device);

    DeviceResult start(FrameSource &source) override;
    qint64 underflowCount() const override { return discontinuities(); }
};

class PulseAudioInput final : public PulseAudioDevice<AudioInput, pulse::CaptureStream>
{
public:
    PulseAudioInput(const Clock &clock, QString device);

    bool supportsCaptureFormat() const override { return true; }
    DeviceResult start(CaptureSink &sink) override;
    qint64 overflowCount() const override { return discontinuities(); }
};

} // namespace orva
