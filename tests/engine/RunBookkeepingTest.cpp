// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunBookkeeping.h"

#include "engine/ORVA_Experiment.h"

#include <QTest>

using namespace orva;

class RunBookkeepingTest : public QObject
{
    Q_OBJECT

private slots:
    void preparesTheRunWithItsNote();
    void keepsJudgedSyllablesAndTheirEarlyOnsets_data();
    void keepsJudgedSyllablesAndTheirEarlyOnsets();
    void theEndReportsTheEarlyOnsetsOnce();
};

namespace {

// Used in the data rows as a result value meaning "no current measurement". The case then passes a
// null pointer instead of a measurement.
constexpr int kNoCurrent = 99;

// Member order matters. The experiment is declared before bookkeeping, so it is constructed first
// and the reference bookkeeping takes refers to a built object.
struct Bookkeeping
{
    Bookkeeping()
    {
        // The name tables stand in for the recordings: the lists resolve, nothing sounds.
        experiment.setLanguage(DE_DE, false, false);
        experiment.material().createSyllableLists();
    }

    ORVA_Experiment experiment;
    RunBookkeeping bookkeeping { experiment };
};

} // namespace

void RunBookkeepingTest::preparesTheRunWithItsNote()
{
    Bookkeeping t;
    t.experiment.setComment(QStringLiteral("from the last run"));
    // prepare replaces the comment left from the last run with the run's note.
    t.bookkeeping.prepare(PreTest, QStringLiteral("Hörgerät links"));
    QCOMPARE(t.experiment.mode(), PreTest);
    QCOMPARE(t.experiment.comment(), QStringLiteral("Hörgerät links"));
    QCOMPARE(t.experiment.sequence().count(), ORVA_Experiment::kPreTestLength);
    for (int i = 0; i < t.experiment.sequence().count(); ++i)
        QVERIFY(t.experiment.syllableOfMeasurement(i) != nullptr);

    // An empty note clears the comment.
    t.bookkeeping.prepare(MainTest, QString());
    QVERIFY(t.experiment.comment().isEmpty());
    QCOMPARE(t.experiment.sequence().count(), ORVA_Experiment::kMainTestLength);
}

void RunBookkeepingTest::keepsJudgedSyllablesAndTheirEarlyOnsets_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("earlyOnsets");
    // The columns are the verdict, whether the syllable was rejected, whether syllableEnded
    // reports it kept, and the early-onset count afterwards.
    QTest::addRow("right") << int(Right) << false << true << 1;
    QTest::addRow("no answer") << int(NoAnswer) << false << true << 1;
    // A syllable judged wrong or rejected does not report its early onset.
    QTest::addRow("wrong") << int(Wrong) << false << true << 0;
    QTest::addRow("rejected") << int(Right) << true << false << 0;
    // A null measurement is not kept, but the early onset noted for its syllable still counts.
    QTest::addRow("past the end") << kNoCurrent << false << false << 1;
}

void RunBookkeepingTest::keepsJudgedSyllablesAndTheirEarlyOnsets()
{
    QFETCH(int, result);
    QFETCH(bool, rejected);
    QFETCH(bool, kept);
    QFETCH(int, earlyOnsets);
    Bookkeeping t;
    t.bookkeeping.prepare(PreTest, QString());
    t.bookkeeping.begin();
    t.bookkeeping.syllableStarted();
    // Two early onsets within one syllable count once, so the cases that report it show 1.
    t.bookkeeping.onsetTooEarly();
    t.bookkeeping.onsetTooEarly(); // once per syllable
    Measurement measurement { 0, 640, result };
    // The return value says whether the measurement was kept.
    QCOMPARE(t.bookkeeping.syllableEnded(result == kNoCurrent ? nullptr : &measurement, rejected),
             kept);
    QCOMPARE(t.bookkeeping.tooEarlyCount(), earlyOnsets);
}

void RunBookkeepingTest::theEndReportsTheEarlyOnsetsOnce()
{
    Bookkeeping t;
    t.bookkeeping.prepare(PreTest, QString());
    t.bookkeeping.begin();
    // Three syllables, with early onsets on the first and the third.
    for (int i = 0; i < 3; ++i) {
        t.bookkeeping.syllableStarted();
        if (i != 1)
            t.bookkeeping.onsetTooEarly();
        // Each measurement keeps its stock index and is given 500 ms, right.
        t.experiment.sequence().at(i) = { t.experiment.sequence().at(i).stockIndex, 500, Right };
        QVERIFY(t.bookkeeping.syllableEnded(&t.experiment.sequence().at(i), false));
    }
    // end reports the run's early onsets and resets the counter.
    const RunBookkeeping::Ended ended = t.bookkeeping.end();
    QVERIFY(ended.historySaved.ok()); // a client without a name has no history to write
    QCOMPARE(ended.earlyOnsets, 2);
    QCOMPARE(t.bookkeeping.tooEarlyCount(), 0);
    // The statistics are computed at the end. Only the three judged measurements count; the nine
    // untouched ones of the 12-long pre-test do not.
    QCOMPARE(t.experiment.statistics().at(0).count, 3);
}

QTEST_GUILESS_MAIN(RunBookkeepingTest)
#include "RunBookkeepingTest.moc"
