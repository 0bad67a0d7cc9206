// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AnswerRecorder.h"

#include "OnsetTrialRun.h"
#include "audio/ORVA_WaveInDevice.h"
#include "fakes/ExactAudioInput.h"
#include "fakes/ManualClock.h"

#include <QTest>

#include <thread>

using namespace orva;

namespace {

/// The sample every input frame carries in these tests: the frame itself, folded into 16 bits
/// and kept under the voice key's threshold, so that each sample says which frame it is.
qint16 quietSampleOf(qint64 frame)
{
    // For frames from 0 up this gives -150 to 150 and repeats every 301 frames: frame 0 is -150,
    // 150 is 0, 300 is 150 and 301 is -150 again. Every value stays far below the 12000 used as
    // the loud sample.
    return qint16(frame % 301 - 150);
}

std::vector<qint16> quietFrames(qint64 firstFrame, qint64 count)
{
    // Holds samples for frames firstFrame up to firstFrame + count - 1; a count of 0 or less gives
    // none.
    std::vector<qint16> samples;
    for (qint64 frame = firstFrame; frame < firstFrame + count; ++frame)
        samples.push_back(quietSampleOf(frame));
    return samples;
}

/// Whether every sample of `answer` is the one of its frame, gaps aside.
bool onItsTimeline(const RecordedAnswer &answer, qint64 except = -1)
{
    // Frame `except` is skipped, so a test can plant one loud sample; the default -1 skips
    // nothing, since these frames start at 0.
    for (qint64 i = 0; i < qint64(answer.samples.size()); ++i)
        if (answer.firstFrame + i != except
            && answer.samples[size_t(i)] != quietSampleOf(answer.firstFrame + i))
            return false;
    return true;
}

void feed(AnswerRecorder &recorder, qint64 firstFrame, qint64 count, qint64 period = 441)
{
    // Hands the frames over in chunks of `period` with contiguous frame numbers, the last one
    // shorter: a count of 1000 at 441 gives 441, 441 and 118. A count of 0 or less hands over
    // nothing.
    const std::vector<qint16> samples = quietFrames(firstFrame, count);
    for (qint64 i = 0; i < count; i += period)
        recorder.samplesCaptured(firstFrame + i, samples.data() + i, std::min(period, count - i));
}

} // namespace

class AnswerRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void marksFallOnTheVoiceKeysTimeline_data();
    void marksFallOnTheVoiceKeysTimeline();
    void reachesBackAPreRollBeforeTheSyllable_data();
    void reachesBackAPreRollBeforeTheSyllable();
    void keepsEachFrameInItsPlaceAcrossAGap();
    void closesAnAnswerThatIsNeverEnded();
    void handsAnswersOverBetweenThreads();
};

void AnswerRecorderTest::marksFallOnTheVoiceKeysTimeline_data()
{
    QTest::addColumn<qint64>("sessionFrame"); // the input frame the run begins at
    QTest::addColumn<qint64>("period"); // frames per hand-over from the device
    QTest::addColumn<qint64>("loudAfterMs"); // the loud sample, after the syllable start
    // 441 frames make 10 ms here, the same 44.1 frames per millisecond that turn loudAfterMs into
    // frames below.
    QTest::newRow("session start, periods of 10 ms") << qint64(0) << qint64(441) << qint64(400);
    QTest::newRow("an hour in, one frame at a time")
        << qint64(158'760'000) << qint64(1) << qint64(321);
    QTest::newRow("periods of 1024, the last of a buffer")
        << qint64(44'100 * 61 + 17) << qint64(1024) << qint64(1000);
}

void AnswerRecorderTest::marksFallOnTheVoiceKeysTimeline()
{
    QFETCH(qint64, sessionFrame);
    QFETCH(qint64, period);
    QFETCH(qint64, loudAfterMs);
    test::ManualClock clock;
    test::ExactAudioInput input;
    ORVA_WaveInDevice device(clock);
    QVERIFY(device.startCapture(&input));
    AnswerRecorder recorder;
    device.setTap(&recorder);
    std::optional<qint64> trigger;
    device.setOnsetHandler([&](qint64 us) {
        if (!trigger)
            trigger = test::frameOfStamp(input, us);
    });

    // The syllable starts a full pre-roll plus 5000 frames into the run, so the frames before it
    // have been captured. The loud frame lies loudAfterMs later: 400 ms puts it 17640 frames
    // after.
    const qint64 syllableStart = sessionFrame + AnswerRecorder::kPreRollFrames + 5000;
    const qint64 loudFrame = syllableStart + loudAfterMs * 441 / 10;
    std::vector<qint16> samples = quietFrames(sessionFrame, 3 * 44100);
    samples[size_t(loudFrame - sessionFrame)] = 12000;
    // The first part runs 1000 frames past the syllable start before beginAnswer, so the answer
    // begins late and has to reach back into frames already captured.
    const qint64 half = syllableStart - sessionFrame + 1000;
    for (qint64 i = 0; i < half; i += period)
        input.deliver(sessionFrame + i, samples.data() + i, std::min(period, half - i));
    recorder.beginAnswer(syllableStart); // when the syllable has left, a little later
    for (qint64 i = half; i < qint64(samples.size()); i += period)
        input.deliver(sessionFrame + i, samples.data() + i,
                      std::min(period, qint64(samples.size()) - i));
    // Lets the device's queued buffers reach this thread, where the onset handler runs and sets
    // trigger.
    QCoreApplication::processEvents();
    QVERIFY(trigger.has_value());
    // frameOfStamp turns the onset's microsecond stamp back into an input frame, which is what
    // markVoiceKey takes.
    recorder.markVoiceKey(*trigger);
    recorder.endAnswer(syllableStart + 2 * 44100);
    device.setTap(nullptr);

    const std::optional<RecordedAnswer> answer = recorder.takeFinished();
    QVERIFY(answer.has_value());
    QCOMPARE(*trigger, loudFrame); // the voice key's onset is the loud sample's frame
    QCOMPARE(answer->voiceKeyFrame, std::optional<qint64>(loudFrame));
    // The voice key's index in the answer holds the planted sample, which is why the check below
    // skips loudFrame.
    QCOMPARE(answer->samples[size_t(answer->indexOf(*answer->voiceKeyFrame))], qint16(12000));
    // The syllable start sits exactly kPreRollFrames into the answer, so the answer starts one
    // full pre-roll before it.
    QCOMPARE(answer->indexOf(answer->syllableStartFrame), AnswerRecorder::kPreRollFrames);
    QCOMPARE(answer->endFrame(), syllableStart + 2 * 44100);
    QCOMPARE(answer->missingFrames, qint64(0));
    QVERIFY(onItsTimeline(*answer, loudFrame));
    // takeFinished hands an answer over only once; a second call comes back empty.
    QVERIFY(!recorder.takeFinished());
}

void AnswerRecorderTest::reachesBackAPreRollBeforeTheSyllable_data()
{
    QTest::addColumn<qint64>("capturedBefore"); // frames captured before the syllable start
    QTest::addColumn<qint64>("beganAfter"); // frames captured after it when the answer began
    QTest::addColumn<qint64>("preRoll"); // frames of it in the answer
    const qint64 full = AnswerRecorder::kPreRollFrames;
    QTest::newRow("ten seconds of capture before") << qint64(441'000) << qint64(0) << full;
    QTest::newRow("begun late: the ring still holds it") << qint64(441'000) << qint64(2000) << full;
    QTest::newRow("begun too late for the ring")
        << qint64(441'000) << AnswerRecorder::kLateBeginFrames + 1000 << full - 1000;
    QTest::newRow("begun ahead of the syllable") << qint64(441'000) << qint64(-3000) << full;
    QTest::newRow("the capture has just started") << qint64(5000) << qint64(0) << qint64(5000);
    QTest::newRow("nothing captured yet") << qint64(0) << qint64(-1000) << qint64(0);
}

void AnswerRecorderTest::reachesBackAPreRollBeforeTheSyllable()
{
    QFETCH(qint64, capturedBefore);
    QFETCH(qint64, beganAfter);
    QFETCH(qint64, preRoll);
    AnswerRecorder recorder;
    const qint64 start = 1'000'000;
    const qint64 began = start + beganAfter;
    // Feeds from the capture's first frame up to `began`. A negative beganAfter stops the feed
    // short of the syllable start, 3000 frames before it in the "ahead" row. With nothing captured
    // and -1000, the count is negative and nothing is fed.
    feed(recorder, start - capturedBefore, began - (start - capturedBefore));
    recorder.beginAnswer(start);
    // Goes on from `began`, or from the capture's first frame when that is later: in "nothing
    // captured yet" that is the syllable start itself. The 44100 frames reach well past the end at
    // start + 22050.
    feed(recorder, std::max(began, start - capturedBefore), 44100);
    recorder.endAnswer(start + 22050);
    const std::optional<RecordedAnswer> answer = recorder.takeFinished();
    QVERIFY(answer.has_value());
    QCOMPARE(answer->indexOf(start), preRoll);
    // Every frame of the pre-roll that could not be had is counted: with only 5000 captured,
    // kPreRollFrames - 5000 are missing.
    QCOMPARE(answer->missingFrames, AnswerRecorder::kPreRollFrames - preRoll);
    QCOMPARE(answer->endFrame(), start + 22050);
    QVERIFY(onItsTimeline(*answer));
}

void AnswerRecorderTest::keepsEachFrameInItsPlaceAcrossAGap()
{
    AnswerRecorder recorder;
    feed(recorder, 0, 44100);
    recorder.beginAnswer(44100);
    feed(recorder, 44100, 1000);
    // Frames 45100 to 45599 never arrive.
    feed(recorder, 44100 + 1500, 30000); // 500 frames lost in the device
    recorder.endAnswer(44100 + 20000);
    const std::optional<RecordedAnswer> answer = recorder.takeFinished();
    QVERIFY(answer.has_value());
    QCOMPARE(answer->missingFrames, qint64(500));
    QCOMPARE(answer->samples[size_t(answer->indexOf(44100 + 1200))], qint16(0));
    // The gap is kept, not closed up: frames after it still sit at their own index from
    // firstFrame, which this check and the next confirm.
    QCOMPARE(answer->samples[size_t(answer->indexOf(44100 + 1500))], quietSampleOf(44100 + 1500));
    QCOMPARE(answer->samples[size_t(answer->indexOf(44100 + 19999))], quietSampleOf(44100 + 19999));
}

void AnswerRecorderTest::closesAnAnswerThatIsNeverEnded()
{
    // The 100 given here is what comes back as missingFrames below, for an answer begun at frame
    // 0.
    AnswerRecorder recorder(100);
    recorder.beginAnswer(0);
    QVERIFY(recorder.isAnswerOpen());
    // One-second chunks fed past kMaxAnswerFrames + 5000: the answer must close by itself, at
    // exactly kMaxAnswerFrames samples.
    feed(recorder, 0, AnswerRecorder::kMaxAnswerFrames + 5000, 44100);
    QVERIFY(!recorder.isAnswerOpen());
    const std::optional<RecordedAnswer> answer = recorder.takeFinished();
    QVERIFY(answer.has_value());
    QCOMPARE(qint64(answer->samples.size()), AnswerRecorder::kMaxAnswerFrames);
    // Begun before anything was captured, with no frames before 0: the pre-roll is missing, not
    // made up.
    QCOMPARE(answer->firstFrame, qint64(0));
    QCOMPARE(answer->missingFrames, qint64(100));
    QVERIFY(onItsTimeline(*answer));
    recorder.beginAnswer(AnswerRecorder::kMaxAnswerFrames + 6000);
    recorder.cancelAnswer();
    // These frames cover the cancelled begin at kMaxAnswerFrames + 6000, so the check below proves
    // that cancelling, not missing data, keeps it back.
    feed(recorder, AnswerRecorder::kMaxAnswerFrames + 5000, 10000);
    QVERIFY(!recorder.takeFinished()); // a cancelled answer is not handed over
}

void AnswerRecorderTest::handsAnswersOverBetweenThreads()
{
    AnswerRecorder recorder;
    const qint64 total = 44100 * 20;
    std::atomic<qint64> arrived { 0 };
    // The device runs on up to here; the test moves it on after each syllable start, as a
    // syllable leaves before its answer is spoken.
    std::atomic<qint64> allowed { 44100 };
    std::thread device([&] {
        const std::vector<qint16> samples = quietFrames(0, total);
        for (qint64 i = 0; i < total; i += 441) {
            // The device thread hands over a 441-frame chunk only while its end stays within
            // allowed, so no answer is begun after its frames have already gone past.
            while (i + 441 > allowed.load())
                std::this_thread::yield();
            recorder.samplesCaptured(i, samples.data() + i, 441);
            arrived.store(i + 441);
        }
    });
    // Answers of 1.5 s every 2 s, begun and ended while the device thread delivers.
    std::vector<RecordedAnswer> answers;
    // Starts at 44100 and steps by 88200 while start + 88200 stays within 882000: k = 0 to 8, the
    // nine answers checked below.
    for (qint64 start = 44100; start + 2 * 44100 <= total; start += 2 * 44100) {
        while (arrived.load() < start)
            std::this_thread::yield();
        recorder.beginAnswer(start);
        allowed.store(start + 2 * 44100);
        recorder.endAnswer(start + 66150);
        // Waits for one chunk past the end, so the closed answer is finished before takeFinished
        // drains it.
        while (arrived.load() < start + 66150 + 441)
            std::this_thread::yield();
        while (auto answer = recorder.takeFinished())
            answers.push_back(std::move(*answer));
    }
    // The last loop pass leaves allowed at 837900; without lifting it to total, the device thread
    // would yield forever and join would never return.
    allowed.store(total);
    device.join();
    QCOMPARE(int(answers.size()), 9);
    for (const RecordedAnswer &answer : answers) {
        // Each answer begins once the frames up to its start have arrived, so its full pre-roll is
        // there.
        QCOMPARE(answer.indexOf(answer.syllableStartFrame), AnswerRecorder::kPreRollFrames);
        QCOMPARE(answer.endFrame(), answer.syllableStartFrame + 66150);
        QVERIFY(onItsTimeline(answer));
    }
}

QTEST_GUILESS_MAIN(AnswerRecorderTest)
#include "AnswerRecorderTest.moc"
