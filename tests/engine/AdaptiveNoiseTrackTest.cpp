// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AdaptiveNoiseTrack.h"

#include <QTest>

using namespace orva;

namespace {

using Answer = AdaptiveNoiseTrack::Answer;

// "R" right, "W" wrong, "N" no answer, "X" rejected or discarded; blanks only group the text.
AdaptiveNoiseTrack run(int startDb, const QString &answers)
{
    // Feeds each letter of the string to a new track. Any other character, such as the blanks, is
    // skipped.
    AdaptiveNoiseTrack track(startDb);
    for (const QChar c : answers) {
        if (c == u'R')
            track.record(Answer::Right);
        else if (c == u'W')
            track.record(Answer::Wrong);
        else if (c == u'N')
            track.record(Answer::NoAnswer);
        else if (c == u'X')
            track.record(Answer::NotJudged);
    }
    return track;
}

// Keeps only the level of each reversal, in order.
QList<int> reversalLevels(const QList<AdaptiveNoiseTrack::Reversal> &reversals)
{
    QList<int> levels;
    for (const AdaptiveNoiseTrack::Reversal &reversal : reversals)
        levels << reversal.levelDb;
    return levels;
}

// Four reversals with 2 dB steps around -19 dB from -20 dB, then 1 dB steps.
const QString kFourReversals = QStringLiteral("RR W RR W RR");

} // namespace

// Each row checks the track rules directly on AdaptiveNoiseTrack, without a run or a client.
class AdaptiveNoiseTrackTest : public QObject
{
    Q_OBJECT

private slots:
    void movesByTheRule_data();
    void movesByTheRule();
    void thresholdIsTheMeanOfAnEvenNumberOfLateReversals_data();
    void thresholdIsTheMeanOfAnEvenNumberOfLateReversals();
    void startsBelowTheLastThreshold_data();
    void startsBelowTheLastThreshold();
    void replayOfTheResultsGivesTheSameTrack();
    void reversalsRecordWhereTheTrackTurned();
    void storedTrackShowsItsReversals();
};

// levels holds the level each judged answer was played at, nextDb the level for the next syllable,
// and reversals how many turns were recorded.
void AdaptiveNoiseTrackTest::movesByTheRule_data()
{
    QTest::addColumn<int>("startDb");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<int>("nextDb");
    QTest::addColumn<int>("reversals");

    QTest::newRow("no answer yet") << -20 << "" << QList<int> {} << -20 << 0;
    QTest::newRow("one right: no step") << -20 << "R" << QList<int> { -20 } << -20 << 0;
    QTest::newRow("two right: 2 dB louder") << -20 << "RR" << QList<int> { -20, -20 } << -18 << 0;
    QTest::newRow("wrong: 2 dB quieter") << -20 << "W" << QList<int> { -20 } << -22 << 0;
    QTest::newRow("no answer: 2 dB quieter") << -20 << "N" << QList<int> { -20 } << -22 << 0;
    QTest::newRow("a wrong answer breaks the pair")
        << -20 << "RWR" << QList<int> { -20, -20, -22 } << -22 << 0;
    QTest::newRow("rejected: no step, no level") << -20 << "X" << QList<int> {} << -20 << 0;
    QTest::newRow("a rejection does not break the pair")
        << -20 << "RXR" << QList<int> { -20, -20 } << -18 << 0;
    QTest::newRow("a rejection after a wrong answer: no step")
        << -20 << "WX" << QList<int> { -20 } << -22 << 0;
    QTest::newRow("up then down is a reversal")
        << -20 << "RRW" << QList<int> { -20, -20, -18 } << -20 << 1;
    // The second pair would reach -2 dB but is held at -3.
    QTest::newRow("never above -3 dB") << -4 << "RRRR" << QList<int> { -4, -4, -3, -3 } << -3 << 0;
    QTest::newRow("a start above -3 dB starts at -3 dB") << 0 << "" << QList<int> {} << -3 << 0;
    QTest::newRow("never below -30 dB") << -29 << "WW" << QList<int> { -29, -30 } << -30 << 0;
    QTest::newRow("a start below -30 dB starts at -30 dB")
        << -60 << "N" << QList<int> { -30 } << -30 << 0;
    QTest::newRow("held at the limit, a turn is still a reversal")
        << -3 << "RRW" << QList<int> { -3, -3, -3 } << -5 << 1;
    QTest::newRow("2 dB steps until the fourth reversal, 1 dB from it")
        << -20 << kFourReversals << QList<int> { -20, -20, -18, -20, -20, -18, -20, -20 } << -19
        << 4;
    QTest::newRow("1 dB steps after it")
        << -20 << kFourReversals + "W RR"
        << QList<int> { -20, -20, -18, -20, -20, -18, -20, -20, -19, -20, -20 } << -19 << 6;
}

void AdaptiveNoiseTrackTest::movesByTheRule()
{
    QFETCH(int, startDb);
    QFETCH(QString, answers);
    QFETCH(QList<int>, levels);
    QFETCH(int, nextDb);
    QFETCH(int, reversals);
    const AdaptiveNoiseTrack track = run(startDb, answers);
    QCOMPARE(track.levelsDb(), levels);
    QCOMPARE(track.levelDb(), nextDb);
    QCOMPARE(track.reversals().size(), reversals);
}

// Only reversals after the fourth count. When their number is odd, the earliest is dropped, and
// the threshold is the mean of the rest.
void AdaptiveNoiseTrackTest::thresholdIsTheMeanOfAnEvenNumberOfLateReversals_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<double>("threshold"); // NaN: no threshold

    const double none = qQNaN();
    QTest::newRow("no reversal") << "RRRRRR" << QList<int> {} << none;
    QTest::newRow("four reversals: none after the fourth")
        << kFourReversals << QList<int> {} << none;
    QTest::newRow("one after the fourth is not enough")
        << kFourReversals + "W" << QList<int> {} << none;
    QTest::newRow("two after the fourth")
        << kFourReversals + "W RR" << QList<int> { -19, -20 } << -19.5;
    QTest::newRow("three after the fourth: the earliest is left out")
        << kFourReversals + "W RR RR W" << QList<int> { -20, -18 } << -19.0;
    QTest::newRow("rejections change nothing")
        << "XRRXW RXR W RR XW RR" << QList<int> { -19, -20 } << -19.5;
}

void AdaptiveNoiseTrackTest::thresholdIsTheMeanOfAnEvenNumberOfLateReversals()
{
    QFETCH(QString, answers);
    QFETCH(QList<int>, used);
    QFETCH(double, threshold);
    const AdaptiveNoiseTrack track = run(-20, answers);
    // The stored record must carry the same threshold, or none, as the live track.
    QCOMPARE(reversalLevels(track.thresholdReversals()), used);
    if (qIsNaN(threshold)) {
        QVERIFY(!track.thresholdDb());
        QVERIFY(!track.record().thresholdDb);
    } else {
        QVERIFY(track.thresholdDb());
        QCOMPARE(*track.thresholdDb(), threshold);
        QCOMPARE(track.record().thresholdDb, track.thresholdDb());
    }
}

// Without a history the setting is used, held within -30 and -3 dB. With a history the start is
// the last threshold minus 4 dB, rounded half away from zero, then held within the same limits.
void AdaptiveNoiseTrackTest::startsBelowTheLastThreshold_data()
{
    QTest::addColumn<int>("settingDb");
    QTest::addColumn<double>("lastThresholdDb"); // NaN: none in the history
    QTest::addColumn<int>("startDb");

    QTest::newRow("no history: the setting") << -15 << qQNaN() << -15;
    QTest::newRow("no history, setting too quiet") << -45 << qQNaN() << -30;
    QTest::newRow("no history, setting too loud") << 0 << qQNaN() << -3;
    QTest::newRow("4 dB below the threshold") << -15 << -10.0 << -14;
    QTest::newRow("rounded to whole dB") << -15 << -10.25 << -14;
    QTest::newRow("half a dB rounds away from zero") << -15 << -10.5 << -15;
    // -3 − 4 = -7.
    QTest::newRow("a threshold at the top") << -15 << -3.0 << -7;
    QTest::newRow("a threshold near the bottom stays at -30") << -15 << -28.0 << -30;
    // 40 − 4 = 36 is held at -3.
    QTest::newRow("a damaged threshold above 0 dB stays at -3") << -15 << 40.0 << -3;
    QTest::newRow("a damaged threshold far below stays at -30") << -15 << -1e9 << -30;
}

void AdaptiveNoiseTrackTest::startsBelowTheLastThreshold()
{
    QFETCH(int, settingDb);
    QFETCH(double, lastThresholdDb);
    QFETCH(int, startDb);
    const std::optional<double> last =
        qIsNaN(lastThresholdDb) ? std::nullopt : std::optional<double>(lastThresholdDb);
    QCOMPARE(AdaptiveNoiseTrack::startLevel(settingDb, last), startDb);
}

// In the stored results 1 is right, -1 wrong, -2 no answer and 0 a skipped measurement; blanks are
// dropped while building them.
void AdaptiveNoiseTrackTest::replayOfTheResultsGivesTheSameTrack()
{
    // A run read back has its measurement results; the track of the run follows from them.
    const AdaptiveNoiseTrack live = run(-12, kFourReversals + "W RR N RRR W");
    QList<int> results;
    for (const QChar c : kFourReversals + "W RR N RRR W") {
        if (c != u' ')
            results << (c == u'R' ? 1 : c == u'W' ? -1 : -2);
    }
    // The inserted 0 must be skipped by replay, or the replayed levels would no longer line up
    // with the live ones.
    results.insert(3, 0); // a measurement never reached or unjudged is skipped
    const AdaptiveNoiseTrack replayed = AdaptiveNoiseTrack::replay(-12, results);
    QCOMPARE(replayed.levelsDb(), live.levelsDb());
    QCOMPARE(replayed.reversals(), live.reversals());
    QCOMPARE(replayed.thresholdDb(), live.thresholdDb());
}

// In these values the first number is the 0-based position of the answer among the played levels
// and the second its level. The flag is true at the peaks where the track turned down and false at
// the troughs where it turned up.
void AdaptiveNoiseTrackTest::reversalsRecordWhereTheTrackTurned()
{
    const AdaptiveNoiseTrack track = run(-20, kFourReversals + "W");
    const QList<AdaptiveNoiseTrack::Reversal> expected {
        { 2, -18, true }, { 4, -20, false }, { 5, -18, true }, { 7, -20, false }, { 8, -19, true },
    };
    QCOMPARE(track.reversals(), expected);
}

void AdaptiveNoiseTrackTest::storedTrackShowsItsReversals()
{
    const AdaptiveNoiseTrack live = run(-20, kFourReversals + "W");
    // A -2 stands at position 5 where the live run had a W; a missing answer steps down just like
    // a wrong one, so the reversals still match.
    const QList<int> results = { 1, 1, -1, 1, 1, -2, 1, 1, -1 };
    QCOMPARE(AdaptiveNoiseTrack::reversalsOf(live.record(), results), live.reversals());
    // Measurements beyond the stored levels (an aborted run) are not replayed.
    QCOMPARE(AdaptiveNoiseTrack::reversalsOf(live.record(), results + QList<int> { -1, -1 }),
             live.reversals());
    // Levels that do not follow from the results: where they turn.
    const NoiseTrackRecord edited { { -20, -18, -16, -17, -17, -15 }, std::nullopt };
    // The flat -17, -17 places the trough at the last of the two, position 4.
    const QList<AdaptiveNoiseTrack::Reversal> turns { { 2, -16, true }, { 4, -17, false } };
    QCOMPARE(AdaptiveNoiseTrack::reversalsOf(edited, results), turns);
    // An empty record has no levels, so nothing turns, whatever the results.
    QVERIFY(AdaptiveNoiseTrack::reversalsOf({}, results).isEmpty());
}

QTEST_GUILESS_MAIN(AdaptiveNoiseTrackTest)
#include "AdaptiveNoiseTrackTest.moc"
