// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunSequence.h"

#include <QTest>

using namespace orva;

class RunSequenceTest : public QObject
{
    Q_OBJECT

private slots:
    void carryingOnStaysInsideTheSequence_data();
    void carryingOnStaysInsideTheSequence();
    void stepsBeforeAndPastTheSequenceHaveNoCurrentMeasurement();
};

namespace {

// Builds a sequence of length default measurements through assign, the same entry point the tests
// then check.
RunSequence sequenceOf(int length)
{
    RunSequence sequence;
    sequence.assign(QList<Measurement>(length, Measurement()));
    return sequence;
}

} // namespace

// setCurrentIndex clamps into the sequence: 40 in a sequence of 12 becomes 11, -3 becomes 0, and
// any index in an empty sequence becomes 0.
void RunSequenceTest::carryingOnStaysInsideTheSequence_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::addRow("inside") << 12 << 5 << 5;
    QTest::addRow("last") << 12 << 11 << 11;
    QTest::addRow("past the end") << 12 << 40 << 11;
    QTest::addRow("negative") << 12 << -3 << 0;
    QTest::addRow("empty sequence") << 0 << 4 << 0;
}

void RunSequenceTest::carryingOnStaysInsideTheSequence()
{
    QFETCH(int, length);
    QFETCH(int, index);
    QFETCH(int, expected);
    RunSequence sequence = sequenceOf(length);
    sequence.setCurrentIndex(index);
    QCOMPARE(sequence.currentIndex(), expected);
    // Even after clamping, a current measurement exists only when the sequence has at least one
    // entry.
    QCOMPARE(sequence.current() != nullptr, length > 0);
}

void RunSequenceTest::stepsBeforeAndPastTheSequenceHaveNoCurrentMeasurement()
{
    RunSequence sequence = sequenceOf(2);
    sequence.setReactionTime(480);
    sequence.setResult(Right);
    sequence.reject(); // the first one: the index stands before the sequence
    QCOMPARE(sequence.currentIndex(), -1);
    QVERIFY(sequence.current() == nullptr);
    sequence.setResult(Wrong); // nothing to set
    // The reaction time of 480 and the Right result set before reject are gone, so reject clears
    // the measurement it leaves.
    QCOMPARE(sequence.at(0), Measurement());

    // Two steps from -1 reach index 1, the last entry, where NoAnswer is then written.
    sequence.advance();
    sequence.advance();
    sequence.setResult(NoAnswer);
    sequence.advance(); // past the end
    QVERIFY(sequence.current() == nullptr);
    sequence.setReactionTime(300);
    QCOMPARE(sequence.at(1).result, int(NoAnswer));
    // The reaction time of 300 set past the end reached no entry, so entry 1 keeps 0.
    QCOMPARE(sequence.at(1).reactionTime, 0);

    // Assigning a new list puts the index back at 0 and replaces the count.
    sequence.assign(QList<Measurement>(3, Measurement()));
    QCOMPARE(sequence.currentIndex(), 0);
    QCOMPARE(sequence.count(), 3);
}

QTEST_GUILESS_MAIN(RunSequenceTest)
#include "RunSequenceTest.moc"
