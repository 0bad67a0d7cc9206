// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AdaptiveNoiseRun.h"

#include "WavBytes.h"
#include "engine/ORVA_Syllable.h"
#include "records/ORVA_Proband.h"

#include <QTest>

#include <cmath>

using namespace orva;
using namespace orva::test;

// Runs the adaptive noise steps inside a training: when a track starts, how judged answers move
// it, how the next play copy is mixed at the current level, and how a restored track behaves.
class AdaptiveNoiseRunTest : public QObject
{
    Q_OBJECT

private slots:
    void startsOnlyForATrainingWithNoiseThatAdapts_data();
    void startsOnlyForATrainingWithNoiseThatAdapts();
    void judgedSyllablesStepAndOthersDoNot();
    void mixesTheNextPlayCopyFreshAtTheLevel();
    void storedTrackIsShownButDoesNotAdapt();
};

void AdaptiveNoiseRunTest::startsOnlyForATrainingWithNoiseThatAdapts_data()
{
    QTest::addColumn<bool>("training");
    QTest::addColumn<bool>("noiseOn");
    QTest::addColumn<bool>("adaptive");
    QTest::addColumn<double>("lastThreshold"); // NaN: none
    QTest::addColumn<int>("startDb"); // 0: no track

    QTest::newRow("training, noise, adapting") << true << true << true << qQNaN() << -18;
    // The start is the last threshold minus 4 dB: -9.5 − 4 = -13.5, which rounds away from zero to
    // -14.
    QTest::newRow("from the last threshold") << true << true << true << -9.5 << -14;
    QTest::newRow("not adapting") << true << true << false << -9.5 << 0;
    QTest::newRow("no noise") << true << false << true << -9.5 << 0;
    QTest::newRow("a test") << false << true << true << -9.5 << 0;
}

void AdaptiveNoiseRunTest::startsOnlyForATrainingWithNoiseThatAdapts()
{
    QFETCH(bool, training);
    QFETCH(bool, noiseOn);
    QFETCH(bool, adaptive);
    QFETCH(double, lastThreshold);
    QFETCH(int, startDb);
    ORVA_Proband client;
    client.setNoiseLevel(-18);
    client.setNoiseOn(noiseOn);
    client.setAdaptiveNoise(adaptive);
    AdaptiveNoiseRun run;
    // The record opened here must be gone after begin, whether or not the new track starts.
    run.restore({ { -7, -7 }, -6.0 }); // a run opened before is forgotten
    run.begin(training, client,
              qIsNaN(lastThreshold) ? std::nullopt : std::optional<double>(lastThreshold));
    QCOMPARE(run.isActive(), startDb != 0);
    QCOMPARE(run.levelDb(), startDb != 0 ? std::optional<int>(startDb) : std::nullopt);
    QVERIFY(run.record().isEmpty());
}

void AdaptiveNoiseRunTest::judgedSyllablesStepAndOthersDoNot()
{
    ORVA_Proband client;
    client.setNoiseOn(true);
    client.setAdaptiveNoise(true);
    client.setNoiseLevel(-20);
    AdaptiveNoiseRun run;
    run.begin(true, client, std::nullopt);
    // Only 1 and -2 are judged. The two 1s form a pair and step up 2 dB to -18, and -2 steps back
    // down 2 dB to -20. Each judged answer logs the level it was played at, which gives -20, -20,
    // -18.
    run.syllableEnded(1);
    run.syllableEnded(std::nullopt); // rejected, discarded or aborted
    run.syllableEnded(1);
    QCOMPARE(run.levelDb(), std::optional<int>(-18));
    run.syllableEnded(-2);
    QCOMPARE(run.levelDb(), std::optional<int>(-20));
    run.syllableEnded(0); // never judged: no step
    QCOMPARE(run.record().levelsDb, QList<int>({ -20, -20, -18 }));
    // Three judged answers make no reversal after the fourth, so there is no threshold.
    QVERIFY(!run.thresholdDb());
}

void AdaptiveNoiseRunTest::mixesTheNextPlayCopyFreshAtTheLevel()
{
    ORVA_Proband client;
    client.setNoiseOn(true);
    client.setAdaptiveNoise(true);
    client.setNoiseLevel(-20);
    ORVA_Syllable syllable(QStringLiteral("ba"));
    (void)syllable.recording.setFormat(44100, 16);
    // The syllable is a constant 1000 and the noise a constant 10000, so the mixed middle sample
    // shows the noise gain directly.
    syllable.recording.appendBlock(WavBytes::samples16(QList<qint16>(2000, 1000)));
    ORVA_Wave noise;
    (void)noise.setFormat(44100, 16);
    noise.appendBlock(WavBytes::samples16(QList<qint16>(44100, 10000)));

    AdaptiveNoiseRun run;
    run.applyTo(&syllable, &noise, false); // not begun: nothing
    QCOMPARE(syllable.playCopy.sampleCount(), 0);
    run.begin(true, client, std::nullopt);
    // Each round mixes at the current level and then records two right answers, which steps 2 dB
    // louder for the next round.
    for (const int levelDb : { -20, -18 }) {
        run.applyTo(&syllable, &noise, false);
        // 1000 + trunc(10000 × 10^(L/20)) in the middle, away from the 20 ms ramps.
        QCOMPARE(syllable.playCopy.getSample(1000),
                 1000 + int(std::trunc(10000 * std::pow(10.0, levelDb / 20.0))));
        run.syllableEnded(1);
        run.syllableEnded(1);
    }
    QCOMPARE(syllable.recording.getSample(1000), 1000); // the recording stays clean
}

void AdaptiveNoiseRunTest::storedTrackIsShownButDoesNotAdapt()
{
    AdaptiveNoiseRun run;
    const NoiseTrackRecord stored { { -12, -12, -10 }, std::nullopt };
    // A restored record is shown as it was stored, but the run stays inactive, so answers leave it
    // untouched until clear empties it.
    run.restore(stored);
    QCOMPARE(run.record(), stored);
    QVERIFY(!run.isActive());
    run.syllableEnded(1);
    QCOMPARE(run.record(), stored);
    run.clear();
    QVERIFY(run.record().isEmpty());
}

QTEST_GUILESS_MAIN(AdaptiveNoiseRunTest)
#include "AdaptiveNoiseRunTest.moc"
