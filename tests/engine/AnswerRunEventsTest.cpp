// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerRunEvents.h"

#include "engine/AnswerKeeping.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/StringTable.h"

#include <QTest>

using namespace orva;
using namespace orva::test;

namespace {

/// An input whose frame f entered at 10 s + f / 44.1 kHz on the program clock.
constexpr qint64 kInputStartUs = 10'000'000;

std::optional<qint64> frameAt(qint64 us)
{
    return (us - kInputStartUs) * 44100 / 1'000'000;
}

/// A pre-test of twelve syllables whose answers come `answerMs` after each syllable, with the
/// microphone's samples (quiet, a tone from the answer on) fed as the clock goes.
struct Session
{
    Session()
    {
        clock.setUs(kInputStartUs + 1'000'000);
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
        experiment.client().setLastName(QStringLiteral("Meier"));
        experiment.client().setFirstName(QStringLiteral("Anna"));
        events.setNext(nullptr);
        controller.setEvents(&events);
        controller.setProgramState(ProgramState::Idle);
    }

    /// Feeds the microphone up to the clock's now: a tone while `loud`.
    void feedUntilNow(bool loud)
    {
        const qint64 until = *frameAt(clock.nowUs());
        std::vector<qint16> samples(size_t(std::max<qint64>(0, until - fed)), 0);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = loud ? qint16(((fed + qint64(i)) / 50) % 2 ? 6000 : -6000) : qint16(0);
        keeping.captureSink().samplesCaptured(fed, samples.data(), qint64(samples.size()));
        fed = until;
    }

    void runPreTest(int answerMs, QList<int> rejected)
    {
        controller.onStartPreTest();
        output.advanceMs(2250);
        int presented = 0;
        while (controller.programState() != ProgramState::ExpCompleted && presented < 40) {
            ++presented;
            clock.setUs(controller.syllableStartUs() + qint64(answerMs) * 1000);
            feedUntilNow(false);
            events.voiceKeyHeard(*frameAt(clock.nowUs())); // the capture hears it first
            controller.onAudioInput(clock.nowUs());
            if (rejected.removeOne(presented))
                controller.onReject();
            const qint64 before = clock.nowUs();
            output.advanceMs(output.msUntil("wait"));
            const qint64 after = clock.nowUs();
            clock.setUs(before);
            feedUntilNow(true);
            clock.setUs(after);
            feedUntilNow(true);
        }
        clock.setUs(clock.nowUs() + 3'000'000);
        feedUntilNow(false);
        keeping.waitForAnalyses();
    }

    ManualClock clock;
    ScriptedRunOutput output { clock };
    RecordingMessageBoxes boxes;
    ORVA_Experiment experiment;
    RunController controller { experiment, output, clock, boxes, StringTable::german() };
    AnswerKeeping keeping;
    bool record = true;
    AnswerRunEvents events { keeping, controller, experiment,
                             clock,   frameAt,    [this] {
                                return record; } };
    qint64 fed = 0;
};

} // namespace

/// The answers of a run, recorded through the run controller's events on the input's timeline.
class AnswerRunEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachMeasurementGetsItsAnswerWithTheVoiceKeyWhereItFired_data();
    void eachMeasurementGetsItsAnswerWithTheVoiceKeyWhereItFired();
};

void AnswerRunEventsTest::eachMeasurementGetsItsAnswerWithTheVoiceKeyWhereItFired_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<QList<int>>("rejected");
    QTest::addColumn<int>("answers");
    QTest::newRow("recording on") << true << QList<int>() << 12;
    QTest::newRow("recording off") << false << QList<int>() << 0;
    QTest::newRow("a rejected syllable comes again; one answer each")
        << true << QList<int>({ 3 }) << 12;
}

void AnswerRunEventsTest::eachMeasurementGetsItsAnswerWithTheVoiceKeyWhereItFired()
{
    QFETCH(bool, record);
    QFETCH(QList<int>, rejected);
    QFETCH(int, answers);
    Session session;
    session.record = record;
    session.runPreTest(612, rejected);
    QCOMPARE(session.controller.runState(), RunState::Finished);
    const std::vector<StoredAnswer> &kept = session.keeping.answers().answers;
    QCOMPARE(int(kept.size()), answers);
    for (int i = 0; i < answers; ++i) {
        const AnswerMarks &marks = kept[size_t(i)].marks;
        QCOMPARE(marks.presentation, i + 1);
        QVERIFY(marks.voiceKey.has_value());
        // 612 ms on the input's timeline, to the frame (the two stamps round apart by one).
        QVERIFY2(std::abs(*marks.voiceKey - marks.syllableStart - 612 * 441 / 10) <= 1,
                 qPrintable(QString::number(*marks.voiceKey - marks.syllableStart)));
        QCOMPARE(session.experiment.sequence().at(i).reactionTime, 612);
    }
}

QTEST_GUILESS_MAIN(AnswerRunEventsTest)
#include "AnswerRunEventsTest.moc"
