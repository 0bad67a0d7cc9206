// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/backends/pipewire/PipeWireAudio.h"
#include "audio/backends/pulse/PulseAudio.h"
#include "fakes/ManualClock.h"

#include <QTest>

#include <type_traits>

using namespace orva;

namespace {

/// What a device answers that its direction does not change, and the name it gives the log.
struct Answers
{
    // Each field starts at the opposite of what the test expects, true or -1, so a field the
    // helper fails to fill makes the check fail.
    bool running = true;
    bool timed = true;
    bool settled = true;
    bool stalled = true;
    qint64 discontinuities = -1;
    QString description;
};

template<typename Device> Answers answersOf(Device &device)
{
    device.stop(); // a device that never started stops harmlessly, and again when destroyed
    Answers answers;
    answers.running = device.isRunning();
    answers.timed = device.frameTimeUs(0).has_value();
    answers.settled = device.isClockSettled();
    answers.stalled = device.isStalled();
    // Chosen at compile time: outputs report underflowCount, inputs overflowCount. The branch not
    // taken is not instantiated, so each device type needs only its own accessor.
    if constexpr (std::is_base_of_v<AudioOutput, Device>)
        answers.discontinuities = device.underflowCount();
    else
        answers.discontinuities = device.overflowCount();
    answers.description = device.description();
    return answers;
}

// Only "pulse" selects PulseAudio; any other backend string selects PipeWire. Each device is
// destroyed on return after its answers are copied, so destroying a stopped device is exercised
// too.
Answers answersOf(const QString &backend, bool playback, const QString &name, const Clock &clock)
{
    if (backend == QLatin1String("pulse") && playback) {
        PulseAudioOutput device(clock, name);
        return answersOf(device);
    }
    if (backend == QLatin1String("pulse")) {
        PulseAudioInput device(clock, name);
        return answersOf(device);
    }
    if (playback) {
        PipeWireAudioOutput device(clock, name);
        return answersOf(device);
    }
    PipeWireAudioInput device(clock, name);
    return answersOf(device);
}

} // namespace

/// The sound servers' devices before they ever start, without a server: the playback and the
/// capture device of each backend share their accessors, and must still name their direction.
class BackendDevicesTest : public QObject
{
    Q_OBJECT

private slots:
    void aDeviceNeverStartedIsStoppedAndNamed_data();
    void aDeviceNeverStartedIsStoppedAndNamed();
};

void BackendDevicesTest::aDeviceNeverStartedIsStoppedAndNamed_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("playback");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // An empty name shows as "(default)" in the description.
    QTest::newRow("libpulse playback, default") << "pulse" << true << ""
                                                << "PulseAudio sink (default)";
    QTest::newRow("libpulse capture, named") << "pulse" << false << "headphones.monitor"
                                             << "PulseAudio source headphones.monitor";
    QTest::newRow("PipeWire playback, named") << "pipewire" << true << "headphones"
                                              << "PipeWire sink headphones";
    QTest::newRow("PipeWire capture, default") << "pipewire" << false << ""
                                               << "PipeWire source (default)";
}

void BackendDevicesTest::aDeviceNeverStartedIsStoppedAndNamed()
{
    QFETCH(QString, backend);
    QFETCH(bool, playback);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const test::ManualClock clock;
    const Answers answers = answersOf(backend, playback, name, clock);
    QVERIFY(!answers.running);
    QVERIFY(!answers.timed);
    QVERIFY(!answers.settled);
    QVERIFY(!answers.stalled);
    // A device that never started has counted no underflow or overflow.
    QCOMPARE(answers.discontinuities, 0);
    QCOMPARE(answers.description, description);
}

QTEST_GUILESS_MAIN(BackendDevicesTest)
#include "BackendDevicesTest.moc"
