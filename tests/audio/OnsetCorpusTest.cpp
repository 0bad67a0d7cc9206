// SPDX-License-Identifier: GPL-3.0-or-later
// A few rows of the onset benchmark (tools/bench/OnsetBench.cpp) on the demo installation's
// syllables: answers whose onset is known by construction, through the capture class and the
// onset finder, headless.
#include "OnsetTrialRun.h"

#include <QDir>
#include <QTest>

using namespace orva;
using namespace orva::test;

class OnsetCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheTrueOnsetWhereTheVoiceKeyIsLate_data();
    void findsTheTrueOnsetWhereTheVoiceKeyIsLate();
};

void OnsetCorpusTest::findsTheTrueOnsetWhereTheVoiceKeyIsLate_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<double>("levelDb");
    QTest::addColumn<double>("snrDb");
    QTest::addColumn<int>("extra");
    QTest::addColumn<double>("keyLateAtLeastMs");
    auto row = [](const char *name, const char *language, const char *syllable, double level,
                  double snr, Extra extra, double keyLate) {
        QTest::newRow(name) << QString::fromLatin1(language) << QString::fromLatin1(syllable)
                            << level << snr << int(extra) << keyLate;
    };
    // The last column is the least lateness of the voice key in ms: -1 lets it fire at most 1 ms
    // before the true onset, and 20 demands that a quiet answer trips it at least 20 ms late.
    row("ta, loud", "de_de", "ta", -6, 40, Extra::None, -1);
    row("ta, 30 dB quieter", "de_de", "ta", -36, 30, Extra::None, 20);
    // -1000 leaves the voice key unjudged, since a click or breath before the syllable may trip it
    // early.
    row("ba, quiet, a click before", "en_uk", "ba", -26, 30, Extra::Click, -1000);
    row("ka, a breath before", "fr_fr", "ka", -16, 30, Extra::Breath, -1000);
    row("da, 30 dB quieter", "pl_pl", "da", -36, 40, Extra::None, 20);
    row("pa at 30 dB SNR", "es_es", "pa", -26, 30, Extra::None, 5);
    // At 20 dB SNR a weak release before a closure, an aspiration in the room's noise.
    row("pa at 20 dB SNR", "es_es", "pa", -16, 20, Extra::None, -1000);
    row("pa at 20 dB SNR, 30 dB quieter", "es_es", "pa", -36, 20, Extra::None, 20);
    row("pa at 20 dB SNR, another voice", "fr_fr", "pa", -26, 20, Extra::None, 5);
}

void OnsetCorpusTest::findsTheTrueOnsetWhereTheVoiceKeyIsLate()
{
    QFETCH(QString, language);
    QFETCH(QString, syllable);
    QFETCH(double, levelDb);
    QFETCH(double, snrDb);
    // Extra travels through the table as an int and is cast back to the enum below.
    QFETCH(int, extra);
    QFETCH(double, keyLateAtLeastMs);
    const QString path =
        QDir(QStringLiteral(ORVA_DEMO_DIR))
            .filePath(QStringLiteral("media/%1/Silben06/%2.wav").arg(language, syllable));
    const std::optional<CleanSyllable> clean = readCleanSyllable(path, syllable, syllable);
    QVERIFY2(clean.has_value(), qPrintable(path));
    TrialSetup setup;
    setup.levelDb = levelDb;
    setup.snrDb = snrDb;
    setup.extra = Extra(extra);
    // 450 * 44 + 17 is 19817 frames, about 449.4 ms at 44.1 kHz.
    setup.delayFrames = 450 * 44 + 17; // off the ms grid
    const Trial trial = makeTrial(*clean, setup, 90 * 44100);
    const TrialOutcome outcome = runTrial(trial);

    QVERIFY(outcome.triggerFrame.has_value());
    QVERIFY2(outcome.onset.isDecided(), qPrintable(outcome.onset.reason));
    // Frames at 44.1 kHz become ms by dividing by 44.1, so 882 frames after the truth reads +20
    // ms; positive means the key fired late.
    const double keyMs = double(*outcome.triggerFrame - trial.truthFrame) / 44.1;
    // onsetSample counts from the answer's first frame, so adding answerFirstFrame puts it on the
    // trial's frame scale before subtracting the truth.
    const double onsetMs =
        double(outcome.answerFirstFrame + outcome.onset.onsetSample - trial.truthFrame) / 44.1;
    qInfo("voice key %+.2f ms, acoustic onset %+.2f ms (%s)", keyMs, onsetMs,
          qPrintable(onsetKindName(outcome.onset.kind)));
    // The finder must land within 3 ms of the truth, about 132 frames either way.
    QVERIFY2(std::abs(onsetMs) <= 3, qPrintable(QString::number(onsetMs)));
    // The voice key must be at least as late as the row's threshold, which shows the finder gains
    // over it.
    QVERIFY2(keyMs >= keyLateAtLeastMs, qPrintable(QString::number(keyMs)));
}

QTEST_GUILESS_MAIN(OnsetCorpusTest)
#include "OnsetCorpusTest.moc"
