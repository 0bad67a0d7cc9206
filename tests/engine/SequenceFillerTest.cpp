// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SequenceFiller.h"

#include "engine/ORVA_Experiment.h"
#include "engine/RandomGenerator.h"

#include <QSet>
#include <QTest>

using namespace orva;

class SequenceFillerTest : public QObject
{
    Q_OBJECT

private slots:
    void generatorGivesTheKnownSequence();
    void randIntStaysInRange();
    void shuffledBlocksArePermutationsThatNeverRepeatAtTheSeam();
    void orderedFillingRepeatsTheList();
    void drawWithoutRepetitionGoesThroughTheWholeStockAcrossRuns();
    void drawWithRepetitionPresentsSixSyllablesInShuffledBlocks();
    void singleSyllableStocksDoNotHang();
    void fillsEachRunAsItsKindAndSelectionSay_data();
    void fillsEachRunAsItsKindAndSelectionSay();
};

namespace {

// Gives the experiment a German material whose syllable lists are built from the name tables.
// Every test calls it before preparing a run, because the fillers draw from these lists and from
// the training stock.
void useGermanNames(ORVA_Experiment &experiment)
{
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
}

// Reduces the prepared sequence to the stock index of each measurement, in order. The checks can
// then compare plain numbers for sameness, order and block contents.
QList<int> indices(const ORVA_Experiment &experiment)
{
    QList<int> result;
    for (const Measurement &measurement : experiment.sequence().measurements())
        result.append(measurement.stockIndex);
    return result;
}

} // namespace

void SequenceFillerTest::generatorGivesTheKnownSequence()
{
    // With seed 1 the first ten outputs must match exactly this list, so any change to how the
    // generator steps shows up at once.
    RandomGenerator random(1);
    QList<int> outputs;
    for (int i = 0; i < 10; ++i)
        outputs.append(random.next());
    QCOMPARE(outputs,
             QList<int>({ 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464 }));
    // Reseeding a generator that has already been used still has to give the fixed first output
    // for the new seed.
    random.seed(12345);
    QCOMPARE(random.next(), 7584);
}

void SequenceFillerTest::randIntStaysInRange()
{
    RandomGenerator random(7);
    QSet<int> seen;
    // Ten thousand draws of randInt(6) must all fall in 0..5, and all six values must turn up at
    // least once.
    for (int i = 0; i < 10000; ++i) {
        const int value = random.randInt(6);
        QVERIFY(value >= 0 && value < 6);
        seen.insert(value);
    }
    QCOMPARE(seen.size(), 6);
}

void SequenceFillerTest::shuffledBlocksArePermutationsThatNeverRepeatAtTheSeam()
{
    // Five hundred seeds cover many different shuffles. Each one gets a fresh experiment and
    // filler, so no used marks carry over from the seed before.
    for (quint32 seed = 0; seed < 500; ++seed) {
        ORVA_Experiment experiment;
        useGermanNames(experiment);
        SequenceFiller filler(seed);
        experiment.prepareRun(MainTest);
        const SyllableList &list = experiment.material().testSyllableList().at(0);
        filler.fillShuffled(experiment, list);
        const QList<int> drawn = indices(experiment);
        // The main test sequence holds 60 measurements: ten blocks of the six-entry list.
        QCOMPARE(drawn.size(), 60);
        // For every seed checked, the first drawn syllable is not the list's first entry.
        QVERIFY(drawn[0] != list.entries[0].stockIndex);
        for (int block = 0; block < 10; ++block) {
            const QList<int> part = drawn.mid(block * 6, 6);
            // Each block of six has six different stock indices, so no syllable appears twice
            // within a block.
            QCOMPARE(QSet<int>(part.begin(), part.end()).size(), 6);
            // At each seam between blocks, the last syllable of one block differs from the first
            // of the next, so no syllable is presented twice in a row.
            if (block > 0)
                QVERIFY(drawn[block * 6] != drawn[block * 6 - 1]);
        }
    }
}

void SequenceFillerTest::orderedFillingRepeatsTheList()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    SequenceFiller filler(3);
    // Two repetitions of a five-syllable list give 2 × 5 = 10 measurements, which prepareRun
    // checks before the fill.
    experiment.client().setRepetitions(2);
    experiment.client().setChosenList(DE_DE, 23); // "SCH", five syllables
    experiment.prepareRun(Training);
    QCOMPARE(experiment.sequence().count(), 10);
    // The ordered fill lays the run's list down as it stands and starts it again after its last
    // entry, so measurement 5 is again the first syllable.
    filler.fillOrdered(experiment, *experiment.material().runList(Training, experiment.client()));
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names.append(experiment.syllableOfMeasurement(i)->name);
    QCOMPARE(names.join(' '), QStringLiteral("scha sche schi scho schu scha sche schi scho schu"));
}

void SequenceFillerTest::drawWithoutRepetitionGoesThroughTheWholeStockAcrossRuns()
{
    for (quint32 seed : { 1u, 99u, 4711u }) {
        ORVA_Experiment experiment;
        useGermanNames(experiment);
        SequenceFiller filler(seed);
        experiment.client().setRepetitions(5); // A1: 6 x 5 = 30 per run
        QList<int> runs[3];
        // The same experiment and filler are reused for all three runs, so the used marks and the
        // filler's count carry from one run into the next.
        for (QList<int> &run : runs) {
            experiment.prepareRun(Training);
            filler.fillRandomWithoutRepetition(experiment);
            run = indices(experiment);
            QCOMPARE(run.size(), 30);
        }
        const QList<int> firstTwo = runs[0] + runs[1];
        // Across the first two runs, no stock index repeats: 60 measurements, 60 different
        // syllables.
        QCOMPARE(QSet<int>(firstTwo.begin(), firstTwo.end()).size(), 60);
        // The first 26 draws of the third run finish the stock: 30 + 30 + 26 = 86 different
        // indices. That leaves 30 − 26 = 4 draws in a new pass, which is the count checked below.
        QList<int> all = firstTwo + runs[2].mid(0, 26);
        QCOMPARE(QSet<int>(all.begin(), all.end()).size(), 86); // every syllable once
        QCOMPARE(filler.usedCount(), 4); // the fourth pass has begun
        // Even across the wrap into the new pass, no syllable follows itself in the third run.
        for (int i = 1; i < 30; ++i)
            QVERIFY(runs[2][i] != runs[2][i - 1]);
    }
}

void SequenceFillerTest::drawWithRepetitionPresentsSixSyllablesInShuffledBlocks()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    SequenceFiller filler(21);
    experiment.prepareRun(Training);
    // The number of training lists is recorded, so the check below can show that the drawn six are
    // not stored as a new list.
    const int listsBefore = experiment.material().trainSyllableList().size();
    filler.fillRandomWithRepetition(experiment);
    const QList<int> drawn = indices(experiment);
    QCOMPARE(drawn.size(), 30);
    const QSet<int> six(drawn.begin(), drawn.end());
    // The 30 measurements use exactly six different syllables.
    QCOMPARE(six.size(), 6);
    for (int block = 0; block < 5; ++block) {
        const QList<int> part = drawn.mid(block * 6, 6);
        // Every block of six holds the same six syllables, each once, so the blocks differ only in
        // their order.
        QCOMPARE(QSet<int>(part.begin(), part.end()), six);
    }
    QCOMPARE(experiment.material().trainSyllableList().size(), listsBefore);
    // After the fill, the filler's count equals the six syllables it chose.
    QCOMPARE(filler.usedCount(), 6);
}

void SequenceFillerTest::singleSyllableStocksDoNotHang()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    SequenceFiller filler(5);
    experiment.prepareRun(Training);
    // With only one syllable in the stock, both random fills must still end, even though they
    // cannot avoid repeats. The second fill leaves 30 measurements of index 0.
    experiment.material().trainStock().resize(1);
    filler.fillRandomWithoutRepetition(experiment);
    filler.fillRandomWithRepetition(experiment);
    QCOMPARE(indices(experiment), QList<int>(30, 0));

    // Two syllables, one used from an earlier run and the other one equal to the start value.
    experiment.material().trainStock().resize(2);
    // Index 1 is marked used and the count is set to 1, so only index 0 is free. The fill has to
    // take it first rather than loop looking for another syllable.
    experiment.material().trainStock()[1].used = true;
    filler.setUsedCount(1);
    filler.fillRandomWithoutRepetition(experiment);
    QCOMPARE(indices(experiment).mid(0, 1), QList<int>({ 0 }));
}

void SequenceFillerTest::fillsEachRunAsItsKindAndSelectionSay_data()
{
    // mode and selection go into the client, and repeat chooses between drawing six of all
    // syllables and using each syllable once. The last three columns are what the resulting
    // sequence must show.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<int>("distinct"); // syllables in the whole sequence
    QTest::addColumn<bool>("listOrder"); // the sequence is the run's list over and over
    QTest::addColumn<bool>("listBlocks"); // each block of the list's length holds it once
    // A training of the default list A1 (six syllables) with five repetitions: 30 measurements.
    QTest::newRow("pre-test") << int(PreTest) << 3 << false << 6 << false << true;
    QTest::newRow("training, shuffled list") << int(Training) << 1 << false << 6 << false << true;
    // Selection 3 is the only row whose sequence is the list repeated in order. Since that also
    // puts each entry once in every block, listBlocks holds here too.
    QTest::newRow("training, list in order") << int(Training) << 3 << false << 6 << true << true;
    // Selection 2 without repeats uses 30 different syllables in 30 measurements, so no block can
    // match the A1 list.
    QTest::newRow("training, all syllables") << int(Training) << 2 << false << 30 << false << false;
    QTest::newRow("training, six of all syllables, repeated")
        << int(Training) << 2 << true << 6 << false << false;
}

void SequenceFillerTest::fillsEachRunAsItsKindAndSelectionSay()
{
    QFETCH(int, mode);
    QFETCH(int, selection);
    QFETCH(bool, repeat);
    QFETCH(int, distinct);
    QFETCH(bool, listOrder);
    QFETCH(bool, listBlocks);
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.client().setSyllableSelection(selection);
    experiment.client().setRepeat(repeat);
    experiment.client().setRepetitions(5);
    experiment.prepareRun(RunMode(mode));
    SequenceFiller filler(11);
    filler.fillRun(experiment);
    // In a pre-test the experiment's selection is 1 whatever the client asked for. In the other
    // modes it is the client's selection.
    QCOMPARE(experiment.selection(), mode == PreTest ? 1 : selection);

    const QList<int> drawn = indices(experiment);
    QCOMPARE(QSet<int>(drawn.begin(), drawn.end()).size(), distinct);
    const SyllableList &list = *experiment.material().runList(RunMode(mode), experiment.client());
    QList<int> listed;
    for (const SyllableList::Entry &entry : list.entries)
        listed.append(entry.stockIndex);
    const QSet<int> listSet(listed.begin(), listed.end());
    bool inOrder = true;
    bool inBlocks = true;
    for (int i = 0; i < drawn.size(); ++i) {
        // A position i in the sequence matches list entry i mod n. With n = 6, measurement 13 must
        // equal list entry 1.
        inOrder = inOrder && drawn[i] == listed[i % listed.size()];
        // Blocks start at multiples of the list length, which is 0, 6, 12, 18 and 24 for a list of
        // six. Each block's set must equal the list's set.
        if (i % listed.size() == 0) {
            const QList<int> block = drawn.mid(i, listed.size());
            inBlocks = inBlocks && QSet<int>(block.begin(), block.end()) == listSet;
        }
    }
    QCOMPARE(inOrder, listOrder);
    QCOMPARE(inBlocks, listBlocks);
}

QTEST_GUILESS_MAIN(SequenceFillerTest)
#include "SequenceFillerTest.moc"
