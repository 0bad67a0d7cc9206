// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavBytes.h"
#include "audio/AudioSession.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedAudioOutput.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace orva;
using namespace orva::test;

/// Background noise of a training run, heard through a scripted output device.
class NoiseTest : public QObject
{
    Q_OBJECT

private slots:
    void continuousNoiseFadesInOverHalfASecondAndStopsWithTheRun();
    void mixedNoiseIsLaidUnderFreshPlayCopies();
    void noiseStoredLouderThanTheLoudestSettingIsPlayedAtIt();
    void adaptiveNoiseMixesEachSyllableAtTheLevelTheAnswersCallFor();
    void adaptiveContinuousNoiseTakesTheLevelBeforeEachSyllable();
    void simulatedClientLeavesItsTrackInTheRunFileAndTheHistory();
    void nextTrainingStartsBelowTheLastThresholdOfTheHistory();
};

namespace {

struct TrainingRun
{
    TrainingRun()
    {
        auto device = std::make_unique<ScriptedAudioOutput>();
        output = device.get();
        session.setOutput(std::move(device));
        AudioSession::setCurrent(&session);
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
        for (ORVA_Syllable &syllable : experiment.material().trainStock()) {
            (void)syllable.recording.setFormat(44100, 16);
            syllable.recording.appendBlock(WavBytes::samples16(QList<qint16>(2000, 1000)));
        }
        for (const int type : { 0, 1 }) {
            ORVA_Wave &noise = *experiment.material().noise(type);
            (void)noise.setFormat(44100, 16);
            noise.appendBlock(WavBytes::samples16(QList<qint16>(44100, 10000)));
        }
    }
    ~TrainingRun() { AudioSession::setCurrent(nullptr); }

    /// The left channel of the next rendered frame.
    int heard() { return output->render(1)[0]; }

    /// Ends the current syllable: 'R' the client answers after 600 ms and it stays right, 'W' the
    /// operator marks that answer wrong, 'N' no answer, 'X' the operator rejects it. The next
    /// syllable has then been handed to the output.
    void answer(char verdict)
    {
        if (verdict == 'N') {
            runOutput.advanceMs(runOutput.msUntil("wait"));
        } else {
            clock.setUs(controller.syllableStartUs() + 600'000);
            controller.onAudioInput(clock.nowUs());
        }
        if (verdict == 'W')
            controller.onWrongReaction();
        if (verdict == 'X')
            controller.onReject();
        runOutput.advanceMs(runOutput.msUntil("wait"));
    }
    /// The noise level in the current syllable's play copy, in whole dB (the recording is 1000,
    /// the noise 10000 before its gain).
    int mixedLevelDb()
    {
        const int noise = experiment.currentSyllable()->playCopy.getSample(1000) - 1000;
        return noise <= 0 ? -100 : int(std::lround(20 * std::log10(noise / 10000.0)));
    }

    ManualClock clock;
    AudioSession session { clock };
    ScriptedAudioOutput *output = nullptr;
    ORVA_Experiment experiment;
    ScriptedRunOutput runOutput { clock };
    RecordingMessageBoxes boxes;
    RunController controller { experiment, runOutput, clock, boxes, StringTable::german() };
};

} // namespace

void NoiseTest::continuousNoiseFadesInOverHalfASecondAndStopsWithTheRun()
{
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseContinuous(true);
    client.setNoiseLevel(-15);
    t.controller.onStartTraining();
    QCOMPARE(t.heard(), 0); // starts silent
    t.runOutput.advanceMs(250);
    QCOMPARE(t.heard(), int(std::lrint(10000 * std::pow(10.0, -58 / 20.0))));
    t.runOutput.advanceMs(251);
    QCOMPARE(t.heard(), int(std::lrint(10000 * std::pow(10.0, -15 / 20.0))));
    QVERIFY(!t.runOutput.isTimerRunning("noise fade"));
    // The play copies stay clean with continuous noise.
    QCOMPARE(t.experiment.syllableOfMeasurement(0)->playCopy.getSample(1000), 1000);
    t.controller.onAbort();
    t.output->render(44100); // whatever was still playing
    QCOMPARE(t.heard(), 0);
}

void NoiseTest::mixedNoiseIsLaidUnderFreshPlayCopies()
{
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseLevel(-15);
    t.controller.onStartTraining();
    const ORVA_Wave &copy = t.experiment.syllableOfMeasurement(0)->playCopy;
    const double gain = std::pow(10.0, -15 / 20.0);
    QCOMPARE(copy.getSample(1000), 1000 + int(std::trunc(10000 * gain * 1.0)));
    QCOMPARE(copy.getSample(0), 1000); // the ramp starts at nothing
    QCOMPARE(t.heard(), 0); // no continuous noise
    t.controller.onAbort();
    client.setNoiseOn(false);
    t.controller.onStartTraining(); // a second run rebuilds the copies without noise
    QCOMPARE(t.experiment.syllableOfMeasurement(0)->playCopy.getSample(1000), 1000);
}

void NoiseTest::noiseStoredLouderThanTheLoudestSettingIsPlayedAtIt()
{
    const int loudest = int(std::lrint(10000 * std::pow(10.0, -3 / 20.0)));
    {
        TrainingRun t;
        ORVA_Proband &client = t.experiment.client();
        client.setNoiseOn(true);
        client.setNoiseLevel(6);
        t.controller.onStartTraining();
        const ORVA_Wave &copy = t.experiment.syllableOfMeasurement(0)->playCopy;
        QCOMPARE(copy.getSample(1000),
                 1000 + int(std::trunc(10000 * std::pow(10.0, -3 / 20.0) * 1.0)));
        QCOMPARE(client.noiseLevel(), 6); // the record keeps what it says
    }
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseContinuous(true);
    client.setNoiseLevel(6);
    t.controller.onStartTraining();
    t.runOutput.advanceMs(501);
    QCOMPARE(t.heard(), loudest);
    QCOMPARE(client.noiseLevel(), 6);
}

void NoiseTest::adaptiveNoiseMixesEachSyllableAtTheLevelTheAnswersCallFor()
{
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseLevel(-20);
    client.setAdaptiveNoise(true);
    t.controller.onStartTraining();
    t.runOutput.advanceMs(2250);
    // Two right: 2 dB louder; wrong or none: 2 dB quieter; a rejection: the same level again.
    const QList<std::pair<char, int>> steps = {
        { 'R', -20 }, { 'R', -20 }, { 'W', -18 }, { 'R', -20 },
        { 'X', -20 }, { 'R', -20 }, { 'N', -18 }, { 'R', -20 },
    };
    for (const auto &[verdict, levelDb] : steps) {
        QCOMPARE(t.mixedLevelDb(), levelDb);
        t.answer(verdict);
    }
    QCOMPARE(t.mixedLevelDb(), -20);
    QCOMPARE(t.experiment.adaptiveNoise().record().levelsDb,
             QList<int>({ -20, -20, -18, -20, -20, -18, -20 }));
    t.controller.onAbort();
    // A training after it without the adaptive level: the setting, not the track's last level.
    client.setAdaptiveNoise(false);
    client.setNoiseLevel(-24);
    t.controller.onStartTraining();
    t.runOutput.advanceMs(2250);
    QCOMPARE(t.mixedLevelDb(), -24);
    t.answer('R');
    t.answer('R');
    QCOMPARE(t.mixedLevelDb(), -24);
    t.controller.onAbort();
    // A pre-test after it has no track and no noise.
    t.controller.onStartPreTest();
    QVERIFY(!t.experiment.adaptiveNoise().isActive());
    QVERIFY(t.experiment.adaptiveNoise().record().isEmpty());
}

void NoiseTest::adaptiveContinuousNoiseTakesTheLevelBeforeEachSyllable()
{
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseContinuous(true);
    client.setNoiseLevel(-12);
    client.setAdaptiveNoise(true);
    // Silent syllables: what is heard is the noise alone, whenever a syllable plays.
    for (ORVA_Syllable &syllable : t.experiment.material().trainStock()) {
        syllable.recording.clear();
        syllable.recording.appendBlock(WavBytes::samples16(QList<qint16>(2000, 0)));
    }
    t.controller.onStartTraining();
    t.runOutput.advanceMs(501);
    const auto heardDb = [&t] { return int(std::lround(20 * std::log10(t.heard() / 10000.0))); };
    QCOMPARE(heardDb(), -12); // faded in to the start level
    t.runOutput.advanceMs(2250 - 501);
    t.answer('R');
    QCOMPARE(heardDb(), -12);
    t.answer('R');
    QCOMPARE(heardDb(), -10);
    t.answer('N');
    QCOMPARE(heardDb(), -12);
    // The play copies stay clean: the syllables are silent.
    QCOMPARE(t.experiment.currentSyllable()->playCopy.getSample(1000), 0);
    t.controller.onAbort();
}

void NoiseTest::simulatedClientLeavesItsTrackInTheRunFileAndTheHistory()
{
    // A client who repeats right whenever the noise is quieter than -14 dB and wrong otherwise:
    // the track settles around -14 dB, and its threshold must say so.
    TrainingRun t;
    ORVA_Proband &client = t.experiment.client();
    client.setNoiseOn(true);
    client.setNoiseLevel(-24);
    client.setAdaptiveNoise(true);
    t.controller.onStartTraining();
    t.runOutput.advanceMs(2250);
    const int count = t.experiment.sequence().count();
    QCOMPARE_GE(count, 24);
    for (int k = 0; k < count; ++k)
        t.answer(t.mixedLevelDb() < -14 ? 'R' : 'W');
    QCOMPARE(t.controller.runState(), RunState::Finished);
    const NoiseTrackRecord track = t.experiment.adaptiveNoise().record();
    QCOMPARE(track.levelsDb.size(), count);
    QVERIFY(track.thresholdDb);
    QCOMPARE_GE(*track.thresholdDb, -16.0);
    QCOMPARE_LE(*track.thresholdDb, -13.0);
    for (int k = 0; k < count; ++k) // every level was played where the track says
        QCOMPARE_LE(track.levelsDb[k], -3);
    const UserLog &history = t.experiment.userLog();
    QCOMPARE(history.entries().last().thresholdDb, track.thresholdDb);
    QCOMPARE(history.lastThreshold(), track.thresholdDb);

    // Saved and read back, the run keeps its track and shows it; it does not adapt.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(t.experiment.write(path).ok());
    t.experiment.adaptiveNoise().clear();
    QCOMPARE(t.experiment.read(path, ORVA_Experiment::UserLogs::Leave), 0);
    QCOMPARE(t.experiment.adaptiveNoise().record(), track);
    QVERIFY(!t.experiment.adaptiveNoise().isActive());
}

void NoiseTest::nextTrainingStartsBelowTheLastThresholdOfTheHistory()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("data")));
    QFile history(base.filePath(QStringLiteral("data/Meier.orl")));
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("\xEF\xBB\xBFORVA Logfile: Version 2.00.00\r\n[ExpList]\r\n"
                  "[   0] 1 : 100 : 60 : 30 : 6 : 20 : 600 : Schwelle=-9.50\r\n"
                  "[   1] 0 : 200 : 60 : 12 : 6 : 10 : 600\r\n[WordList]\r\n");
    history.close();
    TrainingRun t;
    t.experiment.setFolders(DataFolders(base.path()));
    ORVA_Proband &client = t.experiment.client();
    client.setLastName(QStringLiteral("Meier"));
    client.setNoiseOn(true);
    client.setNoiseContinuous(true);
    client.setNoiseLevel(-20);
    client.setAdaptiveNoise(true);
    t.controller.onStartTraining();
    // The last threshold -9.5 dB, rounded to -10 dB, less 4 dB; the fade-in ends there.
    QCOMPARE(t.experiment.adaptiveNoise().levelDb(), std::optional<int>(-14));
    t.runOutput.advanceMs(501);
    QCOMPARE(t.heard(), int(std::lrint(10000 * std::pow(10.0, -14 / 20.0))));
    t.controller.onAbort();
    QCOMPARE(client.noiseLevel(), -20); // the setting stays the first run's start
}

QTEST_GUILESS_MAIN(NoiseTest)
#include "NoiseTest.moc"
