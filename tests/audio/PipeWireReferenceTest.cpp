// SPDX-License-Identifier: GPL-3.0-or-later
#include "PipeWireServer.h"
#include "ReferenceTrials.h"
#include "audio/backends/pipewire/PipeWireAudio.h"

#include <QTest>

using namespace orva;

namespace {

/// Measurements kept that each row needs to judge; the trials go on for them when many are
/// flagged.
constexpr int kWantedMeasurements = 8;

test::TrialDevices pipeWireDevices()
{
    return { [](const Clock &clock, const QString &name) -> std::unique_ptr<AudioOutput> {
                return std::make_unique<PipeWireAudioOutput>(clock, name);
            },
             [](const Clock &clock, const QString &name) -> std::unique_ptr<AudioInput> {
                 return std::make_unique<PipeWireAudioInput>(clock, name);
             } };
}

/// Prints the errors of `result` and checks each against the truth of the one-clock recording:
/// within `boundMs`. Not `strict` (libpulse on pipewire-pulse): flags are printed, not judged,
/// and so are values where the recording itself was disrupted.
void checkAgainstTheRecording(const test::ReferenceResult &result,
                              double boundMs = 1.0,
                              bool strict = true)
{
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // An answer the program did not hear is a fault it noticed, never the client's no answer.
    QCOMPARE(result.missed, result.missedAndFlagged);
    const std::vector<double> errors = result.errors();
    QStringList shown;
    for (double e : errors)
        shown << QString::number(e, 'f', 2);
    qInfo().noquote() << "errors of the reaction times (ms):" << shown.join(QLatin1Char(' '));
    const test::Figures figures = test::figuresOf(errors);
    qInfo("%d measurements, %d flagged: mean %.3f ms, SD %.3f ms, worst %.3f ms",
          int(errors.size()), result.flagged, figures.mean, figures.sd, figures.worst);
    // Every flag has a cause that the recording saw; a busy host may cause many. Through
    // pipewire-pulse the flags are printed only: its timing replies are stamped once a graph
    // cycle, and a clock model that settles again on them now and then is not a disruption that
    // a recording can see.
    const test::FlagJudgement judgement = test::reportFlags(result);
    if (strict)
        QVERIFY2(judgement.flagsWithoutCause.empty(), qPrintable(judgement.summary()));
    if (errors.size() < size_t(kWantedMeasurements))
        ORVA_SOUND_UNDECIDED(
            QStringLiteral("the host held the sound up too often: %1").arg(judgement.summary()));
    for (size_t i = 0; i < errors.size(); ++i) {
        // Through pipewire-pulse parec's recording itself loses or repeats a graph cycle now and
        // then on a busy machine: where the recording saw a disruption, its truth is not known.
        const test::TrialSpan &span = result.spans[size_t(result.measuredSounds[i])];
        if (!strict && test::disruptedSpan(span, result.disruptions)) {
            qInfo("sound %d: error %.2f ms, not judged: the recording was disrupted", int(i),
                  errors[i]);
            continue;
        }
        QVERIFY2(std::abs(errors[i]) <= boundMs,
                 qPrintable(QStringLiteral("sound %1: error %2 ms").arg(i).arg(errors[i])));
    }
    // The intervals between the sounds' starts are printed, not checked: parec's recording
    // through pipewire-pulse loses or repeats a cycle now and then on a busy machine, which
    // moves the sounds after it in the recording, both channels alike.
    const test::Figures starts = test::figuresOf(result.startIntervalErrors);
    qInfo("sound start by the program against the recording (interval to the one before): mean "
          "%.3f ms, SD %.3f ms, worst %.3f ms",
          starts.mean, starts.sd, starts.worst);
}

} // namespace

/// Reaction times on a PipeWire of the test's own, through the native backend and, side by
/// side, through libpulse on pipewire-pulse, checked against a recording by parec of the one
/// device that holds both the headphones and the microphone: the microphone listening to the
/// headphones themselves (the truth is 0), and a listener repeating every sound 300 ms late.
class PipeWireReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void reactionTimesAgreeWithTheRecording_data();
    void reactionTimesAgreeWithTheRecording();
    void quantumChangedMidRun();
};

void PipeWireReferenceTest::reactionTimesAgreeWithTheRecording_data()
{
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("identity");
    QTest::newRow("native, identity") << true << true;
    QTest::newRow("native, listener") << true << false;
    QTest::newRow("libpulse, identity") << false << true;
    QTest::newRow("libpulse, listener") << false << false;
}

void PipeWireReferenceTest::reactionTimesAgreeWithTheRecording()
{
    QFETCH(bool, native);
    QFETCH(bool, identity);
    test::PipeWireServer server(300);
    ORVA_REQUIRE_SOUND(!server.error().contains(QStringLiteral("not installed")), server.error());
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    test::TrialLayout layout;
    layout.identity = identity;
    layout.wantedMeasurements = kWantedMeasurements;
    const int seconds = qEnvironmentVariableIntValue("ORVA_REFERENCE_SECONDS");
    const test::ReferenceResult result = test::runReferenceTrialsOn<test::PipeWireServer>(
        server, layout, native ? pipeWireDevices() : test::TrialDevices::pulse(),
        seconds > 0 ? seconds : 15);
    // Through pipewire-pulse the server's timing replies are stamped once a graph cycle, and on a
    // busy machine a measurement now and then is a few milliseconds off (the benchmark shows
    // them): libpulse is held to that, the native backend to 1 ms.
    checkAgainstTheRecording(result, native ? 1.0 : 10.0, native);
}

/// The graph's quantum forced to another value in the middle of a run (as a desktop does when a
/// program asks for a lower latency): the measurements after it are as right as before, and one
/// that the change moved is flagged.
void PipeWireReferenceTest::quantumChangedMidRun()
{
    test::PipeWireServer server(300);
    ORVA_REQUIRE_SOUND(!server.error().contains(QStringLiteral("not installed")), server.error());
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    bool forced = false;
    test::TrialLayout layout;
    layout.wantedMeasurements = kWantedMeasurements;
    const test::ReferenceResult result = test::runReferenceTrialsOn<test::PipeWireServer>(
        server, layout, pipeWireDevices(), 15, 1100, 150, 4, 150,
        [&](test::PipeWireServer &s) { forced = s.forceQuantum(2048); });
    QVERIFY(forced);
    qInfo() << "flagged sounds:" << result.flaggedSounds;
    checkAgainstTheRecording(result);
    // The change is a discontinuity of the streams: the sound in whose window it came is flagged.
    QVERIFY(std::find(result.flaggedSounds.begin(), result.flaggedSounds.end(), 4)
            != result.flaggedSounds.end());
}

ORVA_SOUND_TEST_MAIN(PipeWireReferenceTest)
#include "PipeWireReferenceTest.moc"
