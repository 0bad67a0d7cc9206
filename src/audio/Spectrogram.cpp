// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Spectrogram.h"

#include "support/Verify.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <numbers>

namespace orva {

namespace {

// FFTW's planner is not thread-safe; only fftwf_execute is.
QMutex s_plannerLock;

/// One FFTW plan with its own buffers, destroyed under the planner's lock.
class Transform
{
public:
    // Input holds `size` reals; a real-to-complex transform yields only bins 0 to size / 2, hence
    // size / 2 + 1 complex outputs. FFTW_ESTIMATE builds the plan by heuristics, without trial
    // runs on the buffers.
    explicit Transform(int size)
        : m_input(fftwf_alloc_real(size_t(size)))
        , m_output(fftwf_alloc_complex(size_t(size / 2 + 1)))
    {
        QMutexLocker locker(&s_plannerLock);
        m_plan = fftwf_plan_dft_r2c_1d(size, m_input, m_output, FFTW_ESTIMATE);
    }
    ~Transform()
    {
        QMutexLocker locker(&s_plannerLock);
        fftwf_destroy_plan(m_plan);
        fftwf_free(m_input);
        fftwf_free(m_output);
    }
    // Copies are deleted: two copies would destroy the same plan and free the same buffers twice.
    Transform(const Transform &) = delete;
    Transform &operator=(const Transform &) = delete;

    float *input() { return m_input; }
    const fftwf_complex *output() const { return m_output; }
    void run() { fftwf_execute(m_plan); }

private:
    float *m_input = nullptr;
    fftwf_complex *m_output = nullptr;
    fftwf_plan m_plan = nullptr;
};

} // namespace

Spectrogram::Spectrogram(int window, int hop)
    : m_window(window)
    , m_hop(hop)
{
    // A power of two has one bit set, so window & (window - 1) is zero: 1024 & 1023 is 0, but 1000
    // & 999 is not. A window outside the range falls back to 1024 below.
    ORVA_VERIFY(window >= 16 && window <= 65536 && (window & (window - 1)) == 0)
    {
        m_window = 1024;
    }
    ORVA_VERIFY(hop >= 1)
    {
        m_hop = 220;
    }
}

SpectrogramFrames Spectrogram::compute(std::span<const qint16> samples, int sampleRate) const
{
    SpectrogramFrames frames;
    frames.binCount = m_window / 2 + 1;
    frames.hop = m_hop;
    frames.hzPerBin = double(sampleRate) / m_window;
    const qint64 n = qint64(samples.size());
    // Only whole windows count: 44100 samples with window 1024 and hop 220 give (44100 - 1024) /
    // 220 + 1 = 196 frames, the last starting at sample 42900.
    frames.frameCount = n < m_window ? 0 : (n - m_window) / m_hop + 1;
    if (frames.frameCount == 0)
        return frames;
    frames.levels.resize(size_t(frames.frameCount * frames.binCount));

    std::vector<float> hann(static_cast<size_t>(m_window));
    for (int i = 0; i < m_window; ++i)
        hann[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / m_window));
    // A full-scale sine at a bin's centre: amplitude 1 times the window's sum (window / 2), halved
    // between the positive and negative frequency.
    const double fullScale = m_window / 4.0;
    // Powers are clamped to this (1e-12 for -120 dB) before the log, so a silent bin shows
    // kFloorDb instead of minus infinity.
    const double floorPower = std::pow(10.0, kFloorDb / 10.0);
    // One plan and one pair of buffers serve every frame; only planning and destruction take the
    // lock.
    Transform transform(m_window);
    for (qint64 f = 0; f < frames.frameCount; ++f) {
        const qint16 *frame = samples.data() + f * m_hop;
        for (int i = 0; i < m_window; ++i)
            transform.input()[i] = hann[size_t(i)] * float(frame[i]) / 32768.0f;
        transform.run();
        float *out = frames.levels.data() + f * frames.binCount;
        for (int b = 0; b < frames.binCount; ++b) {
            const double re = transform.output()[b][0] / fullScale;
            const double im = transform.output()[b][1] / fullScale;
            out[b] = float(10 * std::log10(std::max(re * re + im * im, floorPower)));
        }
    }
    return frames;
}

} // namespace orva
