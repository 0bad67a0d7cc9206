// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Spectrogram.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace orva;

namespace {

// Builds `count` samples of a sine at `hz` for a 44100 Hz rate, scaled so amplitude 1.0 reaches
// the 16-bit peak of 32767. Each value is rounded to the nearest integer, so even a pure tone
// carries rounding noise of up to half a step.
std::vector<qint16> tone(double hz, double amplitude, qint64 count)
{
    std::vector<qint16> samples;
    for (qint64 i = 0; i < count; ++i)
        samples.push_back(qint16(std::lround(
            32767 * amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 44100))));
    return samples;
}

} // namespace

class SpectrogramTest : public QObject
{
    Q_OBJECT

private slots:
    void aPureTonePeaksAtItsBinAtItsLevel_data();
    void aPureTonePeaksAtItsBinAtItsLevel();
    void silenceLiesAtTheFloor();
    void framesStepByTheHop_data();
    void framesStepByTheHop();
};

void SpectrogramTest::aPureTonePeaksAtItsBinAtItsLevel_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("bin"); // the tone's frequency in bins
    QTest::addColumn<double>("levelDb");
    QTest::newRow("bin 10, full scale") << 1024 << 10.0 << 0.0;
    QTest::newRow("bin 100, -6 dB") << 1024 << 100.0 << -6.0;
    QTest::newRow("bin 400, -40 dB") << 1024 << 400.0 << -40.0;
    QTest::newRow("a 2048 window, bin 57, -20 dB") << 2048 << 57.0 << -20.0;
    QTest::newRow("between bins 23 and 24") << 1024 << 23.4 << -10.0;
}

void SpectrogramTest::aPureTonePeaksAtItsBinAtItsLevel()
{
    QFETCH(int, window);
    QFETCH(double, bin);
    QFETCH(double, levelDb);
    // The second argument is the hop in samples, as framesStepByTheHop shows; 441 samples is 10 ms
    // at 44100 Hz.
    const Spectrogram spectrogram(window, 441);
    // Example: window 1024 and bin 10 give 10 * 44100 / 1024, about 430.66 Hz.
    const double hz = bin * 44100.0 / window;
    // The level in dB becomes a linear amplitude by 10^(dB/20): -6 dB gives about 0.501 and -40 dB
    // gives 0.01. One second of samples is generated.
    const std::vector<qint16> samples = tone(hz, std::pow(10.0, levelDb / 20), 44100);
    const SpectrogramFrames frames = spectrogram.compute(samples, 44100);
    // A window of N real samples yields N/2 + 1 bins, from 0 Hz up to half the sample rate: 513
    // bins for 1024 and 1025 for 2048.
    QCOMPARE(frames.binCount, window / 2 + 1);
    // One second with a hop of 441 gives (44100 - 1024) / 441 + 1 = 98 frames for the 1024 window,
    // well over 10.
    QVERIFY(frames.frameCount > 10);
    QCOMPARE(frames.hzPerBin, 44100.0 / window);
    // 23.4 rounds to 23, so the off-centre row must still peak in bin 23.
    const int nearest = int(std::lround(bin));
    // Every frame must peak in the nearest bin. The scan starts at bin 0 and replaces the
    // candidate only on a strictly louder bin, so a tie keeps the lower bin.
    for (qint64 f = 0; f < frames.frameCount; ++f) {
        int loudest = 0;
        for (int b = 1; b < frames.binCount; ++b)
            if (frames.level(f, b) > frames.level(f, loudest))
                loudest = b;
        QCOMPARE(loudest, nearest);
    }
    // At the centre of a bin the level is the tone's; off centre the Hann window loses up to
    // 1.42 dB (at 0.4 bins, 0.82 dB).
    const double loss = bin == nearest ? 0.0 : 0.82;
    // Frame 5 stands for a frame fully inside the tone. Its level must match within 0.1 dB, and
    // the message prints the measured level on failure.
    QVERIFY2(std::abs(frames.level(5, nearest) - (levelDb - loss)) < 0.1,
             qPrintable(QString::number(frames.level(5, nearest))));
    // Far from the tone, the Hann window's leakage is more than 80 dB down, or under the 16-bit
    // samples' rounding noise.
    const int far = nearest + 50 < frames.binCount ? nearest + 50 : nearest - 50;
    // The bound is the tone's level minus 80 dB, but never below -95 dB. For the -40 dB row, -120
    // dB would be demanded, so -95 dB applies instead.
    QVERIFY(frames.level(5, far) < std::max(levelDb - 80, -95.0));
}

void SpectrogramTest::silenceLiesAtTheFloor()
{
    // 4096 zero samples with the default window and hop. Every level must equal kFloorDb itself,
    // so zero power has to map to the floor rather than to negative infinity or NaN.
    const SpectrogramFrames frames = Spectrogram().compute(std::vector<qint16>(4096, 0), 44100);
    QVERIFY(frames.frameCount > 0);
    for (float level : frames.levels)
        QCOMPARE(level, Spectrogram::kFloorDb);
}

// With window 1024 and hop 220, the frame count is (samples - 1024) / 220 + 1 with integer
// division, or 0 below one window. Examples: 1243 samples give 219 / 220 = 0, plus 1, so 1 frame;
// 1244 give 2; 44100 give 195 + 1 = 196.
void SpectrogramTest::framesStepByTheHop_data()
{
    QTest::addColumn<qint64>("samples");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("shorter than a window") << qint64(1023) << qint64(0);
    QTest::newRow("one window") << qint64(1024) << qint64(1);
    QTest::newRow("one window and a hop less one") << qint64(1024 + 219) << qint64(1);
    QTest::newRow("one window and a hop") << qint64(1024 + 220) << qint64(2);
    QTest::newRow("one second") << qint64(44100) << qint64((44100 - 1024) / 220 + 1);
}

void SpectrogramTest::framesStepByTheHop()
{
    QFETCH(qint64, samples);
    QFETCH(qint64, frames);
    const SpectrogramFrames result =
        Spectrogram(1024, 220).compute(std::vector<qint16>(size_t(samples), 100), 44100);
    QCOMPARE(result.frameCount, frames);
    // `levels` holds one value per bin per frame, with 513 bins for a 1024 window.
    QCOMPARE(qint64(result.levels.size()), frames * 513);
}

QTEST_GUILESS_MAIN(SpectrogramTest)
#include "SpectrogramTest.moc"
