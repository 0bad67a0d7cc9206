// SPDX-License-Identifier: GPL-3.0-or-later
#include "OnsetPulseRun.h"
#include "OnsetTrialRun.h"

#include <QDir>
#include <QTest>

using namespace orva;
using namespace orva::test;

/// A few answers whose onset is known by construction through the real capture path (the
/// PulseAudio backend, the capture class, the answer recorder) on a server of the test's own,
/// against parec's recording of its one device: the acoustic onset is as close to the truth as
/// the finder is headless, where the voice key is tens of ms late.
class PulseOnsetTest : public QObject
{
    Q_OBJECT

private slots:
    void acousticOnsetThroughTheSoundServer();
};

void PulseOnsetTest::acousticOnsetThroughTheSoundServer()
{
    struct Row
    {
        const char *language;
        const char *syllable;
        double levelDb;
        double snrDb;
    };
    const Row rows[] = {
        { "de_de", "ta", -6, 40 },
        { "es_es", "pa", -26, 20 }, // a weak release in the noise, a closure, then the vowel
        { "fr_fr", "ka", -16, 30 },
        { "pl_pl", "da", -36, 30 }, // 30 dB quieter: the voice key tens of ms late
    };
    std::vector<Trial> trials;
    for (const Row &row : rows) {
        const QString path =
            QDir(QStringLiteral(ORVA_DEMO_DIR))
                .filePath(QStringLiteral("media/%1/Silben06/%2.wav")
                              .arg(QLatin1String(row.language), QLatin1String(row.syllable)));
        const std::optional<CleanSyllable> clean =
            readCleanSyllable(path, QLatin1String(row.language), QLatin1String(row.syllable));
        ORVA_REQUIRE_SOUND(clean.has_value(),
                           QStringLiteral("%1: the demo installation is made by the test "
                                          "demo.installation")
                               .arg(path));
        TrialSetup setup;
        setup.levelDb = row.levelDb;
        setup.snrDb = row.snrDb;
        setup.delayFrames = 450 * 44 + 17; // off the ms grid
        setup.seed = unsigned(trials.size() + 1);
        trials.push_back(makeTrial(*clean, setup, 0));
    }

    const PulseOnsetRun run = runTrialsThroughPulse(trials);
    ORVA_REQUIRE_SOUND(!run.error.contains(QStringLiteral("not installed")), run.error);
    QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
    QCOMPARE(run.outcomes.size(), trials.size());
    int judged = 0;
    for (size_t i = 0; i < trials.size(); ++i) {
        const PulseOnsetOutcome &outcome = run.outcomes[i];
        const Row &row = rows[i];
        // The same answer headless, from the samples as made: what the finder alone makes of it.
        const TrialOutcome headless = runTrial(trials[i]);
        const double headlessMs =
            double(headless.answerFirstFrame + headless.onset.onsetSample - trials[i].truthFrame)
            * 1000 / kCorpusRate;
        qInfo("%s %s at %g dBFS, %g dB SNR: voice key %+.2f ms, acoustic onset %+.2f ms (%s) "
              "through the server, %+.2f ms headless%s%s",
              row.language, row.syllable, row.levelDb, row.snrDb, outcome.keyErrorMs.value_or(NAN),
              outcome.onsetErrorMs.value_or(NAN), qPrintable(onsetKindName(outcome.onset.kind)),
              headlessMs, outcome.disrupted ? ", disrupted: not judged" : "",
              outcome.note.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(outcome.note)));
        if (outcome.disrupted)
            continue;
        ++judged;
        QVERIFY2(outcome.keyErrorMs.has_value(), qPrintable(outcome.note));
        QVERIFY2(outcome.onsetErrorMs.has_value(), qPrintable(outcome.onset.reason));
        // Within 3 ms of the truth, and 1 ms for the timelines, which the reference tests hold
        // to that. (The finder may decide a little differently on the answer as the server
        // placed it, a fraction of a ms off: the headless figure is printed beside it.)
        QVERIFY2(std::abs(*outcome.onsetErrorMs) <= 4.0,
                 qPrintable(QString::number(*outcome.onsetErrorMs)));
    }
    if (judged < 2)
        ORVA_SOUND_UNDECIDED(QStringLiteral("the host held the sound up around %1 of %2 answers")
                                 .arg(int(trials.size()) - judged)
                                 .arg(trials.size()));
}

ORVA_SOUND_TEST_MAIN(PulseOnsetTest)
#include "PulseOnsetTest.moc"
