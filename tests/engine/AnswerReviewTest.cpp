// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerReview.h"

#include <QTest>

using namespace orva;

namespace {

// A fixed clock makes the log's time comparable with ==.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

/// One second of recording per answer: the syllable at 0.3 s, the voice key's trigger at
/// `trigger` and the acoustic onset, when found, at `onset` (samples).
StoredAnswer answer(int presentation, std::optional<qint64> trigger, std::optional<qint64> onset)
{
    StoredAnswer stored;
    // 44100 samples are one second at 44.1 kHz; 13230 below is 0.3 s of it.
    stored.samples.assign(44100, 0);
    stored.marks.presentation = presentation;
    stored.marks.syllableStart = 13230;
    stored.marks.voiceKey = trigger;
    stored.marks.acousticOnset = onset;
    stored.marks.kind = onset ? QStringLiteral("burst") : QStringLiteral("undecided");
    return stored;
}

/// Four recorded presentations: 1 right at 500 ms (its acoustic onset 441 samples = 10 ms before
/// the trigger), 2 without an answer, 3 wrong at 700 ms (onset undecided), 4 right at 600 ms (onset
/// 882 samples = 20 ms before the trigger).
AnswerReview review()
{
    // Reaction times 500, 2000, 700 and 600 ms with their verdicts; encoded() turns them into 500,
    // -2000, -700 and 600.
    std::vector<Measurement> measurements = {
        { 0, 500, Right }, { 1, 2000, NoAnswer }, { 2, 700, Wrong }, { 3, 600, Right }
    };
    AnswerSet set;
    // Trigger 35280 is 13230 + 22050, 500 ms after the syllable; the onset 34839 lies 441 samples
    // earlier.
    set.answers.push_back(answer(1, 35280, 34839));
    set.answers.push_back(answer(2, std::nullopt, std::nullopt));
    set.answers.push_back(answer(3, 40000, std::nullopt));
    // Onset 29118 is 882 samples (20 ms) before the trigger, so taking it makes 600 into 580.
    set.answers.push_back(answer(4, 30000, 29118));
    return AnswerReview(measurements, set, 2000, QStringLiteral("Dr. Berg"), [] { return kNow; });
}

// 2000 is passed to encoded() as in review(); a right answer stays positive, a wrong one turns
// negative, no answer gives -2000.
QList<int> encodedValues(const AnswerReview &reviewed)
{
    QList<int> values;
    for (const Measurement &measurement : reviewed.measurements())
        values.append(AnswerReview::encoded(measurement, 2000));
    return values;
}

} // namespace

class AnswerReviewTest : public QObject
{
    Q_OBJECT

private slots:
    void theMarkStartsAtTheStoredReactionTimeAndMovesByMs_data();
    void theMarkStartsAtTheStoredReactionTimeAndMovesByMs();
    void takingChangesOnlyWhatIsTaken_data();
    void takingChangesOnlyWhatIsTaken();
    void everyChangeIsLoggedWithWhoWhenOldAndNew();
    void theVoiceKeysValueComesBackAndItsMarkStays();
    void aSecondReviewStartsFromTheVoiceKeysValueInTheLog();
};

void AnswerReviewTest::theMarkStartsAtTheStoredReactionTimeAndMovesByMs_data()
{
    QTest::addColumn<QList<int>>("movesMs");
    QTest::addColumn<qint64>("mark");
    QTest::newRow("at the trigger") << QList<int>() << qint64(35280);
    // One millisecond moves the mark 44 samples (44.1 truncated), ten move it 441.
    QTest::newRow("1 ms later") << QList<int>({ 1 }) << qint64(35280 + 44);
    QTest::newRow("10 ms earlier") << QList<int>({ -10 }) << qint64(35280 - 441);
    // -441 + 44 + 441 - 44 = 0, back at the trigger.
    QTest::newRow("and back") << QList<int>({ -10, 1, 10, -1 }) << qint64(35280);
    // Moves are clamped to the recording: 44099 is its last sample, 0 its first.
    QTest::newRow("not past the end") << QList<int>({ 5000 }) << qint64(44099);
    QTest::newRow("not before the start") << QList<int>({ -5000 }) << qint64(0);
}

void AnswerReviewTest::theMarkStartsAtTheStoredReactionTimeAndMovesByMs()
{
    QFETCH(QList<int>, movesMs);
    QFETCH(qint64, mark);
    AnswerReview reviewed = review();
    QCOMPARE(reviewed.count(), 4);
    // The mark starts at the current answer's voice key trigger, 35280.
    QCOMPARE(reviewed.onsetMark(), 35280);
    for (int ms : movesMs)
        reviewed.moveMarkMs(ms);
    QCOMPARE(reviewed.onsetMark(), mark);
    QVERIFY(!reviewed.hasChanges()); // moving alone changes nothing
    QCOMPARE(encodedValues(reviewed), QList<int>({ 500, -2000, -700, 600 }));
}

void AnswerReviewTest::takingChangesOnlyWhatIsTaken_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("encoded");
    QTest::addColumn<int>("logRows");
    // -12 ms shifts the reaction time from 500 to 488 and writes one log row.
    QTest::newRow("the mark, 12 ms earlier")
        << "mark" << QList<int>({ 488, -2000, -700, 600 }) << 1;
    QTest::newRow("the acoustic onset") << "onset" << QList<int>({ 490, -2000, -700, 600 }) << 1;
    // Presentation 2 has no trigger and 3 no onset, so only 1 (500 to 490) and 4 (600 to 580)
    // change: two rows.
    QTest::newRow("every acoustic onset (no answer and undecided stay)")
        << "onset all" << QList<int>({ 490, -2000, -700, 580 }) << 2;
    // The values already come from the voice key, so taking it changes nothing and logs nothing.
    QTest::newRow("the voice key: no change")
        << "voice key" << QList<int>({ 500, -2000, -700, 600 }) << 0;
    QTest::newRow("verdict wrong") << "wrong" << QList<int>({ -500, -2000, -700, 600 }) << 1;
    QTest::newRow("verdict no answer") << "none" << QList<int>({ -2000, -2000, -700, 600 }) << 1;
}

void AnswerReviewTest::takingChangesOnlyWhatIsTaken()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, encoded);
    QFETCH(int, logRows);
    AnswerReview reviewed = review();
    if (action == "mark") {
        reviewed.moveMarkMs(-12);
        QVERIFY(reviewed.takeMark());
    } else if (action == "onset") {
        QVERIFY(reviewed.takeAcousticOnset());
    } else if (action == "onset all") {
        QCOMPARE(reviewed.takeAcousticOnsetForAll(), 2);
    } else if (action == "voice key") {
        QVERIFY(!reviewed.takeVoiceKey());
    } else if (action == "wrong") {
        QVERIFY(reviewed.setVerdict(Wrong));
    } else if (action == "none") {
        QVERIFY(reviewed.setVerdict(NoAnswer));
    }
    QCOMPARE(encodedValues(reviewed), encoded);
    QCOMPARE(int(reviewed.set().corrections.size()), logRows);
    QCOMPARE(reviewed.hasChanges(), logRows > 0);
    QCOMPARE(reviewed.current(), 0);
}

void AnswerReviewTest::everyChangeIsLoggedWithWhoWhenOldAndNew()
{
    AnswerReview reviewed = review();
    // Index 1 is presentation 2, which has no voice key trigger.
    reviewed.setCurrent(1); // no answer: no onset to take, but the verdict can change
    QVERIFY(!reviewed.takeMark());
    QVERIFY(!reviewed.takeAcousticOnset());
    // 26460 - 13230 = 13230 samples = 300 ms after the syllable; setting the mark alone writes no
    // row.
    reviewed.setMark(13230 + 13230); // 300 ms after the syllable start
    // Only the verdict change is logged, once, from -2000 to 300, which takes the reaction time
    // from the mark.
    QVERIFY(reviewed.setVerdict(Right));
    reviewed.setCurrent(2);
    // Presentation 3's onset is undecided, so nothing is taken.
    QVERIFY(!reviewed.takeAcousticOnset()); // undecided
    reviewed.setCurrent(3);
    QVERIFY(reviewed.takeAcousticOnset());

    QCOMPARE(encodedValues(reviewed), QList<int>({ 500, 300, -700, 580 }));
    const std::vector<MarkCorrection> &log = reviewed.set().corrections;
    QCOMPARE(log.size(), size_t(2));
    // A row holds the presentation number, the encoded old and new values as text, the reviewer
    // and the time.
    const MarkCorrection first { 2, "Messung", "-2000", "300", "Dr. Berg", kNow };
    const MarkCorrection second { 4, "Messung", "600", "580", "Dr. Berg", kNow };
    QCOMPARE(log[0], first);
    QCOMPARE(log[1], second);
}

void AnswerReviewTest::theVoiceKeysValueComesBackAndItsMarkStays()
{
    AnswerReview reviewed = review();
    QCOMPARE(reviewed.takeAcousticOnsetForAll(), 2);
    QCOMPARE(reviewed.takeVoiceKeyForAll(), 2);
    QCOMPARE(encodedValues(reviewed), QList<int>({ 500, -2000, -700, 600 }));
    // Two rows for the onsets, two for the way back to the voice key.
    QCOMPARE(reviewed.set().corrections.size(), size_t(4)); // the way back is logged as well
    // Compared with a fresh review, every voice key mark is as it was.
    for (const StoredAnswer &answer : reviewed.set().answers)
        QCOMPARE(answer.marks.voiceKey,
                 review().set().answers[size_t(answer.marks.presentation - 1)].marks.voiceKey);
}

void AnswerReviewTest::aSecondReviewStartsFromTheVoiceKeysValueInTheLog()
{
    AnswerReview first = review();
    QCOMPARE(first.takeAcousticOnsetForAll(), 2); // 500 -> 490, 600 -> 580
    first.setCurrent(3);
    first.moveMarkMs(-5);
    // The first review's log now holds three rows: two onsets and this mark.
    QVERIFY(first.takeMark()); // 580 -> 575

    // Saved and opened again: the run holds the corrected values, the log the way there.
    AnswerReview second(first.measurements(), first.set(), 2000, QStringLiteral("Dr. Kranz"),
                        [] { return kNow; });
    QCOMPARE(encodedValues(second), QList<int>({ 490, -2000, -700, 575 }));
    second.setCurrent(3);
    // 575 ms lies 25 ms before the voice key's 600; 25 * 44.1 = 1102.5, rounded to 1103 samples.
    QCOMPARE(second.onsetMark(), 30000 - 1103); // 575 ms: 25 ms before the voice key
    // The onset is 20 ms before the voice key, so 600 - 20 = 580, not 575 - 20.
    QVERIFY(second.takeAcousticOnset()); // measured from the voice key, not from 575
    QCOMPARE(second.measurements()[3].reactionTime, 580);
    // Presentations 1 (490 to 500) and 4 (580 to 600) return to the voice key's values.
    QCOMPARE(second.takeVoiceKeyForAll(), 2);
    QCOMPARE(encodedValues(second), QList<int>({ 500, -2000, -700, 600 }));
    // Three rows carried over from the first review plus this onset and the two returns.
    QCOMPARE(second.set().corrections.size(), size_t(3 + 3));
    QCOMPARE(second.set().corrections.back().who, QStringLiteral("Dr. Kranz"));
}

QTEST_GUILESS_MAIN(AnswerReviewTest)
#include "AnswerReviewTest.moc"
