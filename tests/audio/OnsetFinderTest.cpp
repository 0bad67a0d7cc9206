// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/OnsetFinder.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace orva;

namespace {

constexpr int kRate = 44100;
constexpr qint64 kMs = 44; // samples per ms, rounded down as the finder's frames are
constexpr qint64 kSyllableStart = kRate / 4;
constexpr qint64 kOnset = kRate * 6 / 10; // 600 ms: where every made-up answer begins

/// A made-up answer whose sound begins exactly at kOnset: its parts are added at exact sample
/// offsets to noise of a fixed level, in doubles, and rounded once.
struct MadeAnswer
{
    std::vector<double> signal = std::vector<double>(size_t(kRate * 3 / 2), 0.0);
    std::mt19937 random { 7 };

    void noise(double rms)
    {
        std::normal_distribution<double> gauss(0, rms);
        for (double &x : signal)
            x += gauss(random);
    }
    /// The noise of a room: mostly rumble (white noise through a one-pole low pass at 300 Hz),
    /// with some hiss.
    void roomNoise(double rms)
    {
        std::normal_distribution<double> gauss(0, 1);
        const double pole = std::exp(-2 * std::numbers::pi * 300 / kRate);
        double low = 0;
        std::vector<double> made;
        double power = 0;
        for (size_t i = 0; i < signal.size(); ++i) {
            const double white = gauss(random);
            low = pole * low + (1 - pole) * white;
            made.push_back(6 * low + 0.3 * white);
            power += made.back() * made.back();
        }
        const double gain = rms / std::sqrt(power / double(made.size()));
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] += gain * made[i];
    }
    /// Noise shaped by `envelope`(ms since `from`), differentiated once when `bright` (frication).
    template<typename Envelope>
    void noiseBurst(qint64 from, qint64 length, double amplitude, Envelope envelope, bool bright)
    {
        std::uniform_real_distribution<double> uniform(-1, 1);
        double previous = 0;
        for (qint64 i = 0; i < length; ++i) {
            const double white = uniform(random);
            const double value = bright ? (white - previous) / 2 : white;
            previous = white;
            signal[size_t(from + i)] += amplitude * envelope(double(i) / kMs) * value;
        }
    }
    /// A voice at 120 Hz with ten harmonics falling by 6 dB per octave, rising over `rampMs`.
    void voicing(qint64 from, qint64 length, double amplitude, double rampMs = 3)
    {
        for (qint64 i = 0; i < length; ++i) {
            const double t = double(i) / kRate;
            double value = 0;
            for (int h = 1; h <= 10; ++h)
                value += std::sin(2 * std::numbers::pi * 120 * h * t) / h;
            const double ramp = std::min(1.0, double(i) / (rampMs * kMs));
            signal[size_t(from + i)] += amplitude * ramp * value / 1.7;
        }
    }
    void click(qint64 at, double amplitude) { signal[size_t(at)] += amplitude; }

    std::vector<qint16> samples() const
    {
        std::vector<qint16> out;
        for (double x : signal)
            out.push_back(qint16(std::clamp(std::lround(x), -32768L, 32767L)));
        return out;
    }
};

double fromDb(double dB)
{
    return 32767 * std::pow(10.0, dB / 20);
}

/// The voice key's rule, written out: the first sample of the answer window at -40 dBFS or above.
qint64 voiceKeyTrigger(const std::vector<qint16> &samples)
{
    for (qint64 i = kSyllableStart + kRate / 5; i < qint64(samples.size()); ++i)
        if (std::abs(int(samples[size_t(i)])) >= 328)
            return i;
    return -1;
}

enum class Made {
    Stop,
    VoicedStop,
    Fricative,
    Vowel,
    ClickBeforeVowel,
    BreathBeforeVowel,
    WeakReleaseStop,
    BreathJustBeforeVowel,
};

/// One answer at `levelDb` (peak of its loudest part, dBFS) over noise `snrDb` below that.
MadeAnswer makeAnswer(Made made, double levelDb, double snrDb, qint64 *voicingAt)
{
    MadeAnswer answer;
    const double peak = fromDb(levelDb);
    if (made == Made::WeakReleaseStop)
        answer.roomNoise(peak * std::pow(10.0, -snrDb / 20));
    else
        answer.noise(peak * std::pow(10.0, -snrDb / 20));
    auto decay = [](double ms) { return std::exp(-ms / 3); };
    auto flat = [](double) { return 1.0; };
    *voicingAt = -1;
    switch (made) {
    case Made::Stop: // /t/: a release, 60 ms of aspiration, then the vowel
        answer.noiseBurst(kOnset, 8 * kMs, peak * 0.6, decay, false);
        answer.noiseBurst(kOnset + 3 * kMs, 60 * kMs, peak * 0.12, flat, true);
        *voicingAt = kOnset + 63 * kMs;
        answer.voicing(*voicingAt, 300 * kMs, peak);
        break;
    case Made::VoicedStop: // /b/: a weak release and voicing 12 ms after it
        answer.noiseBurst(kOnset, 8 * kMs, peak * 0.3, decay, false);
        *voicingAt = kOnset + 12 * kMs;
        answer.voicing(*voicingAt, 300 * kMs, peak);
        break;
    case Made::Fricative: // /s/: bright noise rising over 40 ms, 150 ms long, then the vowel
        answer.noiseBurst(
            kOnset, 150 * kMs, peak * 0.5, [](double ms) { return std::min(1.0, ms / 40); }, true);
        answer.voicing(kOnset + 150 * kMs, 300 * kMs, peak);
        break;
    case Made::ClickBeforeVowel:
        answer.click(kOnset - 40 * kMs, fromDb(-12));
        answer.voicing(kOnset, 300 * kMs, peak);
        break;
    case Made::BreathBeforeVowel: // an in-breath of 200 ms that ends 60 ms before the voice
        answer.noiseBurst(
            kOnset - 260 * kMs, 200 * kMs, peak * 0.1,
            [](double ms) { return std::sin(std::numbers::pi * ms / 200); }, false);
        answer.voicing(kOnset, 300 * kMs, peak);
        break;
    case Made::Vowel:
        answer.voicing(kOnset, 300 * kMs, peak);
        break;
    case Made::WeakReleaseStop: // /p/ in a room: 15 ms of release about as loud as the room's
                                // rumble, a closure of 12 ms, then the vowel
        answer.noiseBurst(kOnset, 15 * kMs, peak * std::pow(10.0, -snrDb / 20) * 2, flat, false);
        *voicingAt = kOnset + 27 * kMs;
        answer.voicing(*voicingAt, 300 * kMs, peak);
        break;
    case Made::BreathJustBeforeVowel: // an in-breath that ends 40 ms before the voice
        answer.noiseBurst(
            kOnset - 240 * kMs, 200 * kMs, peak * 0.1,
            [](double ms) { return std::sin(std::numbers::pi * ms / 200); }, false);
        answer.voicing(kOnset, 300 * kMs, peak);
        break;
    }
    return answer;
}

} // namespace

class OnsetFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheOnsetOfMadeAnswersWithin3Ms_data();
    void findsTheOnsetOfMadeAnswersWithin3Ms();
    void saysUndecidedRatherThanGuess_data();
    void saysUndecidedRatherThanGuess();
    void kindsHaveStoredNames();
};

void OnsetFinderTest::findsTheOnsetOfMadeAnswersWithin3Ms_data()
{
    QTest::addColumn<int>("made");
    QTest::addColumn<double>("levelDb");
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<OnsetKind>("kind");
    auto row = [](const char *name, Made made, double level, double snr, OnsetKind kind) {
        QTest::newRow(name) << int(made) << level << snr << kind;
    };
    row("aspirated stop, loud", Made::Stop, -6, 40, OnsetKind::Burst);
    row("aspirated stop, 30 dB quieter", Made::Stop, -36, 30, OnsetKind::Burst);
    row("aspirated stop at 30 dB SNR", Made::Stop, -16, 30, OnsetKind::Burst);
    row("vowel at 20 dB SNR", Made::Vowel, -26, 20, OnsetKind::Voicing);
    row("voiced stop", Made::VoicedStop, -10, 40, OnsetKind::Burst);
    row("voiced stop, quiet", Made::VoicedStop, -30, 30, OnsetKind::Burst);
    row("fricative", Made::Fricative, -10, 40, OnsetKind::Frication);
    row("vowel", Made::Vowel, -6, 40, OnsetKind::Voicing);
    row("vowel, 30 dB quieter", Made::Vowel, -36, 30, OnsetKind::Voicing);
    row("click 40 ms before a vowel", Made::ClickBeforeVowel, -20, 40, OnsetKind::Voicing);
    row("breath before a vowel", Made::BreathBeforeVowel, -10, 40, OnsetKind::Voicing);
    row("breath 40 ms before a vowel", Made::BreathJustBeforeVowel, -10, 40, OnsetKind::Voicing);
    row("weak release in a room's noise", Made::WeakReleaseStop, -16, 20, OnsetKind::Burst);
    row("weak release in a room's noise, quiet", Made::WeakReleaseStop, -36, 20, OnsetKind::Burst);
}

void OnsetFinderTest::findsTheOnsetOfMadeAnswersWithin3Ms()
{
    QFETCH(int, made);
    QFETCH(double, levelDb);
    QFETCH(double, snrDb);
    QFETCH(OnsetKind, kind);
    qint64 voicingAt = -1;
    const std::vector<qint16> samples =
        makeAnswer(Made(made), levelDb, snrDb, &voicingAt).samples();
    const qint64 trigger = voiceKeyTrigger(samples);
    QVERIFY(trigger > 0);

    const AcousticOnset onset = OnsetFinder::find(samples, kSyllableStart, trigger, kRate);
    QVERIFY2(onset.isDecided(), qPrintable(onset.reason));
    qInfo("onset %+.2f ms, voice key %+.2f ms, %s, voicing %+.2f ms",
          double(onset.onsetSample - kOnset) / 44.1, double(trigger - kOnset) / 44.1,
          qPrintable(onsetKindName(onset.kind)),
          double(onset.voicingSample.value_or(-1) - voicingAt) / 44.1);
    QVERIFY2(std::abs(onset.onsetSample - kOnset) <= 3 * 44,
             qPrintable(QString::number(onset.onsetSample - kOnset)));
    QCOMPARE(onsetKindName(onset.kind), onsetKindName(kind));
    // In a room's rumble the voicing band is noisy: there the voicing is not timed.
    if (kind == OnsetKind::Burst && Made(made) != Made::WeakReleaseStop) {
        QVERIFY(onset.voicingSample.has_value());
        QVERIFY2(std::abs(*onset.voicingSample - voicingAt) <= 5 * 44,
                 qPrintable(QString::number(*onset.voicingSample - voicingAt)));
    } else if (kind != OnsetKind::Burst) {
        QVERIFY(!onset.voicingSample.has_value());
    }
}

void OnsetFinderTest::saysUndecidedRatherThanGuess_data()
{
    QTest::addColumn<qint64>("syllableStart");
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<bool>("voiceFromTheStart");
    QTest::newRow("no noise before the syllable") << qint64(5 * kMs) << 40.0 << false;
    QTest::newRow("noise as loud as the voice") << kSyllableStart << 3.0 << false;
    QTest::newRow("sound since the syllable start") << kSyllableStart << 40.0 << true;
}

void OnsetFinderTest::saysUndecidedRatherThanGuess()
{
    QFETCH(qint64, syllableStart);
    QFETCH(double, snrDb);
    QFETCH(bool, voiceFromTheStart);
    qint64 voicingAt = -1;
    MadeAnswer answer = makeAnswer(Made::Vowel, -10, snrDb, &voicingAt);
    if (voiceFromTheStart)
        answer.voicing(kSyllableStart, kOnset - kSyllableStart, fromDb(-10));
    const std::vector<qint16> samples = answer.samples();
    const AcousticOnset onset = OnsetFinder::find(samples, syllableStart, kOnset + 10 * kMs, kRate);
    QCOMPARE(onset.kind, OnsetKind::Undecided);
    QCOMPARE(onset.onsetSample, qint64(-1));
    QVERIFY(!onset.reason.isEmpty());
}

void OnsetFinderTest::kindsHaveStoredNames()
{
    for (OnsetKind kind :
         { OnsetKind::Undecided, OnsetKind::Burst, OnsetKind::Frication, OnsetKind::Voicing })
        QCOMPARE(onsetKindFromName(onsetKindName(kind)), std::optional<OnsetKind>(kind));
    QCOMPARE(onsetKindFromName(QStringLiteral("Burst")), std::nullopt);
}

QTEST_GUILESS_MAIN(OnsetFinderTest)
#include "OnsetFinderTest.moc"
