// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerKeeping.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace orva;

namespace {

constexpr qint64 kRate = 44100;

/// A room's quiet noise with a vowel (a 180 Hz tone at -12 dBFS) from `voiceFrame` for 250 ms:
/// the acoustic onset is `voiceFrame` by construction.
std::vector<qint16> roomWithVowel(qint64 frames, qint64 voiceFrame)
{
    // The same seed on every call gives every call the same noise, so the test can splice two
    // recordings at 3 s with no jump in the noise; only the vowel's place differs.
    std::vector<qint16> samples(size_t(frames), 0);
    quint32 state = 12345;
    for (qint64 i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        // state >> 16 is 0..65535, so % 21 - 10 is -10..10, far below the 328 that triggerOf looks
        // for; noise alone never fires it.
        double value = (int(state >> 16) % 21) - 10; // about -70 dBFS
        if (i >= voiceFrame && i < voiceFrame + kRate / 4)
            value += 8000 * std::sin(2 * M_PI * 180 * double(i - voiceFrame) / kRate);
        samples[size_t(i)] = qint16(std::lround(value));
    }
    return samples;
}

/// The first sample at the voice key's default threshold (-40 dBFS) from `from` on.
qint64 triggerOf(const std::vector<qint16> &samples, qint64 from)
{
    // 328 is about 32768 / 100, i.e. -40 dBFS; no sample at or above it gives -1.
    for (qint64 i = from; i < qint64(samples.size()); ++i)
        if (std::abs(int(samples[size_t(i)])) >= 328)
            return i;
    return -1;
}

/// Feeds `samples` (input frames 0 …) to the sink in device-sized pieces, from `from` to `to`.
void feed(CaptureSink &sink, const std::vector<qint16> &samples, qint64 from, qint64 to)
{
    // 441 frames are 10 ms at 44.1 kHz; the last piece is cut to what is left. The first argument
    // is the absolute input frame, so all pieces lie on one timeline.
    for (qint64 i = from; i < to; i += 441)
        sink.samplesCaptured(i, samples.data() + i, std::min<qint64>(441, to - i));
}

} // namespace

class AnswerKeepingTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsEachAnswerWithItsMarksOnTheVoiceKeysTimeline_data();
    void keepsEachAnswerWithItsMarksOnTheVoiceKeysTimeline();
    void aNewRunDropsThePreviousAnswers();
};

void AnswerKeepingTest::keepsEachAnswerWithItsMarksOnTheVoiceKeysTimeline_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("recording on") << true << false << QList<int>({ 3, 4 });
    QTest::newRow("recording off: nothing") << false << false << QList<int>();
    QTest::newRow("a rejected presentation is not kept") << true << true << QList<int>({ 4 });
}

void AnswerKeepingTest::keepsEachAnswerWithItsMarksOnTheVoiceKeysTimeline()
{
    QFETCH(bool, enabled);
    QFETCH(bool, cancelFirst);
    QFETCH(QList<int>, kept);

    // Two presentations, 3 s apart; the answers begin 412 ms and 655 ms after their syllables.
    const qint64 starts[] = { kRate, 4 * kRate };
    // 412 * 44100 / 1000 = 18169 (truncated) and 655 * 44100 / 1000 = 28885, so the voices begin
    // at frames 62269 and 205285.
    const qint64 voices[] = { starts[0] + 412 * kRate / 1000, starts[1] + 655 * kRate / 1000 };
    std::vector<qint16> samples = roomWithVowel(7 * kRate, voices[0]);
    const std::vector<qint16> second = roomWithVowel(7 * kRate, voices[1]);
    // The first vowel ends at 62269 + 11025 = 73294, before the splice at 132300; the second
    // begins after it, so both stay in the mixed recording.
    for (qint64 i = 3 * kRate; i < 7 * kRate; ++i)
        samples[size_t(i)] = second[size_t(i)];

    AnswerKeeping keeping;
    keeping.setEnabled(enabled);
    // Counts answerKept emissions, which must match the answers left in the set.
    QSignalSpy keptSignals(&keeping, &AnswerKeeping::answerKept);
    CaptureSink &sink = keeping.captureSink();
    qint64 fed = 0;
    for (int p = 0; p < 2; ++p) {
        const qint64 trigger = triggerOf(samples, voices[p]);
        // The run learns of the syllable's start a little after it, as it does.
        feed(sink, samples, fed, starts[p] + 2000);
        keeping.syllableStarted(3 + p, starts[p]);
        QCOMPARE(keeping.isRecording(), enabled);
        // The key is reported only once 300 frames past its trigger have been captured.
        feed(sink, samples, starts[p] + 2000, trigger + 300);
        keeping.voiceKeyFired(trigger);
        if (p == 0 && cancelFirst)
            keeping.presentationCancelled();
        else
            keeping.answerEnded(starts[p] + 2 * kRate);
        // The next round feeds on from here, so each frame reaches the sink once and in order.
        fed = trigger + 300;
    }
    // The second answer ends at starts[1] + 2 s = 264600, below 7 s = 308700, so every kept answer
    // is complete before the wait.
    feed(sink, samples, fed, qint64(samples.size()));
    keeping.waitForAnalyses();

    QCOMPARE(keeping.pendingAnalyses(), 0);
    QCOMPARE(keeping.answers().answers.size(), size_t(kept.size()));
    QCOMPARE(keptSignals.count(), kept.size());
    for (int i = 0; i < kept.size(); ++i) {
        const StoredAnswer &answer = keeping.answers().answers[size_t(i)];
        // Presentations 3 and 4 were numbered 3 + p, so p is back at 0 or 1.
        const int p = kept[i] - 3;
        // Every mark is stored relative to the answer's first frame, not to the input's timeline.
        const qint64 first = starts[p] - AnswerRecorder::kPreRollFrames;
        QCOMPARE(answer.marks.presentation, kept[i]);
        QCOMPARE(answer.marks.syllableStart, starts[p] - first);
        QCOMPARE(answer.marks.voiceKey, std::optional(triggerOf(samples, voices[p]) - first));
        // The answer runs from the pre-roll to answerEnded: kPreRollFrames plus 2 s.
        QCOMPARE(qint64(answer.samples.size()), starts[p] + 2 * kRate - first);
        // A sample 100 frames into the vowel matches the input, proving the copy is aligned to the
        // frame.
        QCOMPARE(answer.samples[size_t(voices[p] + 100 - first)], samples[size_t(voices[p] + 100)]);
        QVERIFY(answer.marks.acousticOnset.has_value());
        // 3 ms at 44.1 kHz is 132 frames either side of the constructed onset.
        QVERIFY2(std::abs(*answer.marks.acousticOnset - (voices[p] - first)) <= 3 * kRate / 1000,
                 qPrintable(QString::number(*answer.marks.acousticOnset - (voices[p] - first))));
        QCOMPARE(answer.marks.kind, QStringLiteral("voicing"));
    }
}

void AnswerKeepingTest::aNewRunDropsThePreviousAnswers()
{
    AnswerKeeping keeping;
    AnswerSet set;
    set.answers.resize(2);
    set.corrections.resize(1);
    keeping.setAnswers(set);
    QCOMPARE(keeping.answers().answers.size(), size_t(2));
    // A syllable is announced before startRun, so the new run must drop whatever that may have
    // started besides the loaded answers.
    std::vector<qint16> samples = roomWithVowel(kRate, kRate / 2);
    feed(keeping.captureSink(), samples, 0, kRate / 2);
    keeping.syllableStarted(1, kRate / 4);
    keeping.startRun();
    QVERIFY(!keeping.isRecording());
    QVERIFY(keeping.answers().answers.empty());
    QVERIFY(keeping.answers().corrections.empty());
}

QTEST_GUILESS_MAIN(AnswerKeepingTest)
#include "AnswerKeepingTest.moc"
