// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MaterialTables.h"

#include "engine/ORVA_Experiment.h"
#include "engine/SequenceFiller.h"

#include <QTest>

using namespace orva;

class MaterialTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void tablesHaveTheirSizes_data();
    void tablesHaveTheirSizes();
    void everyGroupNamesSyllablesOfItsTable();
    void americanListsBeginWithTheUGroups();
    void namesComeFromFileNames_data();
    void namesComeFromFileNames();
    void recordingNamesReverseTheTransliteration();
    void listsNeedEverySyllableInTheStock();
    void extraTestSyllableDoesNotEnterTheTestList();
    void stockLookupIgnoresAsciiCaseOnly();
    void ownListsGetIdsFrom100AndCanBeDeactivated();
};

void MaterialTablesTest::tablesHaveTheirSizes_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QString>("firstTest");
    // Columns: language index, training name count, training group count, and the first test name.
    QTest::newRow("de_de") << 0 << 86 << 28 << "ba";
    QTest::newRow("en_us") << 1 << 144 << 33 << "bu";
    QTest::newRow("en_uk") << 2 << 144 << 33 << "ba";
    QTest::newRow("es_es") << 3 << 144 << 33 << "ba";
    QTest::newRow("fr_fr") << 4 << 151 << 1 << "ba";
    QTest::newRow("pl_pl") << 5 << 211 << 33 << "ba";
    // Index 6 is past the six languages and gives empty tables; QStringList::value(0) on an empty
    // list returns an empty string, which matches "".
    QTest::newRow("none") << 6 << 0 << 0 << "";
}

void MaterialTablesTest::tablesHaveTheirSizes()
{
    QFETCH(int, language);
    QFETCH(int, names);
    QFETCH(int, groups);
    QFETCH(QString, firstTest);
    const MaterialTables &tables = materialTables(language);
    QCOMPARE(tables.trainingNames.size(), names);
    QCOMPARE(tables.trainingGroups.size(), groups);
    // Every language with training names has exactly six test names in one group labelled S0, and
    // that group holds the whole test name list in the same order.
    QCOMPARE(tables.testNames.size(), names ? 6 : 0);
    QCOMPARE(tables.testNames.value(0), firstTest);
    QCOMPARE(tables.testGroups.size(), names ? 1 : 0);
    if (names) {
        QCOMPARE(tables.testGroups[0].label, QStringLiteral("S0"));
        QCOMPARE(tables.testGroups[0].names, tables.testNames);
    }
}

void MaterialTablesTest::everyGroupNamesSyllablesOfItsTable()
{
    for (int language = 0; language < 6; ++language) {
        const MaterialTables &tables = materialTables(language);
        // A QSet removes duplicates, so equal sizes mean no training name appears twice.
        QCOMPARE(QSet<QString>(tables.trainingNames.begin(), tables.trainingNames.end()).size(),
                 tables.trainingNames.size());
        for (const SyllableGroup &group : tables.trainingGroups) {
            // Each group has four to six names, and each of them must be in its language's
            // training table.
            QVERIFY2(group.names.size() >= 4 && group.names.size() <= 6, qPrintable(group.label));
            for (const QString &name : group.names)
                QVERIFY2(
                    tables.trainingNames.contains(name),
                    qPrintable(QStringLiteral("%1 %2 %3").arg(language).arg(group.label, name)));
        }
    }
    const SyllableGroup &czDz = materialTables(PL_PL).trainingGroups[8];
    QCOMPARE(czDz.label, QStringLiteral("CZ,DŻ"));
    QCOMPARE(czDz.names.join(' '), QStringLiteral("cza czu cze dża dżu dże"));
    QCOMPARE(materialTables(EN_UK).trainingGroups[7].label, QStringLiteral("CH, TH"));
}

void MaterialTablesTest::americanListsBeginWithTheUGroups()
{
    QStringList american;
    for (const SyllableGroup &group : materialTables(EN_US).trainingGroups)
        american.append(group.label);
    QStringList british;
    for (const SyllableGroup &group : materialTables(EN_UK).trainingGroups)
        british.append(group.label);
    // The American list starts with U1 and U2 and then goes on exactly like the British list with
    // its own U1 and U2 taken out.
    QCOMPARE(american.mid(0, 3), QStringList({ "U1", "U2", "A1" }));
    british.removeAll(QStringLiteral("U1"));
    british.removeAll(QStringLiteral("U2"));
    QCOMPARE(american.mid(2), british);
}

void MaterialTablesTest::namesComeFromFileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/m/Silben81/ba.wav"
                           << "ba";
    // File names are lower-cased, so "Ba.WAV" gives "ba".
    QTest::newRow("upper case") << "/m/Silben81/Ba.WAV"
                                << "ba";
    // The name ends at the first dot of the file name.
    QTest::newRow("first dot") << "/m/Silben81/ba.x.wav"
                               << "ba";
    // Digit markers after a letter stand for accented letters: "z1" gives "ż" and "a1" gives "ą",
    // while a plain "zi" in "zia" stays as it is.
    QTest::newRow("dż") << "/m/x/dz1i.wav"
                        << "dżi";
    QTest::newRow("dżą") << "/m/x/dz1a1.wav"
                         << "dżą";
    QTest::newRow("zia stays") << "/m/x/zia.wav"
                               << "zia";
    QTest::newRow("bé") << "/m/x/be3.wav"
                        << "bé";
    // Backslashes separate folders as well, and a dot in a folder name or a missing extension does
    // not shorten the name.
    QTest::newRow("backslash") << "C:\\m\\x\\sche.wav"
                               << "sche";
    QTest::newRow("dot in folder") << "/m.d/x/ka"
                                   << "ka";
}

void MaterialTablesTest::namesComeFromFileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(syllableNameFromPath(path), name);
}

void MaterialTablesTest::recordingNamesReverseTheTransliteration()
{
    for (int language = 0; language < 6; ++language) {
        for (const QString &name : materialTables(language).trainingNames) {
            // Every table name must give an ASCII-only base name that turns back into the same
            // name, so each syllable can be stored as a file and read back.
            const QString base = recordingBaseName(name);
            for (const QChar c : base)
                QVERIFY2(c.unicode() < 128, qPrintable(name));
            QCOMPARE(syllableNameFromPath(base + QStringLiteral(".wav")), name);
        }
    }
    QCOMPARE(recordingBaseName(QStringLiteral("dżą")), QStringLiteral("dz1a1"));
}

void MaterialTablesTest::listsNeedEverySyllableInTheStock()
{
    ORVA_Experiment experiment;
    // No folders are set, yet the stocks are filled from the tables, so the lookups and list
    // building below run without any recordings.
    experiment.setLanguage(DE_DE, false, false);
    std::vector<ORVA_Syllable> &stock = experiment.material().trainStock();
    // Erasing "ha" shifts every later stock entry down by one, so createSyllableLists has to
    // resolve the stock indexes again.
    stock.erase(stock.begin() + experiment.material().findInTrainStock(QStringLiteral("ha")));
    experiment.material().createSyllableLists();
    const SyllableListSet &lists = experiment.material().trainSyllableList();
    QCOMPARE(lists.size(), 26);
    QCOMPARE(lists.at(0).label, QStringLiteral("A1"));
    QCOMPARE(lists.at(0).id, 0);
    QCOMPARE(lists.at(1).label, QStringLiteral("A3"));
    QCOMPARE(lists.at(1).id, 1);
    for (const SyllableList &list : lists.lists()) {
        // A2 and H,J both contain "ha" and are dropped; each remaining entry's index must point to
        // a stock item with the same name.
        QVERIFY(list.label != QLatin1String("A2") && list.label != QLatin1String("H,J"));
        for (const SyllableList::Entry &entry : list.entries)
            QCOMPARE(stock[entry.stockIndex].name, entry.name);
    }
}

void MaterialTablesTest::extraTestSyllableDoesNotEnterTheTestList()
{
    ORVA_Experiment experiment;
    experiment.setLanguage(DE_DE, false, false);
    // The appended "ma" gets stock index 6, after the six table names.
    experiment.material().testStock().emplace_back(QStringLiteral("ma"));
    experiment.material().createSyllableLists();
    QCOMPARE(experiment.material().testStock().size(), size_t(7));
    QCOMPARE(experiment.material().testSyllableList().size(), 1);
    QCOMPARE(experiment.material().testSyllableList().at(0).entries.size(), 6);
    experiment.prepareRun(PreTest);
    SequenceFiller().fillShuffled(experiment, experiment.material().testSyllableList().at(0));
    for (const Measurement &measurement : experiment.sequence().measurements())
        QVERIFY(measurement.stockIndex < 6);
}

void MaterialTablesTest::stockLookupIgnoresAsciiCaseOnly()
{
    ORVA_Experiment experiment;
    experiment.setLanguage(PL_PL, false, false);
    // Lookup folds only ASCII case: "BA" finds "ba" at 0 and "bą" finds index 1, but "BĄ" fails
    // because Ą is not ASCII.
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("BA")), 0);
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("bą")), 1);
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("BĄ")), -1);
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("xyz")), -1);
    QCOMPARE(experiment.material().findInTestStock(QStringLiteral("Ta")), 5);
    // A second "ba" inserted at index 3 does not change the result, because the search stops at
    // the first match.
    experiment.material().trainStock().emplace(experiment.material().trainStock().begin() + 3,
                                               QStringLiteral("ba"));
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("ba")),
             0); // the first match wins
}

void MaterialTablesTest::ownListsGetIdsFrom100AndCanBeDeactivated()
{
    ORVA_Experiment experiment;
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    SyllableList own;
    own.label = QStringLiteral("Mein");
    own.entries = { { QStringLiteral("ba"), -1 }, { QStringLiteral("SCHA"), -1 } };
    QVERIFY(experiment.material().addOwnTrainList(own));
    // German has 28 built-in groups, so the first own list lands at position 28 and gets id 100.
    const SyllableList &added = experiment.material().trainSyllableList().at(28);
    QCOMPARE(added.id, 100);
    // "SCHA" resolves to the stock entry "scha" case-insensitively, while displayText keeps the
    // typed spelling.
    QCOMPARE(added.entries[1].stockIndex,
             experiment.material().findInTrainStock(QStringLiteral("scha")));
    QCOMPARE(added.displayText(), QStringLiteral("{ Mein } ba SCHA"));
    own.entries.append({ QStringLiteral("xx"), -1 });
    // An own list with a name missing from the stock ("xx") is refused and not added, so the count
    // stays at 29.
    QVERIFY(!experiment.material().addOwnTrainList(own));
    QCOMPARE(experiment.material().trainSyllableList().size(), 29);
    // Only existing own-list ids can be deactivated: 0 is built-in and 101 was never added, so
    // only 100 succeeds and its list is kept but marked inactive.
    QVERIFY(!experiment.material().deactivateOwnList(0)); // built-in
    QVERIFY(!experiment.material().deactivateOwnList(101));
    QVERIFY(experiment.material().deactivateOwnList(100));
    QVERIFY(!experiment.material().trainSyllableList().at(28).active);
}

QTEST_GUILESS_MAIN(MaterialTablesTest)
#include "MaterialTablesTest.moc"
