// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ClientDatabase.h"

#include "records/ClientList.h"
#include "support/StringTable.h"

#include <QTest>

using namespace orva;

namespace {

ORVA_Proband run(const QString &last, const QString &first, ORVA_Date runDate, int kind)
{
    ORVA_Proband client;
    client.setLastName(last);
    client.setFirstName(first);
    client.birthday() = ORVA_Date(3, 4, 2015);
    client.runDate() = runDate;
    client.setRunKind(kind);
    // The first arg call fills %1 and %2 and the second fills %3, so Fe, Ida at 14:30 gives
    // "Fe-Ida-30.orv"; Fe's three runs differ in minute (30, 5, 0), so each gets its own file
    // name.
    client.setRunFile(QStringLiteral("%1-%2-%3.orv").arg(last, first).arg(runDate.minute));
    return client;
}

// Collects cell `index` of every client row in the order the database currently shows them, so the
// comparisons below check the sort order as well as the contents.
QStringList column(const ClientDatabase &database, int index)
{
    QStringList cells;
    for (int row = 0; row < database.clientCount(); ++row)
        cells << database.clientRow(row)[index];
    return cells;
}

// Joins the first two cells of each run row with a space; the expected strings below hold the date
// and time together in one item.
QStringList runTimes(const ClientDatabase &database)
{
    QStringList cells;
    for (int row = 0; row < database.runCount(); ++row)
        cells << database.runRow(row)[0] + QLatin1Char(' ') + database.runRow(row)[1];
    return cells;
}

} // namespace

class ClientDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void okAfterAClientClickContinuesWithTheClient();
    void runsShowNewestFirstWithTheirKinds();
    void clientColumnsSortByTheirKind();
    void deletionKeepsTheClientWhileItHasRuns();
    void deletingTheLastRunOfTheClientChoosesNobody();
    void runToDeleteOutlivesTheListReadAgain_data();
    void runToDeleteOutlivesTheListReadAgain();
    void clicksBesideTheRowsChangeNothing();

private:
    // Fixture list that init fills again before each test function; several tests change it after
    // building a database and then call reloadAfterDeletion.
    ClientList m_list;
};

// Five runs for three clients: Fe Ida has three runs of kinds 2, 1 and 3 on two dates, while Abe
// and Bad have one run each.
void ClientDatabaseTest::init()
{
    m_list.clear();
    m_list.addRun(run("Fe", "Ida", ORVA_Date(17, 5, 2024, 14, 30), 2));
    m_list.addRun(run("Fe", "Ida", ORVA_Date(17, 5, 2024, 8, 5), 1));
    m_list.addRun(run("Fe", "Ida", ORVA_Date(2, 1, 2025, 9, 0), 3));
    m_list.addRun(run("Abe", "Max", ORVA_Date(1, 2, 2023, 10, 0), 3));
    m_list.addRun(run("Bad", "Olga", ORVA_Date(1, 2, 2023, 11, 0), 2));
    m_list.sortClients();
}

void ClientDatabaseTest::okAfterAClientClickContinuesWithTheClient()
{
    // The last constructor argument picks the date format: 0 gives day-first dates here, and 1
    // gives month-first dates in runsShowNewestFirstWithTheirKinds.
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    // Names of the letters a to f alone sort as hexadecimal numbers: Fe, Abe, Bad.
    QCOMPARE(column(database, 0), QStringList({ "Fe", "Abe", "Bad" }));
    // A click on a shown row returns true and makes that client the choice that accept reports.
    QVERIFY(database.clickClient(0));
    QCOMPARE(database.accept(), ClientDatabase::kContinueWithClient);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Fe"));
    QCOMPARE(database.chosen()->runDate().year, 2025); // the newest run's record
}

void ClientDatabaseTest::runsShowNewestFirstWithTheirKinds()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    QVERIFY(database.clickClient(0));
    // Fe's runs come newest first: the 2025 run, then 14:30 before 08:05 on the same day in 2024.
    QCOMPARE(runTimes(database),
             QStringList({ "02.01.2025 09:00h", "17.05.2024 14:30h", "17.05.2024 08:05h" }));
    // Traced from the init data: kind 3 shows as "TR", kind 2 as "HT" and kind 1 as "VT".
    QCOMPARE(database.runRow(0)[2], QStringLiteral("TR"));
    QCOMPARE(database.runRow(1)[2], QStringLiteral("HT"));
    QCOMPARE(database.runRow(2)[2], QStringLiteral("VT"));

    // The American interface shows the month first and sorts by the same dates.
    ClientDatabase american(m_list, StringTable::german(), 1);
    american.open();
    QVERIFY(american.clickClient(0));
    QCOMPARE(runTimes(american),
             QStringList({ "01/02/2025 09:00h", "05/17/2024 14:30h", "05/17/2024 08:05h" }));
}

void ClientDatabaseTest::clientColumnsSortByTheirKind()
{
    // Bach has an "h", so the name column is no longer all hex letters and sorts as text.
    m_list.addRun(run("Bach", "Eva", ORVA_Date(1, 2, 2023, 12, 0), 2));
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    // One plain name makes the whole column text.
    QCOMPARE(column(database, 0), QStringList({ "Abe", "Bach", "Bad", "Fe" }));
    // Row 3 is Fe in the text order, so Fe is selected before the re-sort.
    QVERIFY(database.clickClient(3));
    // Sorting by column 1 orders by first name, which moves Ida's row from 3 to 1.
    database.sortClients(1);
    QCOMPARE(column(database, 1), QStringList({ "Eva", "Ida", "Max", "Olga" }));
    QCOMPARE(database.clientSelection(), 1); // the selection went with Fe's row
    QCOMPARE(database.clientRow(database.clientSelection())[0], QStringLiteral("Fe"));
}

void ClientDatabaseTest::deletionKeepsTheClientWhileItHasRuns()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    QVERIFY(database.clickClient(0));
    // Run row 1 is Fe's 14:30 run, the middle one when sorted newest first, so its file ends in
    // "-30".
    QVERIFY(database.clickRun(1));
    const std::optional<ORVA_Proband> doomed = database.runToDelete();
    QVERIFY(doomed);
    QCOMPARE(doomed->runFile(), QStringLiteral("Fe-Ida-30.orv"));
    // With the run handed out by runToDelete, mayDelete is expected to be false here.
    QVERIFY(!database.mayDelete());

    // The caller deleted the file and rebuilt the list.
    m_list.clear();
    m_list.addRun(run("Fe", "Ida", ORVA_Date(17, 5, 2024, 8, 5), 1));
    m_list.addRun(run("Fe", "Ida", ORVA_Date(2, 1, 2025, 9, 0), 3));
    m_list.addRun(run("Abe", "Max", ORVA_Date(1, 2, 2023, 10, 0), 3));
    m_list.addRun(run("Bad", "Olga", ORVA_Date(1, 2, 2023, 11, 0), 2));
    m_list.sortClients();
    // Fe keeps row 0 and stays chosen, the run selection is cleared to -1, and only the two
    // remaining runs are listed.
    database.reloadAfterDeletion();
    QCOMPARE(database.clientSelection(), 0);
    QCOMPARE(database.runSelection(), -1);
    QCOMPARE(runTimes(database), QStringList({ "02.01.2025 09:00h", "17.05.2024 08:05h" }));
    // OK now continues with the client; it does not open a run never chosen.
    QCOMPARE(database.accept(), ClientDatabase::kContinueWithClient);
}

void ClientDatabaseTest::deletingTheLastRunOfTheClientChoosesNobody()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    QVERIFY(database.clickClient(2)); // Bad
    QVERIFY(database.clickRun(0));
    QVERIFY(database.runToDelete());
    // The rebuilt list holds no run for Bad, so Bad disappears and only Fe and Abe stay.
    m_list.clear();
    m_list.addRun(run("Fe", "Ida", ORVA_Date(2, 1, 2025, 9, 0), 3));
    m_list.addRun(run("Abe", "Max", ORVA_Date(1, 2, 2023, 10, 0), 3));
    database.reloadAfterDeletion();
    QCOMPARE(database.clientCount(), 2);
    // The chosen client is gone, so no client is selected, no runs are listed and accept reports
    // that nothing was chosen.
    QCOMPARE(database.clientSelection(), -1);
    QCOMPARE(database.runCount(), 0);
    QCOMPARE(database.accept(), ClientDatabase::kNothingChosen);
}

void ClientDatabaseTest::runToDeleteOutlivesTheListReadAgain_data()
{
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("runsLeft");
    // Fe has three runs, so one is left out and two stay; Bad has one, so none stay.
    QTest::newRow("the client has other runs") << 0 << 2; // Fe
    QTest::newRow("the client's last run") << 2 << 0; // Bad
}

void ClientDatabaseTest::runToDeleteOutlivesTheListReadAgain()
{
    // While the operator is asked, another workstation deletes the run and the open dialog reads
    // the list again: Yes deletes the run asked about, never the client's next one.
    QFETCH(int, client);
    QFETCH(int, runsLeft);
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    QVERIFY(database.clickClient(client));
    QVERIFY(database.clickRun(0));
    const std::optional<ORVA_Proband> doomed = database.runToDelete();
    QVERIFY(doomed);
    const QString asked = doomed->runFile();

    // Copies every run except the one whose file was asked about, in the same way a deletion done
    // elsewhere would change the list.
    ClientList rebuilt;
    for (const QList<ORVA_Proband> &runs : m_list.runs()) {
        for (const ORVA_Proband &kept : runs) {
            if (kept.runFile() != asked)
                rebuilt.addRun(kept);
        }
    }
    rebuilt.sortClients();
    m_list = rebuilt;
    database.reloadAfterDeletion();
    QCOMPARE(database.runCount(), runsLeft);
    // `doomed` is a std::optional holding its own ORVA_Proband, so its file name still names the
    // run that was asked about after the list was replaced and read again.
    QCOMPARE(doomed->runFile(), asked);
}

void ClientDatabaseTest::clicksBesideTheRowsChangeNothing()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.open();
    // Init makes three clients, so rows -1 and 3 lie outside the list; with no client chosen, no
    // run row exists for clickRun(0).
    QVERIFY(!database.clickClient(-1));
    QVERIFY(!database.clickClient(3));
    QVERIFY(!database.clickRun(0));
    QCOMPARE(database.accept(), ClientDatabase::kNothingChosen);
    QVERIFY(!database.runToDelete());
}

// Runs the test functions without a GUI application; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ClientDatabaseTest)
#include "ClientDatabaseTest.moc"
