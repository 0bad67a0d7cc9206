// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers whose acoustic onset is known by construction, for the onset finder's benchmark and its
// tests. A clean syllable (a noise-free render at full level) gives the truth: its first sample
// at or above kTruthDb below its own peak. That sample is placed at an exact input frame, then the
// syllable is scaled to a voice level, room noise is added at a signal-to-noise ratio and, in some
// answers, a breath or a click before the voice. Nothing here uses the code under test.

#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <sndfile.h>
#include <vector>

namespace orva::test {

/// The truth's level below the clean syllable's peak.
constexpr double kTruthDb = -50;
constexpr int kCorpusRate = 44100;

struct CleanSyllable
{
    QString name; ///< language, voice and syllable, for the table
    QString syllable; ///< "ta", "ba", …
    std::vector<float> samples; ///< 44,100 Hz mono, as rendered
};

/// Reads a clean render (any format libsndfile reads, the first channel); nothing when it cannot
/// or when it is not 44,100 Hz.
inline std::optional<CleanSyllable>
readCleanSyllable(const QString &path, const QString &name, const QString &syllable)
{
    SF_INFO info = {};
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    std::vector<float> frames(size_t(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if (info.samplerate != kCorpusRate || read != info.frames || read == 0)
        return std::nullopt;
    CleanSyllable clean { name, syllable, {} };
    for (sf_count_t i = 0; i < read; ++i)
        clean.samples.push_back(frames[size_t(i * info.channels)]);
    return clean;
}

/// The truth: the first sample of the clean syllable at kTruthDb below its peak; -1 for silence.
inline qint64 truthIndex(const std::vector<float> &clean)
{
    float peak = 0;
    for (float x : clean)
        peak = std::max(peak, std::abs(x));
    const float level = peak * float(std::pow(10.0, kTruthDb / 20));
    for (size_t i = 0; i < clean.size(); ++i)
        if (peak > 0 && std::abs(clean[i]) >= level)
            return qint64(i);
    return -1;
}

enum class Extra { None, Breath, Click };

inline const char *extraName(Extra extra)
{
    switch (extra) {
    case Extra::Breath:
        return "breath";
    case Extra::Click:
        return "click";
    case Extra::None:
        break;
    }
    return "-";
}

struct TrialSetup
{
    double levelDb = -6; ///< the syllable's peak, dBFS
    double snrDb = 30; ///< the syllable's RMS (over its sound) over the room noise's RMS
    Extra extra = Extra::None;
    qint64 delayFrames = kCorpusRate / 2; ///< from the syllable start to the true onset
    unsigned seed = 1;
};

/// One answer in the input's frames: the program's syllable starts at frame syllableStartFrame,
/// the answer's sound truly at truthFrame; `samples` hold frames firstFrame ….
struct Trial
{
    qint64 firstFrame = 0;
    qint64 syllableStartFrame = 0;
    qint64 truthFrame = 0;
    std::vector<qint16> samples;
};

/// Builds one answer of `clean` as `setup` says; its first frame is `firstFrame`, the syllable
/// starts 300 ms later.
inline Trial makeTrial(const CleanSyllable &clean, const TrialSetup &setup, qint64 firstFrame)
{
    const qint64 ms = kCorpusRate / 1000;
    Trial trial;
    trial.firstFrame = firstFrame;
    trial.syllableStartFrame = firstFrame + 300 * ms;
    trial.truthFrame = trial.syllableStartFrame + setup.delayFrames;
    const qint64 truth = truthIndex(clean.samples);
    const qint64 length = 300 * ms + setup.delayFrames + 1200 * ms;
    std::vector<double> x(size_t(length), 0.0);

    float peak = 0;
    qint64 last = truth;
    const float level = float(std::pow(10.0, kTruthDb / 20));
    for (float s : clean.samples)
        peak = std::max(peak, std::abs(s));
    for (qint64 i = truth; i < qint64(clean.samples.size()); ++i)
        if (std::abs(clean.samples[size_t(i)]) >= level * peak)
            last = i;
    const double gain = 32767 * std::pow(10.0, setup.levelDb / 20) / peak;
    double power = 0;
    const qint64 at = trial.truthFrame - firstFrame - truth; // where the clean sample 0 goes
    for (qint64 i = 0; i < qint64(clean.samples.size()) && at + i < length; ++i) {
        if (at + i < 0)
            continue;
        const double value = gain * clean.samples[size_t(i)];
        x[size_t(at + i)] += value;
        if (i >= truth && i <= last)
            power += value * value;
    }
    const double speechRms = std::sqrt(power / double(std::max<qint64>(1, last - truth + 1)));

    // Room noise: mostly low (a one-pole low pass at about 300 Hz) with some hiss.
    std::mt19937 random(setup.seed);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> noise(static_cast<size_t>(length));
    double low = 0, noisePower = 0;
    const double pole = std::exp(-2 * std::numbers::pi * 300 / kCorpusRate);
    for (double &n : noise) {
        const double white = gauss(random);
        low = pole * low + (1 - pole) * white;
        n = 6 * low + 0.3 * white;
        noisePower += n * n;
    }
    const double noiseGain =
        speechRms * std::pow(10.0, -setup.snrDb / 20) / std::sqrt(noisePower / double(length));
    for (qint64 i = 0; i < length; ++i)
        x[size_t(i)] += noiseGain * noise[size_t(i)];

    const qint64 truthAt = trial.truthFrame - firstFrame;
    if (setup.extra == Extra::Breath) {
        // An in-breath of 250 ms, about 33 dB (RMS) below the voice's peak, that ends 100 ms before
        // it.
        const qint64 from = truthAt - 350 * ms;
        double breathLow = 0;
        const double breathPole = std::exp(-2 * std::numbers::pi * 2000 / kCorpusRate);
        for (qint64 i = 0; i < 250 * ms; ++i) {
            breathLow = breathPole * breathLow + (1 - breathPole) * gauss(random);
            const double envelope = std::sin(std::numbers::pi * double(i) / double(250 * ms));
            x[size_t(from + i)] += gain * peak * 0.0316 * 2 * envelope * breathLow;
        }
    } else if (setup.extra == Extra::Click) {
        // A click of the microphone cable 60 ms before the voice: three samples at -10 dBFS.
        const qint64 click = truthAt - 60 * ms;
        x[size_t(click)] += 10362;
        x[size_t(click + 1)] -= 6000;
        x[size_t(click + 2)] += 2000;
    }

    trial.samples.reserve(size_t(length));
    for (double value : x)
        trial.samples.push_back(qint16(std::clamp(std::lround(value), -32768L, 32767L)));
    return trial;
}

} // namespace orva::test
