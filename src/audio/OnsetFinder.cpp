// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/OnsetFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace orva {

namespace {

/// A second-order section (RBJ cookbook), run forward once.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad highPass(double hz, int rate) { return make(hz, rate, true); }
    static Biquad lowPass(double hz, int rate) { return make(hz, rate, false); }

    std::vector<float> apply(const std::vector<float> &in) const
    {
        std::vector<float> out(in.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = in[i];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            out[i] = float(y);
        }
        return out;
    }

private:
    static Biquad make(double hz, int rate, bool high)
    {
        const double w = 2 * std::numbers::pi * hz / rate;
        const double alpha = std::sin(w) / std::numbers::sqrt2; // sin(w) / 2Q with Q = 1/sqrt(2)
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        Biquad f;
        if (high) {
            f.b0 = (1 + c) / 2 / a0;
            f.b1 = -(1 + c) / a0;
        } else {
            f.b0 = (1 - c) / 2 / a0;
            f.b1 = (1 - c) / a0;
        }
        f.b2 = f.b0;
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
};

enum Band { Broad, Low, High, BandCount };

/// The answer in its bands, with mean-square energies of 2 ms frames every 1 ms.
struct Analysis
{
    std::array<std::vector<float>, BandCount> band;
    // Where a release and aspiration stand furthest above the noise of most rooms (its rumble
    // below, the hiss of the line above): for the change detector only.
    std::vector<float> releaseBand;
    std::array<std::vector<double>, BandCount> energy;
    // Over the five frames around each frame (6 ms): weak noise-like sound (aspiration) that
    // flickers about the noise in single frames stays above it here.
    std::array<std::vector<double>, BandCount> smooth;
    qint64 hop = 44;
    qint64 window = 88;

    qint64 frames() const { return qint64(energy[Broad].size()); }
    qint64 frameAt(qint64 sample) const
    {
        return std::clamp<qint64>(sample / hop, 0, frames() - 1);
    }
};

Analysis analyse(std::span<const qint16> samples, int rate)
{
    Analysis a;
    a.hop = std::max(1, rate / 1000);
    a.window = 2 * a.hop;
    std::vector<float> raw(samples.begin(), samples.end());
    // Broad: above the rumble of a room; voicing: its first formant and fundamental; high: bursts
    // and frication, above the first formant of any vowel.
    a.band[Broad] = Biquad::highPass(150, rate).apply(raw);
    a.band[Low] = Biquad::lowPass(900, rate).apply(a.band[Broad]);
    const Biquad high = Biquad::highPass(2500, rate);
    a.band[High] = high.apply(high.apply(raw));
    const Biquad releaseLow = Biquad::highPass(1000, rate);
    const Biquad releaseHigh = Biquad::lowPass(std::min(8000.0, 0.4 * rate), rate);
    a.releaseBand = releaseHigh.apply(releaseHigh.apply(releaseLow.apply(releaseLow.apply(raw))));
    const qint64 n = qint64(samples.size());
    const qint64 frames = n >= a.window ? (n - a.window) / a.hop + 1 : 0;
    for (int b = 0; b < BandCount; ++b) {
        const std::vector<float> &x = a.band[b];
        a.energy[b].resize(size_t(frames));
        for (qint64 k = 0; k < frames; ++k) {
            double sum = 0;
            for (qint64 i = k * a.hop; i < k * a.hop + a.window; ++i)
                sum += double(x[size_t(i)]) * x[size_t(i)];
            a.energy[b][size_t(k)] = sum / double(a.window);
        }
        a.smooth[b].resize(size_t(frames));
        for (qint64 k = 0; k < frames; ++k) {
            double sum = 0;
            for (qint64 j = std::max<qint64>(0, k - 2); j <= std::min(frames - 1, k + 2); ++j)
                sum += a.energy[b][size_t(j)];
            a.smooth[b][size_t(k)] = sum / 5;
        }
    }
    return a;
}

/// The noise floor of each band, from the frames and samples before the syllable.
struct NoiseFloor
{
    std::array<double, BandCount> frameLimit {}; // mean square a frame of noise stays below
    std::array<double, BandCount> smoothLimit {}; // the same over five frames
    std::array<double, BandCount> sampleLimit {}; // magnitude a sample of noise stays below
    double releaseVariance = 1; // mean square of the release band's noise
};

NoiseFloor measureNoise(const Analysis &a, qint64 from, qint64 to)
{
    NoiseFloor noise;
    for (int b = 0; b < BandCount; ++b) {
        double loudestFrame = 0;
        double loudestSmooth = 0;
        for (qint64 k = from / a.hop + 1; k * a.hop + a.window <= to; ++k)
            loudestFrame = std::max(loudestFrame, a.energy[b][size_t(k)]);
        for (qint64 k = from / a.hop + 3; (k + 2) * a.hop + a.window <= to; ++k)
            loudestSmooth = std::max(loudestSmooth, a.smooth[b][size_t(k)]);
        float loudestSample = 0;
        for (qint64 i = from; i < to; ++i)
            loudestSample = std::max(loudestSample, std::abs(a.band[b][size_t(i)]));
        // A margin over the loudest noise, and a least step above digital silence.
        noise.frameLimit[b] = std::max(2.0 * loudestFrame, 0.5);
        noise.smoothLimit[b] = std::max(1.5 * loudestSmooth, 0.5);
        noise.sampleLimit[b] = std::max(1.25 * double(loudestSample), 1.5);
    }
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(a.releaseBand[size_t(i)]) * a.releaseBand[size_t(i)];
    noise.releaseVariance = std::max(sum / double(std::max<qint64>(1, to - from)), 1.0);
    return noise;
}

/// Whether the voicing band repeats itself over 10 ms from `start` at a fundamental between 80 and
/// 400 Hz (normalised autocorrelation of 0.8 or more), is well above its noise and already sounds
/// in the first half of the 10 ms (a window whose sound is mostly the voicing that begins at its
/// end would repeat itself too).
bool isVoiced(const Analysis &a, qint64 start, int rate, double noiseLimit)
{
    const std::vector<float> &x = a.band[Low];
    // Every fourth sample is enough for a band below 900 Hz.
    const qint64 step = 4;
    const qint64 length = rate / 100;
    const qint64 minLag = rate / 400 / step;
    const qint64 maxLag = rate / 80 / step;
    if (start < 0 || start + length + maxLag * step > qint64(x.size()))
        return false;
    double own = 0;
    double firstHalf = 0;
    for (qint64 i = start; i < start + length; i += step) {
        own += double(x[size_t(i)]) * x[size_t(i)];
        if (i < start + length / 2)
            firstHalf += double(x[size_t(i)]) * x[size_t(i)];
    }
    if (own / double(length / step) < 4 * noiseLimit || firstHalf < 0.25 * (own - firstHalf))
        return false;
    for (qint64 lag = minLag; lag <= maxLag; ++lag) {
        double cross = 0, other = 0;
        for (qint64 i = start; i < start + length; i += step) {
            const double later = x[size_t(i + lag * step)];
            cross += double(x[size_t(i)]) * later;
            other += later * later;
        }
        if (other > 0 && cross / std::sqrt(own * other) >= 0.8)
            return true;
    }
    return false;
}

/// Page's CUSUM of the log-likelihood that a band's samples are its noise 6 dB louder rather than
/// its noise alone (Gaussian, of the variance measured before the syllable). In noise the sum
/// drifts down and stays near zero; from the first sample of a sound on it climbs. Each sample's
/// ratio is bounded, so that a click adds no more than a few ms of sound, and so is the sum, so
/// that it forgets a sound (a breath) after as much silence as parts an answer from an earlier
/// sound.
class ChangeDetector
{
public:
    ChangeDetector(const std::vector<float> &band, double noiseVariance, int rate, int memoryMs)
        : m_band(band)
        , m_inverse(1 / noiseVariance)
        , m_highest(0.5 * (std::log(kLouder) - (1 - 1 / kLouder)) * memoryMs * rate / 1000)
    { }

    /// The highest the sum climbs in [from, to): in noise, how high chance takes it.
    double highest(qint64 from, qint64 to) const
    {
        double sum = 0, top = 0;
        for (qint64 i = from; i < to; ++i) {
            sum = add(sum, i);
            top = std::max(top, sum);
        }
        return top;
    }

    /// The first sample of the sum's last climb from zero before `to`, and the height it reached
    /// at `to`; `from` when it never returned to zero.
    std::pair<qint64, double> lastClimb(qint64 from, qint64 to) const
    {
        double sum = 0;
        qint64 start = from;
        for (qint64 i = from; i < to; ++i) {
            sum = add(sum, i);
            if (sum <= 0)
                start = i + 1;
        }
        return { start, sum };
    }

private:
    static constexpr double kLouder = 4; // the sound's variance over the noise's
    static constexpr double kMaxRatio = 30; // a sample's power over the noise's counts this much

    double add(double sum, qint64 i) const
    {
        const double x = m_band[size_t(i)];
        const double ratio = std::min(x * x * m_inverse, kMaxRatio);
        return std::clamp(sum + 0.5 * (ratio * (1 - 1 / kLouder) - std::log(kLouder)), 0.0,
                          m_highest);
    }

    const std::vector<float> &m_band;
    double m_inverse;
    double m_highest;
};

AcousticOnset undecided(const QString &reason)
{
    AcousticOnset onset;
    onset.reason = reason;
    return onset;
}

} // namespace

QString onsetKindName(OnsetKind kind)
{
    switch (kind) {
    case OnsetKind::Burst:
        return QStringLiteral("burst");
    case OnsetKind::Frication:
        return QStringLiteral("frication");
    case OnsetKind::Voicing:
        return QStringLiteral("voicing");
    case OnsetKind::Undecided:
        break;
    }
    return QStringLiteral("undecided");
}

std::optional<OnsetKind> onsetKindFromName(const QString &name)
{
    for (OnsetKind kind :
         { OnsetKind::Undecided, OnsetKind::Burst, OnsetKind::Frication, OnsetKind::Voicing })
        if (onsetKindName(kind) == name)
            return kind;
    return std::nullopt;
}

AcousticOnset OnsetFinder::find(std::span<const qint16> samples,
                                qint64 syllableStart,
                                qint64 trigger,
                                int sampleRate)
{
    const qint64 n = qint64(samples.size());
    if (sampleRate < 8000 || trigger < 0 || trigger >= n || syllableStart < 0
        || syllableStart > trigger)
        return undecided(QStringLiteral("the marks lie outside the recording"));
    const qint64 ms = sampleRate / 1000;
    // The filters settle during the first 10 ms; the noise floor is measured after them.
    const qint64 noiseFrom = std::min<qint64>(10 * ms, syllableStart / 3);
    if (syllableStart - noiseFrom < kMinNoiseMs * ms)
        return undecided(QStringLiteral("too little noise before the syllable to measure"));

    const Analysis a = analyse(samples, sampleRate);
    if (a.frames() == 0)
        return undecided(QStringLiteral("the recording is too short"));
    const NoiseFloor noise = measureNoise(a, noiseFrom, syllableStart);
    auto active = [&](qint64 k) {
        for (int b = 0; b < BandCount; ++b)
            if (a.energy[b][size_t(k)] > noise.frameLimit[b]
                || a.smooth[b][size_t(k)] > noise.smoothLimit[b])
                return true;
        return false;
    };
    const qint64 first = (syllableStart + a.hop - 1) / a.hop; // the first frame after the start
    auto runStart = [&](qint64 k) {
        while (k - 1 >= first && active(k - 1))
            --k;
        return k;
    };
    auto runEnd = [&](qint64 k) {
        while (k + 1 < a.frames() && active(k + 1))
            ++k;
        return k;
    };
    // A click is loud for a moment: few of its frames come within 10 dB of its loudest.
    auto isClick = [&](qint64 from, qint64 to) {
        double loudest = 0;
        for (qint64 k = from; k <= to; ++k)
            loudest = std::max(loudest, a.energy[Broad][size_t(k)]);
        qint64 loud = 0;
        for (qint64 k = from; k <= to; ++k)
            loud += a.energy[Broad][size_t(k)] >= 0.1 * loudest ? 1 : 0;
        return loud < kMinSoundMs;
    };
    auto voicedWithin = [&](qint64 from, qint64 to) {
        for (qint64 k = from; k <= to; k += 2)
            if (isVoiced(a, k * a.hop, sampleRate, noise.frameLimit[Low])
                && isVoiced(a, (k + 5) * a.hop, sampleRate, noise.frameLimit[Low]))
                return true;
        return false;
    };

    // Room noise now and then rises above its measured floor, but in no band by 6 dB.
    auto isFaint = [&](qint64 from, qint64 to) {
        for (int b = 0; b < BandCount; ++b)
            for (qint64 k = from; k <= to; ++k)
                if (a.energy[b][size_t(k)] >= 4 * noise.frameLimit[b])
                    return false;
        return true;
    };
    auto isSound = [&](qint64 from, qint64 to) { return !isFaint(from, to) && !isClick(from, to); };
    // Whether the sound that ends at frame `end` goes on into voicing with no silence longer than
    // kMaxGapMs (faint noise and clicks count as silence); a breath does not.
    auto goesOnIntoVoicing = [&](qint64 end) {
        for (qint64 k = end + 1; k < a.frames() && k - end <= kMaxGapMs; ++k) {
            if (!active(k))
                continue;
            const qint64 next = runEnd(k);
            if (!isSound(k, next)) {
                k = next;
                continue;
            }
            if (voicedWithin(k, next))
                return true;
            end = next;
            k = next;
        }
        return false;
    };

    // The stretch of sound the voice key fired in. A click there, or a breath (a sound without
    // voicing that a silence parts from what follows), is passed over for the sound after it; so
    // is room noise that reached the threshold before the answer began.
    qint64 anchor = -1;
    for (qint64 k = std::max(first, a.frameAt(trigger) - 1); k < a.frames();) {
        if (!active(k)) {
            ++k;
            continue;
        }
        const qint64 from = runStart(k);
        const qint64 end = runEnd(k);
        if (isSound(from, end) && (voicedWithin(from, end) || goesOnIntoVoicing(end))) {
            anchor = k;
            break;
        }
        k = end + 1;
    }
    // An answer whose voicing the finder does not see (a creaky or very low voice): its first
    // sound long enough to be a syllable.
    for (qint64 k = std::max(first, a.frameAt(trigger) - 1); anchor < 0 && k < a.frames();) {
        const qint64 end = active(k) ? runEnd(k) : k;
        if (active(k) && isSound(k, end) && end - runStart(k) + 1 >= kMinSyllableMs)
            anchor = k;
        k = end + 1;
    }
    if (anchor < 0)
        return undecided(QStringLiteral("no sound 6 dB above the noise from the voice key on"));

    // Back over the sound and over short silences within it (a stop's closure), but not over a
    // longer silence, onto a click, or onto faint noise that is not right before it.
    qint64 start = runStart(anchor);
    for (;;) {
        if (start <= first)
            return undecided(QStringLiteral("the sound reaches back to the syllable start"));
        qint64 k = start - 1;
        while (k >= first && !active(k) && start - k <= kMaxGapMs)
            --k;
        if (k < first || !active(k))
            break;
        const qint64 earlier = runStart(k);
        if (isClick(earlier, k) || (isFaint(earlier, k) && start - k > kMaxFaintGapMs))
            break;
        start = earlier;
    }

    // To the sample: the first sample above the noise of a band that made the first frame sound.
    AcousticOnset onset;
    const qint64 from = std::max(syllableStart, (start - 1) * a.hop);
    // A start found in the smoothed frames may lie up to two frames early.
    const qint64 to = std::min(n, (start + 3) * a.hop + a.window);
    qint64 onsetSample = to;
    for (int b = 0; b < BandCount; ++b) {
        if (a.smooth[b][size_t(start)] <= noise.smoothLimit[b]
            && a.energy[b][size_t(start)] <= noise.frameLimit[b])
            continue;
        for (qint64 i = from; i < to && i < onsetSample; ++i) {
            if (std::abs(a.band[b][size_t(i)]) > noise.sampleLimit[b]) {
                onsetSample = i;
                break;
            }
        }
    }
    if (onsetSample == to) // no single sample stands out: the middle of the first frame
        onsetSample = std::min(to - 1, start * a.hop + a.hop);
    // Back from there to where the sound leaves the noise (a weak release some dB above it, the
    // first ms of a rise, an aspiration within the noise's frames): the start of the change
    // detector's last climb in the release band, when it climbs well above the height the noise
    // before the syllable took it to and began after its first ms.
    const qint64 climbFrom = std::max(syllableStart, onsetSample - kMaxClimbMs * ms);
    const ChangeDetector detector(a.releaseBand, noise.releaseVariance, sampleRate, kMaxGapMs);
    const auto [climbStart, height] =
        detector.lastClimb(climbFrom, std::min(n, onsetSample + 3 * ms));
    if (climbStart > climbFrom + ms && height >= 2 * detector.highest(noiseFrom, syllableStart))
        onsetSample = std::min(onsetSample, climbStart);
    onset.onsetSample = onsetSample;

    // Voicing: the first 10 ms of the voicing band that repeat themselves at a fundamental.
    std::optional<qint64> voicing;
    const qint64 searchEnd = std::min(n, trigger + 300 * ms);
    for (qint64 t = std::max(syllableStart, onsetSample - 3 * ms); t < searchEnd; t += ms / 2) {
        // Noise of a 900 Hz band repeats itself by chance now and then; voicing goes on.
        if (isVoiced(a, t, sampleRate, noise.frameLimit[Low])
            && isVoiced(a, t + 5 * ms, sampleRate, noise.frameLimit[Low])) {
            voicing = std::max(onsetSample, t);
            break;
        }
    }

    if (voicing && *voicing - onsetSample <= 5 * ms) {
        onset.kind = OnsetKind::Voicing;
        return onset;
    }
    // Noise first: a burst is at its loudest within a few ms, frication rises over tens of ms.
    const qint64 noiseEnd = std::min(voicing.value_or(n), onsetSample + 20 * ms);
    double peak = 0;
    for (qint64 i = onsetSample; i + a.window <= noiseEnd; i += a.hop)
        peak = std::max(peak, a.energy[Broad][size_t(a.frameAt(i))]);
    qint64 rise = onsetSample;
    while (rise + a.hop < noiseEnd && a.energy[Broad][size_t(a.frameAt(rise))] < 0.3 * peak)
        rise += a.hop;
    if (rise - onsetSample <= 5 * ms) {
        onset.kind = OnsetKind::Burst;
        onset.voicingSample = voicing;
    } else {
        onset.kind = OnsetKind::Frication;
    }
    return onset;
}

} // namespace orva
