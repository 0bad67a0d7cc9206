// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceTrials.h"

#include <QTest>
#include <QTimer>

using namespace orva;

namespace {

/// The module index of the sink `name` on the test's server, by pactl; -1 when not found.
int sinkModule(const QString &name)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules") });
    if (!pactl.waitForFinished(5000))
        return -1;
    const QString needle = QStringLiteral("sink_name=%1 ").arg(name);
    for (const QString &line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
        if (line.contains(QStringLiteral("module-null-sink")) && line.contains(needle))
            return line.section(QLatin1Char('\t'), 0, 0).toInt();
    }
    return -1;
}

} // namespace

/// Sound faults in the middle of a measurement, on a server of the test's own: the measurement
/// they touch is flagged (the run controller does not store it and presents the syllable again),
/// and every other is exact against parec's recording; a server that is killed and a headphone
/// sink that is unloaded are noticed as faults.
class PulseSoundFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void serverHeldUpInAnAnswerWindow_data();
    void serverHeldUpInAnAnswerWindow();
    void serverKilledAndStartedAgainIsAFault();
    void headphonesUnloadedIsAFault();
};

void PulseSoundFaultTest::serverHeldUpInAnAnswerWindow_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("seconds");
    QTest::newRow("0.3 s") << 300 << 20;
    QTest::newRow("1 s") << 1000 << 20;
    QTest::newRow("5 s") << 5000 << 28;
}

void PulseSoundFaultTest::serverHeldUpInAnAnswerWindow()
{
    QFETCH(int, stallMs);
    QFETCH(int, seconds);
    const int faultSound = 8;
    const int periodMs = 1100;
    // The listener answers 300 ms after each sound; the server stops 150 ms after sound 8 left.
    const int wanted = 12;
    const test::ReferenceResult result = test::runReferenceTrials(
        test::PulseServer::Layout::OneClock, seconds, 300, periodMs, 150, faultSound, 150,
        [stallMs](test::PulseServer &server) { server.holdUp(stallMs); }, wanted);
    ORVA_REQUIRE_SOUND(!result.error.contains(QStringLiteral("not installed")), result.error);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    QStringList flagged;
    for (int sound : result.flaggedSounds)
        flagged << QString::number(sound);
    qInfo("sounds flagged: %s", qPrintable(flagged.join(QLatin1Char(' '))));
    QVERIFY2(std::count(result.flaggedSounds.begin(), result.flaggedSounds.end(), faultSound) == 1,
             "the measurement the stall touched is not flagged");
    // The stall touches the sounds from the one it began in to the first one placed after both
    // clock models settled again (a second after the server came back); the program must not
    // give up on the sounds beyond. A busy host holds the server up now and then too: a flag
    // elsewhere needs a disruption that the recording saw.
    const test::FlagJudgement judgement = test::reportFlags(result);
    QVERIFY2(judgement.flagsWithoutCause.empty(), qPrintable(judgement.summary()));
    QCOMPARE(result.missed, result.missedAndFlagged); // every answer the program missed is a fault
    // Every measurement the program keeps is exact, those after the stall included.
    const std::vector<double> errors = result.errors();
    if (errors.size() < size_t(wanted))
        ORVA_SOUND_UNDECIDED(
            QStringLiteral("the host held the sound up too often: %1").arg(judgement.summary()));
    for (size_t i = 0; i < errors.size(); ++i) {
        QVERIFY2(std::abs(errors[i]) <= 1.0,
                 qPrintable(QStringLiteral("kept sound %1: error %2 ms").arg(i).arg(errors[i])));
    }
}

void PulseSoundFaultTest::serverKilledAndStartedAgainIsAFault()
{
    auto server = std::make_unique<test::PulseServer>();
    ORVA_REQUIRE_SOUND(server->isRunning(), server->error());
    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, QStringLiteral("headphones")));
    session.setInput(
        std::make_unique<PulseAudioInput>(clock, QStringLiteral("headphones.monitor")));
    ORVA_WaveInDevice capture(clock);
    QVERIFY(session.startOutput().isOk());
    QVERIFY(capture.startCapture(session.input()));
    QTRY_VERIFY_WITH_TIMEOUT(session.isListening(), 3000);
    const qint64 before = session.glitchCount();

    server->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!session.isListening(), 3000);
    QVERIFY(session.glitchCount() > before);

    test::PulseServer again;
    ORVA_REQUIRE_SOUND(again.isRunning(), again.error());
    QVERIFY(session.startOutput().isOk());
    QVERIFY(capture.restartLostInput());
    QTRY_VERIFY_WITH_TIMEOUT(session.isListening(), 3000);
    capture.stopCapture();
    session.stopDevices();
}

void PulseSoundFaultTest::headphonesUnloadedIsAFault()
{
    test::PulseServer server(300);
    ORVA_REQUIRE_SOUND(server.isRunning(), server.error());
    ORVA_REQUIRE_SOUND(!QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty(),
                       QStringLiteral("pactl is not installed"));
    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, QStringLiteral("headphones")));
    session.setInput(std::make_unique<PulseAudioInput>(clock, QStringLiteral("voice.monitor")));
    ORVA_WaveInDevice capture(clock);
    QVERIFY(session.startOutput().isOk());
    QVERIFY(capture.startCapture(session.input()));
    QTRY_VERIFY_WITH_TIMEOUT(session.isListening(), 3000);
    const qint64 before = session.glitchCount();

    const int module = sinkModule(QStringLiteral("headphones"));
    QVERIFY(module >= 0);
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"),
                               { QStringLiteral("unload-module"), QString::number(module) }),
             0);
    // The server moves the stream to another sink or drops it: either way a fault, and the
    // output no longer plays where the client hears it.
    QTRY_VERIFY_WITH_TIMEOUT(session.glitchCount() > before, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!session.output()->isRunning(), 3000);
    QVERIFY(!session.isListening());
    capture.stopCapture();
    session.stopDevices();
}

ORVA_SOUND_TEST_MAIN(PulseSoundFaultTest)
#include "PulseSoundFaultTest.moc"
