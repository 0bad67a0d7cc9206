// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace orva {

/// Magnitude frames of a recording in dB relative to full scale: frame f, bin b is the level
/// near b × hzPerBin Hz over the window that starts at sample f × hop.
struct SpectrogramFrames
{
    int binCount = 0; ///< window / 2 + 1, from 0 Hz to half the sampling rate
    qint64 frameCount = 0;
    qint64 hop = 0; ///< samples from one frame to the next
    double hzPerBin = 0;
    std::vector<float> levels; ///< frame after frame, binCount each, dBFS

    float level(qint64 frame, int bin) const { return levels[size_t(frame * binCount + bin)]; }
};

/// Turns a recording into magnitude frames with FFTW: Hann windows, scaled so that a full-scale
/// sine at the centre of a bin shows 0 dB there; silence shows kFloorDb. For the review of
/// recorded answers. Holds no state; any thread.
class Spectrogram
{
public:
    static constexpr float kFloorDb = -120;

    /// `window` samples per frame (a power of two up to 65536), a frame every `hop` samples.
    Spectrogram(int window = 1024, int hop = 220);

    int window() const { return m_window; }
    int hop() const { return m_hop; }

    /// The frames of `samples` (16-bit mono at `sampleRate`); none when the recording is shorter
    /// than one window.
    SpectrogramFrames compute(std::span<const qint16> samples, int sampleRate) const;

private:
    int m_window = 1024;
    int m_hop = 220;
};

} // namespace orva
