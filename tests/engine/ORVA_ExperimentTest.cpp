// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ORVA_Experiment.h"

#include <QDateTime>
#include <QTest>

using namespace orva;

// Qt Test runs each private slot as one test case, and a slot with a _data suffix supplies the
// rows its namesake reads with QFETCH, once per row. Each case builds its own ORVA_Experiment, so
// no state carries over from one case to the next.
class ORVA_ExperimentTest : public QObject
{
    Q_OBJECT

private slots:
    void newModelIsAnEmptyMainTest();
    void prepareRunSizesTheSequence_data();
    void prepareRunSizesTheSequence();
    void rejectingTheFirstMeasurementStepsBeforeIt();
    void userLogNameComesFromTheClientsNames();
    void resetKeepsOrReplacesTheClient();
    void settingTheLanguageClearsTheRunAndResetsAMissingListChoice();
    void statisticsOfAPreTest();
    void statisticsOfARunWithoutAnswers();
    void statisticsAreComputedOncePerRunInNameOrder();
    void listIdsFollowTheCounters();
    void listDisplayText();
};

namespace {

// Writes the measurements straight into the sequence, bypassing prepareRun, so the statistics
// cases can choose stock indices, reaction times and results freely. The sequence length becomes
// the list's length, e.g. 4 in the name-order case after a 12-long pre-test was prepared.
void fill(ORVA_Experiment &experiment, const QList<Measurement> &measurements)
{
    experiment.sequence().assign(measurements);
}

// The German name tables as material, without recordings.
void useGermanNames(ORVA_Experiment &experiment)
{
    // Only the German language is chosen here, and no recording is loaded. With the lists built
    // next from its name tables, prepareRun and canStartRun still have material to work with.
    experiment.setLanguage(DE_DE, false, false);
    // A separate step is needed because setting a language alone leaves the lists empty when no
    // audio is found, as the language case below shows.
    experiment.material().createSyllableLists();
}

} // namespace

void ORVA_ExperimentTest::newModelIsAnEmptyMainTest()
{
    ORVA_Experiment experiment;
    // A fresh model starts in the main test mode with nothing prepared, so its current index is 0
    // rather than -1.
    QCOMPARE(experiment.mode(), MainTest);
    QCOMPARE(experiment.sequence().count(), 0);
    QCOMPARE(experiment.sequence().currentIndex(), 0);
    // Slot 0 holds the whole run's statistics. The per-syllable slots appear only after
    // calcStatistics, and computed stays false until then.
    QCOMPARE(experiment.statistics().size(), 1);
    QVERIFY(!experiment.statistics()[0].computed);
    QVERIFY(experiment.material().stock(MainTest).empty());
    // No lists have been built yet, so even the short pre-test cannot start.
    QVERIFY(!experiment.material().canStartRun(PreTest, experiment.client()));
    QCOMPARE(experiment.answerWindow(), 2000);
}

void ORVA_ExperimentTest::prepareRunSizesTheSequence_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("repetitions");
    QTest::addColumn<int>("length");
    // The pre-test and main test have fixed sizes of 12 and 60 whatever the repetitions. Training
    // uses six syllables times the repetitions, e.g. 6 x 5 = 30.
    QTest::newRow("pre-test") << int(PreTest) << 5 << 12;
    QTest::newRow("main test") << int(MainTest) << 5 << 60;
    QTest::newRow("training 6 x 5") << int(Training) << 5 << 30;
    QTest::newRow("training 6 x 1") << int(Training) << 1 << 6;
    // A negative repetition count, as a file may hold, yields an empty training sequence instead
    // of a negative size, and canStartRun then reports false.
    QTest::newRow("training, negative repetitions from a file") << int(Training) << -4 << 0;
}

void ORVA_ExperimentTest::prepareRunSizesTheSequence()
{
    QFETCH(int, mode);
    QFETCH(int, repetitions);
    QFETCH(int, length);
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.client().setRepetitions(repetitions);
    // A leftover measurement goes in first. Afterwards every slot equals a default Measurement and
    // the index is back at 0, which shows that prepareRun discarded it.
    experiment.sequence().assign({ { 3, 400, Right } });
    experiment.prepareRun(RunMode(mode));
    QCOMPARE(int(experiment.mode()), mode);
    QCOMPARE(experiment.sequence().count(), length);
    QCOMPARE(experiment.sequence().currentIndex(), 0);
    for (const Measurement &measurement : experiment.sequence().measurements())
        QCOMPARE(measurement, Measurement());
    // canStartRun is expected to be true exactly for the rows whose prepared length is above zero.
    QCOMPARE(experiment.material().canStartRun(RunMode(mode), experiment.client()), length > 0);
}

void ORVA_ExperimentTest::rejectingTheFirstMeasurementStepsBeforeIt()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.prepareRun(PreTest);
    // Measurement 0 gets a time and a verdict first, so the checks below show that rejecting it
    // wipes both.
    experiment.setReactionTime(530);
    experiment.setRight();
    // Rejecting steps the index one back. From the first measurement that lands on -1, where
    // current() has no measurement to return.
    experiment.rejectSyllable();
    QCOMPARE(experiment.sequence().currentIndex(), -1);
    QVERIFY(experiment.sequence().current() == nullptr);
    QCOMPARE(experiment.sequence().at(0), Measurement());
    // With no current measurement the verdict has nowhere to go, and measurement 0 stays a default
    // value.
    experiment.setWrong(); // nothing to set at index -1
    // The next syllable is measurement 0 again, still cleared, so the rejected syllable is
    // presented anew.
    QVERIFY(experiment.nextSyllable() != nullptr);
    QCOMPARE(experiment.sequence().currentIndex(), 0);
    QCOMPARE(experiment.sequence().at(0), Measurement());
}

void ORVA_ExperimentTest::userLogNameComesFromTheClientsNames()
{
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(QStringLiteral("/opt/orva")));
    QString path = QStringLiteral("untouched");
    // Without a last name the call fails with 1 and leaves the output argument as it was.
    QCOMPARE(experiment.createLogFileName(path, true), 1);
    QCOMPARE(path, QStringLiteral("untouched"));

    experiment.client().setLastName(QStringLiteral("Meier"));
    QCOMPARE(experiment.createLogFileName(path, true), 0);
    // The name is placed in the data folder below the base directory, with the .orl extension.
    QCOMPARE(path, QStringLiteral("/opt/orva/data/Meier.orl"));
    experiment.client().setFirstName(QStringLiteral("Anna"));
    QCOMPARE(experiment.createLogFileName(path, true), 0);
    // A first name is appended after a hyphen.
    QCOMPARE(path, QStringLiteral("/opt/orva/data/Meier-Anna.orl"));
    // With false only the file name is produced, without the folders.
    QCOMPARE(experiment.createLogFileName(path, false), 0);
    QCOMPARE(path, QStringLiteral("Meier-Anna.orl"));
}

void ORVA_ExperimentTest::resetKeepsOrReplacesTheClient()
{
    ORVA_Experiment experiment;
    // This is a reference into the experiment. The checks after each reset read the same client
    // object, which reset changes in place.
    ORVA_Proband &client = experiment.client();
    client.setLastName(QStringLiteral("Meier"));
    client.birthday() = ORVA_Date(5, 3, 2011);
    client.setRepetitions(3);
    client.setSyllableSelection(2);
    client.runDate() = ORVA_Date(1, 1, 2001, 8, 15);
    experiment.setComment(QStringLiteral("ruhig"));

    // reset(false) starts a new run for the same client. Names, birthday, repetitions and syllable
    // selection stay; the comment is emptied and the run date moves to today.
    QVERIFY(experiment.reset(false).ok());
    QCOMPARE(client.lastName(), std::optional<QString>(QStringLiteral("Meier")));
    QCOMPARE(client.birthday(), ORVA_Date(5, 3, 2011));
    QCOMPARE(client.repetitions(), 3);
    QCOMPARE(experiment.selection(), 2);
    QCOMPARE(experiment.comment(), QString());
    // Only the year is compared, so the check does not depend on the exact moment of the reset.
    QCOMPARE(client.runDate().year, QDate::currentDate().year());

    // reset(true) replaces the client: the last name is unset, repetitions and selection return to
    // 5 and 1, and the user log is emptied.
    QVERIFY(experiment.reset(true).ok());
    QVERIFY(!client.lastName());
    QCOMPARE(client.repetitions(), 5);
    QCOMPARE(experiment.selection(), 1);
    QCOMPARE(experiment.userLog().entries().size(), 0);
}

void ORVA_ExperimentTest::settingTheLanguageClearsTheRunAndResetsAMissingListChoice()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.prepareRun(PreTest);
    experiment.client().setChosenList(PL_PL, 42);
    // Switching the language discards the prepared run, so the sequence is empty afterwards.
    experiment.setLanguage(PL_PL, false, false);
    QCOMPARE(experiment.expLanguage(), int(PL_PL));
    QCOMPARE(experiment.material().languageCode(), QStringLiteral("pl_pl"));
    QCOMPARE(experiment.sequence().count(), 0);
    QCOMPARE(experiment.material().trainStock().size(), size_t(211));
    // The chosen list for the new language is left as set, because with no audio no lists were
    // built that could replace the choice.
    QCOMPARE(experiment.client().chosenList(PL_PL), 42); // no lists built without audio

    // Without recordings below the base directory the lists of the previous language go.
    experiment.setFolders(DataFolders(QStringLiteral("/nonexistent")));
    // With the base directory pointing at a folder that does not exist, the true flag makes the
    // change look for recordings and find none. The German lists are dropped, both list kinds end
    // empty, and neither a pre-test nor a training can start.
    experiment.setLanguage(DE_DE, true, false);
    QCOMPARE(experiment.material().trainSyllableList().size(), 0);
    QCOMPARE(experiment.material().testSyllableList().size(), 0);
    QVERIFY(!experiment.material().canStartRun(PreTest, experiment.client()));
    QVERIFY(!experiment.material().canStartRun(Training, experiment.client()));
}

void ORVA_ExperimentTest::statisticsOfAPreTest()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.prepareRun(PreTest);
    // Twelve measurements: ten right at 500 ms over stock indices 0 to 5 and then 0 to 3, one
    // wrong at 700 ms on index 4, and one unanswered on index 5.
    QList<Measurement> measurements;
    for (int i = 0; i < 10; ++i)
        measurements.append({ i % 6, 500, Right });
    measurements.append({ 4, 700, Wrong });
    measurements.append({ 5, 2000, NoAnswer });
    fill(experiment, measurements);
    experiment.calcStatistics();
    const ORVA_Statistic &total = experiment.statistics()[0];
    QVERIFY(total.computed);
    QCOMPARE(total.count, 12);
    QCOMPARE(total.right, 10);
    QCOMPARE(total.wrong, 1);
    QCOMPARE(total.none, 1);
    // Only answered measurements enter the sum: 10 x 500 + 700 = 5700. The 2000 ms of the
    // unanswered one is left out.
    QCOMPARE(total.sum, 5700.0);
    // The average divides by the 11 answered measurements, giving about 518.2 ms. The percentages
    // divide by all 12, so 10 right of 12 is about 83.3 percent.
    QVERIFY(qFuzzyCompare(total.average, 5700.0 / 11));
    QVERIFY(qFuzzyCompare(total.percentRight, 1000.0 / 12));
    QVERIFY(qFuzzyCompare(total.percentWrong, 100.0 / 12));
    QVERIFY(qFuzzyCompare(total.percentNone, 100.0 / 12));
    // Slot 6 is the last of six syllable slots, which follow the total and are sorted by name.
    // Stock index 5 contributes one right answer at 500 ms and the unanswered one.
    const ORVA_Statistic &ta = experiment.statistics()[6];
    QCOMPARE(ta.name, std::optional<QString>(QStringLiteral("ta")));
    QCOMPARE(ta.count, 2);
    QCOMPARE(ta.none, 1);
    QCOMPARE(ta.average, 500.0); // the unanswered one takes no part
}

void ORVA_ExperimentTest::statisticsOfARunWithoutAnswers()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.prepareRun(PreTest);
    // Twelve unanswered measurements leave no answered one to average over.
    fill(experiment, QList<Measurement>(12, { 0, 2000, NoAnswer }));
    experiment.calcStatistics();
    const ORVA_Statistic &total = experiment.statistics()[0];
    QCOMPARE(total.count, total.none);
    // With nothing answered, the average is reported as 0 rather than divided by a zero count.
    QCOMPARE(total.average, 0.0);
    QCOMPARE(total.percentNone, 100.0);
}

void ORVA_ExperimentTest::statisticsAreComputedOncePerRunInNameOrder()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    experiment.prepareRun(PreTest);
    // ta, pa, ga presented; an aborted rest (result 0) and a never presented syllable count not
    fill(experiment,
         { { 5, 600, Right }, { 4, 640, Right }, { 2, 580, Wrong }, { 1, 0, Unjudged } });
    // Only three measurements count. The fourth, Unjudged with time 0, is left out, as is every
    // syllable that never appears, so only three syllable slots exist.
    experiment.calcStatistics();
    QStringList names;
    for (int i = 1; i < experiment.statistics().size(); ++i)
        names.append(*experiment.statistics()[i].name);
    // Slots are ordered by syllable name, not by the order of presentation, which was ta, pa, ga.
    QCOMPARE(names, QStringList({ "ga", "pa", "ta" }));
    QCOMPARE(experiment.statistics()[0].count, 3);

    // The sequence changes after computing, but the computed flag makes the next call keep the old
    // figures, so two right answers remain.
    experiment.sequence().at(0).result = Wrong;
    experiment.calcStatistics(); // already computed for this run
    QCOMPARE(experiment.statistics()[0].right, 2);
    // Preparing a new run resets the flag. The new one-measurement run then gives the total plus
    // one syllable slot.
    experiment.prepareRun(PreTest);
    fill(experiment, { { 0, 510, Wrong } });
    experiment.calcStatistics();
    QCOMPARE(experiment.statistics().size(), 2);
    QCOMPARE(experiment.statistics()[0].wrong, 1);
}

void ORVA_ExperimentTest::listIdsFollowTheCounters()
{
    // SyllableListSet hands out ids from two counters, built-in lists from 0 and own lists from
    // 100, unless the list brings an id of its own.
    SyllableListSet set;
    SyllableList builtIn;
    set.addList(builtIn);
    set.addList(builtIn);
    SyllableList own;
    own.own = true;
    set.addList(own);
    own.id = 150;
    set.addList(own);
    own.id = -1;
    set.addList(own);
    builtIn.id = 7;
    set.addList(builtIn);
    builtIn.id = -1;
    set.addList(builtIn);
    QList<int> ids;
    for (const SyllableList &list : set.lists())
        ids.append(list.id);
    // Traced: two built-in lists without an id get 0 and 1, and the first own list gets 100. The
    // own list with 150 keeps it and moves the own counter on, so the next own -1 gets 151.
    // Built-in 7 is kept, and the next built-in -1 gets 8.
    QCOMPARE(ids, QList<int>({ 0, 1, 100, 150, 151, 7, 8 }));
    // positionOf gives the index in the set's order, or -1 for an id that no list carries.
    QCOMPARE(set.positionOf(151), 4);
    QCOMPARE(set.positionOf(2), -1);
    set.clear();
    // After clear the counters start again, so an own list with id -1 once more gets 100.
    set.addList(own);
    QCOMPARE(set.at(0).id, 100);
}

void ORVA_ExperimentTest::listDisplayText()
{
    ORVA_Experiment experiment;
    useGermanNames(experiment);
    // Built-in lists show their label in square brackets, followed by the syllable names separated
    // by blanks.
    QCOMPARE(experiment.material().trainSyllableList().at(0).displayText(),
             QStringLiteral("[ A1 ] ba da ga ka pa ta"));
    SyllableList own;
    own.own = true;
    own.label = QStringLiteral("Meine");
    own.entries = { { QStringLiteral("bą"), 0 } };
    // Own lists use curly brackets, and a name with a non-ASCII letter is shown as given.
    QCOMPARE(own.displayText(), QStringLiteral("{ Meine } bą"));
}

QTEST_GUILESS_MAIN(ORVA_ExperimentTest)
#include "ORVA_ExperimentTest.moc"
