// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"
#include "ReferenceTrials.h"
#include "audio/AudioSession.h"
#include "audio/LatencyProbe.h"
#include "audio/ORVA_WaveInDevice.h"
#include "audio/backends/pulse/PulseAudio.h"
#include "support/Clock.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace orva;

/// The latency self-test on a PulseAudio server of the test's own. With the microphone on the
/// headphones' own monitor there is no path at all, and the probe must find none; with a
/// listener that repeats the headphones late on one device clock, the probe must find the delay
/// that parec's recording of that device shows between the two channels.
class PulseLatencyProbeTest : public QObject
{
    Q_OBJECT

private slots:
    void monitorOfTheHeadphonesHasNoLatency();
    void delayedListenerOnOneClockIsMeasuredAsParecHearsIt();

private:
    /// Runs the probe on `output` and `input` of the running server; the result, and in `span`
    /// when it ran on the program clock.
    static LatencyProbe::Result
    measure(const QString &output, const QString &input, test::TrialSpan *span = nullptr);
    /// Whether a probe spoilt by sound faults was: the recording `reference` saw the server or
    /// the host hold the sound up while it ran. Prints what it saw.
    static bool faultHasACause(const test::ParecRecording &reference, test::TrialSpan span);
};

bool PulseLatencyProbeTest::faultHasACause(const test::ParecRecording &reference,
                                           test::TrialSpan span)
{
    span.flagged = true;
    const test::FlagJudgement judgement = test::judgeFlags({ span }, reference.disruptions());
    test::reportAgainstTheReference(QStringLiteral("a probe spoilt by sound faults: ")
                                    + judgement.summary());
    return judgement.flagsWithoutCause.empty();
}

LatencyProbe::Result
PulseLatencyProbeTest::measure(const QString &output, const QString &input, test::TrialSpan *span)
{
    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, output));
    session.setInput(std::make_unique<PulseAudioInput>(clock, input));
    AudioSession::setCurrent(&session);
    LatencyProbe::Result result;
    [&] {
        QVERIFY(session.startOutput().isOk());
        ORVA_WaveInDevice capture(clock);
        QVERIFY(capture.startCapture(session.input()));
        QTRY_VERIFY_WITH_TIMEOUT(session.areClocksSettled(), 5000);
        QTest::qWait(500);
        LatencyProbe probe(session);
        capture.setTap(&probe);
        if (span)
            span->fromUs = clock.nowUs();
        QVERIFY(probe.start());
        QTest::qWait(probe.durationMs());
        capture.setTap(nullptr);
        result = probe.finish();
        if (span)
            span->toUs = clock.nowUs();
        capture.stopCapture();
    }();
    AudioSession::setCurrent(nullptr);
    QString latencies;
    for (double ms : result.latenciesMs)
        latencies += QString::number(ms, 'f', 3) + QLatin1Char(' ');
    qInfo().noquote() << QStringLiteral("%1 of %2 clicks (%6 touched by faults), median %3 ms, "
                                        "spread %4 ms: %5")
                             .arg(result.heard)
                             .arg(result.clicks)
                             .arg(result.medianMs, 0, 'f', 3)
                             .arg(result.spreadMs, 0, 'f', 3)
                             .arg(latencies)
                             .arg(result.touched);
    return result;
}

void PulseLatencyProbeTest::monitorOfTheHeadphonesHasNoLatency()
{
    test::PulseServer server;
    ORVA_REQUIRE_SOUND(server.isRunning(), server.error());
    // A probe spoilt by sound faults says so and the operator measures again: so does this test,
    // up to three times, when a recording outside the program saw the sound held up.
    LatencyProbe::Result result;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        test::ParecRecording reference(
            QStringLiteral("headphones.monitor"), 44100, 2,
            server.filePath(QStringLiteral("reference%1.raw").arg(attempt)));
        QVERIFY(reference.isRunning());
        test::TrialSpan span;
        result = measure(QStringLiteral("headphones"), QStringLiteral("headphones.monitor"), &span);
        reference.stop();
        if (result.outcome != LatencyProbe::Outcome::SoundFault)
            break;
        QVERIFY2(faultHasACause(reference, span), "sound faults that the recording did not see");
    }
    if (result.outcome == LatencyProbe::Outcome::SoundFault)
        ORVA_SOUND_UNDECIDED(
            QStringLiteral("three probes spoilt by a host that held the sound up"));
    QCOMPARE(int(result.outcome), int(LatencyProbe::Outcome::Measured));
    // Every click that no sound fault touched comes back.
    QCOMPARE(result.heard + result.touched, result.clicks);
    QVERIFY2(std::abs(result.medianMs) < 0.5, qPrintable(QString::number(result.medianMs)));
}

void PulseLatencyProbeTest::delayedListenerOnOneClockIsMeasuredAsParecHearsIt()
{
    test::PulseServer server(test::PulseServer::Layout::OneClock, 300);
    ORVA_REQUIRE_SOUND(server.isRunning(), server.error());
    // A test spoilt by a sound fault says so, and the operator measures again: so does this one,
    // up to three times. Every result it gives must be right, and the last must be measured.
    LatencyProbe::Result result;
    std::vector<double> truth;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The room's monitor: what the client hears on the left, the microphone on the right.
        test::ParecRecording room(QStringLiteral("room.monitor"), 44100, 2,
                                  server.filePath(QStringLiteral("room%1.raw").arg(attempt)));
        QVERIFY(room.isRunning());
        test::TrialSpan span;
        result = measure(QStringLiteral("headphones"), QStringLiteral("voice.monitor"), &span);
        room.stop();
        const std::vector<qint64> clicks = test::soundOnsets(room.channel(0), 8000, 4410);
        const std::vector<qint64> heard = test::soundOnsets(room.channel(1), 8000, 4410);
        truth.clear();
        QString line;
        for (qint64 click : clicks) {
            const auto echo = std::upper_bound(heard.begin(), heard.end(), click);
            if (echo != heard.end() && *echo - click < 26460) { // within 600 ms
                truth.push_back(double(*echo - click) / 44.1);
                line += QString::number(truth.back(), 'f', 3) + QLatin1Char(' ');
            }
        }
        qInfo().noquote() << QStringLiteral("attempt %1, parec: %2").arg(attempt).arg(line);
        if (result.outcome != LatencyProbe::Outcome::SoundFault)
            break;
        QVERIFY2(faultHasACause(room, span), "sound faults that the recording did not see");
    }
    if (result.outcome == LatencyProbe::Outcome::SoundFault)
        ORVA_SOUND_UNDECIDED(
            QStringLiteral("three probes spoilt by a host that held the sound up"));
    QCOMPARE(int(result.outcome), int(LatencyProbe::Outcome::Measured));
    QCOMPARE(int(truth.size()), result.clicks);
    std::sort(truth.begin(), truth.end());
    const double truthMs = truth[truth.size() / 2];
    QCOMPARE(result.heard + result.touched, result.clicks);
    QVERIFY2(
        std::abs(result.medianMs - truthMs) <= 0.5,
        qPrintable(QStringLiteral("probe %1 ms, parec %2 ms").arg(result.medianMs).arg(truthMs)));
}

ORVA_SOUND_TEST_MAIN(PulseLatencyProbeTest)
#include "PulseLatencyProbeTest.moc"
