// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"
#include "SoundVerdict.h"
#include "WavBytes.h"
#include "audio/AudioSession.h"
#include "audio/ORVA_Wave.h"
#include "audio/backends/pulse/PulseAudio.h"
#include "support/Clock.h"

#include <QTest>

#include <atomic>

using namespace orva;
using orva::test::WavBytes;

namespace {

/// Counts what the capture delivers, on libpulse's thread.
class CountingSink final : public CaptureSink
{
public:
    void samplesCaptured(qint64 firstFrame, const qint16 *, qint64 count) override
    {
        frames.fetch_add(count);
        lastEnd.store(firstFrame + count);
    }
    std::atomic<qint64> frames { 0 };
    std::atomic<qint64> lastEnd { 0 };
};

} // namespace

/// Devices stopped and started again while sound flows, as a capture that comes back after its
/// server went away: every start delivers again, and the frames go on counting. (Data the server
/// had already sent for a stream being closed may still arrive after our side let go of it; that
/// happens rarely, on a busy machine, so this test exercises the path but cannot force it.)
class PulseStartStopTest : public QObject
{
    Q_OBJECT

private slots:
    void stoppingWhileSoundFlowsIsSafe();
};

void PulseStartStopTest::stoppingWhileSoundFlowsIsSafe()
{
    test::PulseServer server;
    ORVA_REQUIRE_SOUND(server.isRunning(), server.error());
    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, QStringLiteral("headphones")));
    AudioSession::setCurrent(&session);
    QVERIFY(session.startOutput().isOk());
    ORVA_Wave tone;
    (void)tone.setFormat(44100, 16);
    tone.appendBlock(WavBytes::samples16(QList<qint16>(4410, 10000)));
    tone.play(true, false); // sounds until the end of the test

    PulseAudioInput input(clock, QStringLiteral("headphones.monitor"));
    CountingSink sink;
    qint64 lastEnd = 0;
    for (int cycle = 0; cycle < 60; ++cycle) {
        QVERIFY(input.start(sink).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(sink.lastEnd.load() > lastEnd, 2000);
        input.stop();
        lastEnd = sink.lastEnd.load();
        // The output is stopped and started too, now and then, mid-sound.
        if (cycle % 10 == 9) {
            session.output()->stop();
            QVERIFY(session.startOutput().isOk());
        }
    }
    // Frames go on counting over every start: none repeats.
    QCOMPARE(sink.frames.load(), sink.lastEnd.load());
    tone.stop();
    AudioSession::setCurrent(nullptr);
}

ORVA_SOUND_TEST_MAIN(PulseStartStopTest)
#include "PulseStartStopTest.moc"
