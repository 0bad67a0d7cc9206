// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TrainingSettings.h"

#include "engine/ORVA_Experiment.h"
#include "engine/OwnListDraft.h"
#include "records/ORVA_Proband.h"
#include "records/SyllableListFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// A German run model of the name tables, its own lists in `base`'s list file.
void openModel(ORVA_Experiment &experiment, const QString &base)
{
    // The data folders sit under the base, so the own lists are read from and written to that
    // base's list file.
    experiment.setFolders(DataFolders(base));
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
}

// The training stock's names in stock order, which the draft uses to turn its choices into a list.
QStringList stockNames(const ORVA_Experiment &experiment)
{
    QStringList names;
    for (const ORVA_Syllable &syllable : experiment.material().trainStock())
        names << syllable.name;
    return names;
}

} // namespace

class TrainingSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void storesNoListAndNoCountForTheCurrentLanguageOnly();
    void offersOnlyActiveListsWithTheirIds();
    void offersMultiplesOfTheChosenListsSize();
    void runLengthIsTheListsSizeTimesTheRepetitions();
    void ownListSurvivesARestartAndStaysHiddenOnceDeleted();
};

void TrainingSettingsTest::storesNoListAndNoCountForTheCurrentLanguageOnly()
{
    // The training start refuses these; the settings keep what the operator left.
    ORVA_Proband client;
    // The list chosen for EN_US must survive writing the settings for DE_DE.
    client.setChosenList(EN_US, 3);
    TrainingSettings settings = TrainingSettings::fromClient(client, DE_DE);
    settings.repetitions = 0;
    settings.chosenList = -1;
    // Zero repetitions and list −1 are written as they stand, for the training start to refuse.
    settings.writeTo(client, DE_DE);
    QCOMPARE(client.repetitions(), 0);
    QCOMPARE(client.chosenList(DE_DE), -1);
    QCOMPARE(client.chosenList(EN_US), 3); // the other languages' lists stay
}

void TrainingSettingsTest::offersOnlyActiveListsWithTheirIds()
{
    SyllableListSet lists;
    lists.addList({ { { "ba" }, { "da" } }, "A1", -1, true, false, DE_DE });
    lists.addList({ { { "ga" } }, "Mein", -1, true, true, DE_DE });
    lists.addList({ { { "pa" } }, "Alt", -1, true, true, DE_DE });
    // The own list "Mein" got id 100 and the next one 101, while the built-in A1 got 0.
    // Deactivating 100 hides it from the choice.
    QVERIFY(lists.deactivateOwn(100));
    TrainingListChoice choice;
    choice.fill(lists);
    // Built-in lists are shown in square brackets and own lists in braces, each followed by its
    // syllable names.
    QCOMPARE(choice.texts(), QStringList({ "[ A1 ] ba da", "{ Alt } pa" }));
    QCOMPARE(choice.ids(), QList<int>({ 0, 101 }));
    QCOMPARE(choice.indexOf(101), 1);
    QCOMPARE(choice.indexOf(100), -1); // a deleted list's entry is gone: nothing is selected
    QCOMPARE(choice.idAt(1), 101);
    // idAt gives −1 for any row outside the choice, on either side.
    QCOMPARE(choice.idAt(-1), -1);
    QCOMPARE(choice.idAt(2), -1);
    // Deleting a built-in list changes nothing.
    QVERIFY(!lists.deactivateOwn(0));
    choice.fill(lists);
    QCOMPARE(choice.ids(), QList<int>({ 0, 101 }));
}

void TrainingSettingsTest::offersMultiplesOfTheChosenListsSize()
{
    // The choice offers the list's size times 1 to 10, each padded to two characters.
    QCOMPARE(TrainingListChoice::multiples(3),
             QStringList({ " 3", " 6", " 9", "12", "15", "18", "21", "24", "27", "30" }));
    // A zero size still yields ten entries, all " 0".
    QCOMPARE(TrainingListChoice::multiples(0), QStringList(10, QStringLiteral(" 0")));
}

void TrainingSettingsTest::runLengthIsTheListsSizeTimesTheRepetitions()
{
    SyllableListSet lists;
    lists.addList({ { { "ba" }, { "da" }, { "ga" }, { "ka" }, { "pa" }, { "ta" } }, "A1" });
    lists.addList({ { { "ba" }, { "pa" }, { "ga" } }, "Mein", -1, true, true, DE_DE });
    ORVA_Proband client;
    client.setRepetitions(4);
    client.setChosenList(DE_DE, 0);
    // Six syllables times four repetitions is 24.
    QCOMPARE(TrainingSettings::runLength(client, lists, DE_DE), 24);
    client.setChosenList(DE_DE, 100);
    // The own list 100 has three syllables, so 3 × 4 = 12.
    QCOMPARE(TrainingSettings::runLength(client, lists, DE_DE), 12); // not 6 × 4
    client.setChosenList(DE_DE, -1);
    // With no list chosen the run has no length.
    QCOMPARE(TrainingSettings::runLength(client, lists, DE_DE), 0);
}

void TrainingSettingsTest::ownListSurvivesARestartAndStaysHiddenOnceDeleted()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("bin")));
    int id = -1;
    {
        ORVA_Experiment experiment;
        openModel(experiment, base.path());
        // The draft is sized to the whole stock, so any stock index can be picked from its grid.
        OwnListDraft draft(int(experiment.material().trainStock().size()));
        for (const char *name : { "ba", "pa", "ga" }) {
            const int index = experiment.material().findInTrainStock(QLatin1String(name));
            QVERIFY(index >= 0);
            // The stock index gives the grid cell. The click goes to that cell's centre, in a
            // 400-pixel-wide grid of 40-pixel cells with one 40-pixel row for each draft row.
            const int row = index / OwnListDraft::kGridColumns;
            const int column = index % OwnListDraft::kGridColumns;
            const QSize grid(400, 40 * draft.gridRows());
            QVERIFY(draft.clickGrid(QPoint(column * 40 + 20, row * 40 + 20), grid));
            // Taking each syllable over right after its click keeps the list in click order: ba pa
            // ga.
            draft.takeOver();
        }
        QVERIFY(experiment.material().addOwnTrainList(
            draft.list(QStringLiteral("Mein1"), stockNames(experiment), DE_DE)));
        // The new list is the last in the set, and its id lies in the range of own ids.
        id = experiment.material().trainSyllableList().lists().last().id;
        QVERIFY(id >= SyllableListSet::kFirstOwnId);
        // The list is written to the file, so that a fresh experiment on the same base can find
        // it.
        QVERIFY(experiment.material().writeUserDefinedTrainSyllableTrain().ok());
    }
    {
        // A second experiment on the same base reads the own list back in with the same id and
        // text.
        ORVA_Experiment restarted;
        openModel(restarted, base.path());
        TrainingListChoice choice;
        choice.fill(restarted.material().trainSyllableList());
        QVERIFY(choice.indexOf(id) >= 0);
        QCOMPARE(choice.texts()[choice.indexOf(id)], QStringLiteral("{ Mein1 } ba pa ga"));
        QVERIFY(restarted.material().deactivateOwnList(id));
        // The deactivation is written too, so it must hold for the third start.
        QVERIFY(restarted.material().writeUserDefinedTrainSyllableTrain().ok());
    }
    ORVA_Experiment again;
    openModel(again, base.path());
    TrainingListChoice choice;
    choice.fill(again.material().trainSyllableList());
    // After another start the deactivated list is offered nowhere in the choice.
    QCOMPARE(choice.indexOf(id), -1);
    QVERIFY(!choice.texts().join(u'|').contains(QStringLiteral("Mein1")));
    // Kept in the file, so that its id is not given to the next own list.
    QVERIFY(again.material().trainSyllableList().byId(id));
}

QTEST_GUILESS_MAIN(TrainingSettingsTest)
#include "TrainingSettingsTest.moc"
