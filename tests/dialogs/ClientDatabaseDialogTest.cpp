// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ClientDatabaseDialog.h"

#include "dialogs/QS_ListControl.h"
#include "engine/ClientDatabase.h"
#include "fakes/ScriptedDialogRunner.h"
#include "records/ClientList.h"
#include "records/RunFile.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;
using orva::test::ScriptedDialogRunner;

namespace {

// Builds one run's client record with a fixed birthday. The run file is named after the last name
// and the run's hour, for example "Fe-14.orv" for the 14:30 run, which is how the tests tell runs
// apart.
ORVA_Proband run(const QString &last, const QString &first, ORVA_Date runDate, int kind)
{
    ORVA_Proband client;
    client.setLastName(last);
    client.setFirstName(first);
    client.birthday() = ORVA_Date(3, 4, 2015);
    client.runDate() = runDate;
    client.setRunKind(kind);
    client.setRunFile(QStringLiteral("%1-%2.orv").arg(last).arg(runDate.hour));
    return client;
}

QS_ListControl *list(QDialog &dialog, int id)
{
    // The static_cast relies on every dialog the runner shows here being a TemplateDialog.
    return static_cast<TemplateDialog &>(dialog).controlAs<QS_ListControl>(id);
}

void clickRow(QDialog &dialog, int id, int row, bool doubleClick = false)
{
    QS_ListControl *view = list(dialog, id);
    // The click goes to the centre of the row's rectangle in viewport coordinates, so the row must
    // be visible.
    const QPoint centre = view->visualItemRect(view->topLevelItem(row)).center();
    // A double click begins with a click, as the window system sends it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    if (doubleClick)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void clickHeader(QDialog &dialog, int id, int column)
{
    QHeaderView *header = list(dialog, id)->header();
    // The click lands 5 pixels into the column's header section, halfway down, so it hits that
    // section and not its border.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

QPushButton *button(QDialog &dialog, int id)
{
    return static_cast<TemplateDialog &>(dialog).controlAs<QPushButton>(id);
}

QStringList column(QS_ListControl *view, int index)
{
    // Collects the text of one column, top row first.
    QStringList cells;
    for (int row = 0; row < view->rowCount(); ++row)
        cells << view->cell(row, index);
    return cells;
}

} // namespace

class ClientDatabaseDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void showsClientsSortedAndTheirRunsNewestFirst();
    void okResultsFollowTheClicks();
    void doubleClicksCloseWithTheirChoice();
    void keysAloneChooseAClientAndOpenItsRun();
    void tabMovesBetweenTheListsAndTheButtons();
    void headersSortButOnlyTheRunDate();
    void deletionAsksDeletesAndEmptiesTheRunSelection();
    void deletionNotConfirmedDeletesNothing();
    void deletionAskedWhileTheRunGoesElsewhereDeletesThatRun();
    void exportWritesTheSelectedClientsRunsAndAsksBeforeReplacing();
    void openDialogFollowsTheRebuiltList();

private:
    // The list the dialogs show, shared with the delete callbacks and whileShown hooks, which
    // replace it the way the main window would.
    ClientList m_list;
    // Run files that a delete callback was asked to remove, in order.
    QStringList m_deleted;
};

// QtTest calls init() before each test function, so every test starts with the same three runs and
// no recorded deletions. Ida Fe has two runs on 17.5.2024, at 14:30 (kind 2) and 08:05 (kind 1),
// and Max Bach has one. After sorting, Bach is row 0 and Fe is row 1.
void ClientDatabaseDialogTest::init()
{
    m_list.clear();
    m_deleted.clear();
    m_list.addRun(run("Fe", "Ida", ORVA_Date(17, 5, 2024, 14, 30), 2));
    m_list.addRun(run("Fe", "Ida", ORVA_Date(17, 5, 2024, 8, 5), 1));
    m_list.addRun(run("Bach", "Max", ORVA_Date(1, 2, 2023, 10, 0), 3));
    m_list.sortClients();
}

void ClientDatabaseDialogTest::showsClientsSortedAndTheirRunsNewestFirst()
{
    ScriptedDialogRunner runner;
    QStringList clients;
    QStringList runs;
    bool deleteEnabled = true;
    // The script reads the client column and the delete button's state before any click. It then
    // clicks Fe and joins date, time and kind for each run row before rejecting.
    runner.scripts << [&](QDialog &dialog) {
        clients = column(list(dialog, ClientDatabaseDialog::kClientsId), 0);
        deleteEnabled = button(dialog, ClientDatabaseDialog::kDeleteId)->isEnabled();
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1);
        QS_ListControl *view = list(dialog, ClientDatabaseDialog::kRunsId);
        for (int row = 0; row < view->rowCount(); ++row)
            runs << view->cell(row, 0) + ' ' + view->cell(row, 1) + ' ' + view->cell(row, 2);
        dialog.reject();
    };
    ClientDatabase database(m_list, StringTable::german(), 0);
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    QCOMPARE(dialog.dialog().windowTitle(), QStringLiteral("Klientendaten"));
    // A rejected dialog chooses nothing.
    QCOMPARE(dialog.run(), ClientDatabase::kNothingChosen);
    QCOMPARE(clients, QStringList({ "Bach", "Fe" }));
    // Delete stays disabled while no run is chosen.
    QVERIFY(!deleteEnabled);
    // Runs are listed newest first. In the German table, kind 2 shows as "HT" and kind 1 as "VT".
    QCOMPARE(runs, QStringList({ "17.05.2024 14:30h HT", "17.05.2024 08:05h VT" }));
}

void ClientDatabaseDialogTest::okResultsFollowTheClicks()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    // No script is queued; as the comment says, this is OK with nothing clicked, which chooses
    // nothing.
    QCOMPARE(dialog.run(), ClientDatabase::kNothingChosen); // OK without a click

    runner.scripts << [](QDialog &shown) {
        clickRow(shown, ClientDatabaseDialog::kClientsId, 1);
        QTest::keyClick(&shown, Qt::Key_Return);
    };
    // A client row alone, confirmed with Return, continues with that client.
    QCOMPARE(dialog.run(), ClientDatabase::kContinueWithClient);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Fe"));

    runner.scripts << [](QDialog &shown) {
        clickRow(shown, ClientDatabaseDialog::kClientsId, 1);
        clickRow(shown, ClientDatabaseDialog::kRunsId, 1);
        QTest::keyClick(&shown, Qt::Key_Return);
    };
    // Run row 1 is Ida's older run at 08:05, so its file is "Fe-8.orv".
    QCOMPARE(dialog.run(), ClientDatabase::kOpenRun);
    QCOMPARE(database.chosen()->runFile(), QStringLiteral("Fe-8.orv"));

    // A run of one client, then a click on another: OK continues with the other client.
    runner.scripts << [](QDialog &shown) {
        clickRow(shown, ClientDatabaseDialog::kClientsId, 1);
        clickRow(shown, ClientDatabaseDialog::kRunsId, 0);
        clickRow(shown, ClientDatabaseDialog::kClientsId, 0);
        QTest::keyClick(&shown, Qt::Key_Return);
    };
    // The later client click replaces the run choice, so OK continues with Bach instead of opening
    // a run.
    QCOMPARE(dialog.run(), ClientDatabase::kContinueWithClient);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Bach"));
}

void ClientDatabaseDialogTest::doubleClicksCloseWithTheirChoice()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    runner.scripts <<
        [](QDialog &shown) { clickRow(shown, ClientDatabaseDialog::kClientsId, 1, true); };
    QCOMPARE(dialog.run(), ClientDatabase::kContinueWithClient);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Fe"));
    runner.scripts << [](QDialog &shown) {
        clickRow(shown, ClientDatabaseDialog::kClientsId, 1);
        // A double click on run row 0, the 14:30 run, opens it directly.
        clickRow(shown, ClientDatabaseDialog::kRunsId, 0, true);
    };
    QCOMPARE(dialog.run(), ClientDatabase::kOpenRun);
    QCOMPARE(database.chosen()->runFile(), QStringLiteral("Fe-14.orv"));
}

void ClientDatabaseDialogTest::keysAloneChooseAClientAndOpenItsRun()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    ClientDatabaseDialog databaseDialog(StringTable::german(), database, runner, nullptr);
    int runRows = -1;
    bool mayDelete = false;
    // Keys only: two Downs on the client list reach Bach, then Fe, which fills the run list with
    // Fe's two rows. Tab moves focus to the runs. The first Down selects the newest run and
    // enables delete; the second reaches the older run, and Return opens it.
    runner.scripts << [&](QDialog &dialog) {
        QS_ListControl *clients = list(dialog, ClientDatabaseDialog::kClientsId);
        QS_ListControl *runs = list(dialog, ClientDatabaseDialog::kRunsId);
        clients->setFocus();
        QTest::keyClick(clients, Qt::Key_Down); // Bach
        QTest::keyClick(clients, Qt::Key_Down); // Fe
        runRows = runs->rowCount();
        QTest::keyClick(clients, Qt::Key_Tab);
        QTest::keyClick(runs, Qt::Key_Down);
        mayDelete = button(dialog, ClientDatabaseDialog::kDeleteId)->isEnabled();
        QTest::keyClick(runs, Qt::Key_Down); // the older run, the last row
        QTest::keyClick(runs, Qt::Key_Return);
    };
    QCOMPARE(databaseDialog.run(), ClientDatabase::kOpenRun);
    QCOMPARE(runRows, 2);
    QVERIFY(mayDelete); // as after a click on the run
    QCOMPARE(database.chosen()->runFile(), QStringLiteral("Fe-8.orv"));

    // Return on the client list is a double click on its current row.
    runner.scripts << [](QDialog &dialog) {
        QS_ListControl *clients = list(dialog, ClientDatabaseDialog::kClientsId);
        clients->setFocus();
        QTest::keyClick(clients, Qt::Key_Down);
        QTest::keyClick(clients, Qt::Key_Return);
    };
    QCOMPARE(databaseDialog.run(), ClientDatabase::kContinueWithClient);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Bach"));
}

void ClientDatabaseDialogTest::tabMovesBetweenTheListsAndTheButtons()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    ClientDatabaseDialog databaseDialog(StringTable::german(), database, runner, nullptr);
    QList<QWidget *> visited;
    QList<QWidget *> expected;
    // The window must be active before Tab can move focus. The expected order runs from the
    // clients to the runs, export, button 2, button 1 and back to the clients, skipping the
    // disabled delete button. The loop presses Tab once per expected stop and records where focus
    // lands.
    runner.scripts << [&](QDialog &dialog) {
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QS_ListControl *clients = list(dialog, ClientDatabaseDialog::kClientsId);
        clients->setFocus();
        // Löschen is disabled until a run is chosen; Tab goes past it.
        expected = { list(dialog, ClientDatabaseDialog::kRunsId),
                     button(dialog, ClientDatabaseDialog::kExportId), button(dialog, 2),
                     button(dialog, 1), clients };
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        dialog.reject();
    };
    QCOMPARE(databaseDialog.run(), ClientDatabase::kNothingChosen);
    QCOMPARE(visited, expected);
}

void ClientDatabaseDialogTest::headersSortButOnlyTheRunDate()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    QStringList byFirstName;
    QStringList runsAfterTimeHeader;
    runner.scripts << [&](QDialog &dialog) {
        // Fe is selected first so the run list has rows to sort.
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1);
        // Clicking the client list's first-name header sorts by first name: Ida before Max.
        clickHeader(dialog, ClientDatabaseDialog::kClientsId, 1);
        byFirstName = column(list(dialog, ClientDatabaseDialog::kClientsId), 1);
        // Clicking the run list's time header leaves the runs newest first, so 14:30 stays above
        // 08:05.
        clickHeader(dialog, ClientDatabaseDialog::kRunsId, 1);
        runsAfterTimeHeader = column(list(dialog, ClientDatabaseDialog::kRunsId), 1);
        dialog.reject();
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    dialog.run();
    QCOMPARE(byFirstName, QStringList({ "Ida", "Max" }));
    QCOMPARE(runsAfterTimeHeader, QStringList({ "14:30h", "08:05h" }));
}

void ClientDatabaseDialogTest::deletionAsksDeletesAndEmptiesTheRunSelection()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    int runsAfter = -1;
    bool deleteEnabledAfter = true;
    // No answers are queued for the message boxes. The script chooses Fe's 14:30 run, presses
    // delete and records the run rows and the delete state afterwards before confirming with
    // Return.
    runner.scripts << [&](QDialog &dialog) {
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1);
        clickRow(dialog, ClientDatabaseDialog::kRunsId, 0);
        QVERIFY(button(dialog, ClientDatabaseDialog::kDeleteId)->isEnabled());
        button(dialog, ClientDatabaseDialog::kDeleteId)->click();
        runsAfter = list(dialog, ClientDatabaseDialog::kRunsId)->rowCount();
        deleteEnabledAfter = button(dialog, ClientDatabaseDialog::kDeleteId)->isEnabled();
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner,
                                [this](const ORVA_Proband &doomed) {
                                    m_deleted << doomed.runFile();
                                    // The caller rebuilds the list from the folder without the
                                    // file.
                                    ClientList rebuilt;
                                    for (const QList<ORVA_Proband> &runs : m_list.runs()) {
                                        for (const ORVA_Proband &kept : runs) {
                                            if (kept.runFile() != doomed.runFile())
                                                rebuilt.addRun(kept);
                                        }
                                    }
                                    rebuilt.sortClients();
                                    m_list = rebuilt;
                                    return true;
                                });
    // After the deletion, Fe stays selected, so Return continues with that client.
    QCOMPARE(dialog.run(), ClientDatabase::kContinueWithClient);
    QCOMPARE(m_deleted, QStringList({ "Fe-14.orv" }));
    QCOMPARE(runner.boxes.boxes.size(), 1);
    // The only box shown is the deletion question, string 361 of the German table.
    QCOMPARE(runner.boxes.boxes[0].text, StringTable::german().text(361));
    // Ida is left with one run, and no run is selected any more, so delete is disabled again.
    QCOMPARE(runsAfter, 1);
    QVERIFY(!deleteEnabledAfter);
    QCOMPARE(database.chosen()->lastName(), QStringLiteral("Fe"));
}

void ClientDatabaseDialogTest::deletionNotConfirmedDeletesNothing()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    // The deletion question is answered No, so the delete callback must never be called.
    runner.boxes.answers = { MessageAnswer::No };
    runner.scripts << [&](QDialog &dialog) {
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1);
        clickRow(dialog, ClientDatabaseDialog::kRunsId, 0);
        button(dialog, ClientDatabaseDialog::kDeleteId)->click();
        dialog.reject();
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner,
                                [this](const ORVA_Proband &doomed) {
                                    m_deleted << doomed.runFile();
                                    return true;
                                });
    QCOMPARE(dialog.run(), ClientDatabase::kNothingChosen);
    QVERIFY(m_deleted.isEmpty());
}

void ClientDatabaseDialogTest::deletionAskedWhileTheRunGoesElsewhereDeletesThatRun()
{
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    QS_ListControl *runs = nullptr;
    runner.scripts << [&](QDialog &dialog) {
        runs = list(dialog, ClientDatabaseDialog::kRunsId);
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1); // Fe, Ida
        clickRow(dialog, ClientDatabaseDialog::kRunsId, 0); // 14:30
        button(dialog, ClientDatabaseDialog::kDeleteId)->click();
        dialog.reject();
    };
    // While the question is open, another workstation deletes that run; the main window reads
    // the folder again, and the open dialog follows.
    runner.boxes.whileShown = [&](const test::RecordingMessageBoxes::Box &box) {
        if (box.text != StringTable::german().text(361))
            return;
        const QList<QList<ORVA_Proband>> before = m_list.runs();
        // Reading a folder that does not exist, with a reader that accepts nothing, leaves the
        // list empty, as the re-adding that follows relies on.
        m_list.getProbandList(QStringLiteral("/nonexistent"), QStringLiteral("de_de"),
                              [](const QString &, ORVA_Proband &) { return false; });
        for (const QList<ORVA_Proband> &client : before) {
            for (const ORVA_Proband &kept : client) {
                if (kept.runFile() != QStringLiteral("Fe-14.orv"))
                    m_list.addRun(kept);
            }
        }
        m_list.sortClients();
        QTRY_COMPARE_WITH_TIMEOUT(runs->rowCount(), 1, 10000);
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner,
                                [this](const ORVA_Proband &doomed) {
                                    m_deleted << doomed.runFile();
                                    return true;
                                });
    (void)dialog.run();
    // The run asked about, which the caller finds gone and says so; never Ida's other run.
    QCOMPARE(m_deleted, QStringList({ "Fe-14.orv" }));
}

void ClientDatabaseDialogTest::exportWritesTheSelectedClientsRunsAndAsksBeforeReplacing()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // Each of the three runs is written as its own pre-test run file, run1.orv to run3.orv, under
    // data/de_de, with two measurements each.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/de_de")));
    int file = 0;
    for (const QList<ORVA_Proband> &runs : m_list.runs()) {
        for (const ORVA_Proband &record : runs) {
            RunFileContent content;
            content.mode = PreTest;
            content.client = record;
            content.measurements = { { QStringLiteral("ba"), 500, 1 },
                                     { QStringLiteral("da"), 700, -1 } };
            QVERIFY(
                RunFile::write(QStringLiteral("%1/de_de/run%2.orv").arg(data).arg(++file), content)
                    .ok());
        }
    }
    const QString out = dir.filePath(QStringLiteral("export"));
    ClientDatabase database(m_list, StringTable::german(), 0);
    database.setExportSource(data, { QStringLiteral("3.1.31"), -40 });
    ScriptedDialogRunner runner;
    // The first box, the export notice, is answered Ok; the second, the replace question, is
    // answered No.
    runner.boxes.answers = { MessageAnswer::Ok, MessageAnswer::No };
    QByteArray table;
    QByteArray tableAfterNo;
    runner.scripts << [&](QDialog &dialog) {
        // Exporting Fe's two runs writes trials_beh.tsv into the chosen folder, which is read
        // before the second export.
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1); // Fe, Ida: two runs
        button(dialog, ClientDatabaseDialog::kExportId)->click();
        QFile written(out + QStringLiteral("/trials_beh.tsv"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        table = written.readAll();
        written.close();
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 0); // Bach, Max
        // The second export, for Bach, targets the same folder. It asks before replacing, and
        // after No the table must be byte for byte unchanged.
        button(dialog, ClientDatabaseDialog::kExportId)->click(); // answered No: kept
        QVERIFY(written.open(QIODevice::ReadOnly));
        tableAfterNo = written.readAll();
        dialog.reject();
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    // The folder chooser is replaced so export writes into `out` without asking.
    dialog.exportCommand().setFolderChooser([&](const QString &) { return out; });
    QCOMPARE(dialog.run(), ClientDatabase::kNothingChosen);
    // One header line plus two measurement rows for each of Ida's two runs gives 5 lines.
    QCOMPARE(table.count('\n'), 1 + 2 * 2); // the header and two rows of each of Ida's runs
    QVERIFY(table.contains("\tIda\t"));
    QVERIFY(!table.contains("\tMax\t"));
    QCOMPARE(tableAfterNo, table);
    QCOMPARE(runner.boxes.boxes.size(), 2);
    // The notice is filled with 2 runs, 4 rows and the folder in native separators.
    QCOMPARE(runner.boxes.boxes[0].text,
             StringTable::german()
                 .text(Text::kExportDone)
                 .arg(2)
                 .arg(4)
                 .arg(QDir::toNativeSeparators(out)));
    QCOMPARE(runner.boxes.boxes[1].text,
             StringTable::german()
                 .text(Text::kExportReplaceQuestion)
                 .arg(QDir::toNativeSeparators(out)));
}

void ClientDatabaseDialogTest::openDialogFollowsTheRebuiltList()
{
    // The list as the main window rebuilds it from the folder, here from the records of init().
    QList<ORVA_Proband> folder;
    for (const QList<ORVA_Proband> &runs : m_list.runs())
        folder += runs;
    // Rebuilds `m_list` the way the main window does from the folder: it empties the list, re-adds
    // every record in `folder` and sorts.
    const auto rebuild = [&] {
        m_list.getProbandList(QStringLiteral("/nonexistent"), QStringLiteral("de_de"),
                              [](const QString &, ORVA_Proband &) { return false; });
        for (const ORVA_Proband &record : std::as_const(folder))
            m_list.addRun(record);
        m_list.sortClients();
    };
    rebuild();
    ClientDatabase database(m_list, StringTable::german(), 0);
    ScriptedDialogRunner runner;
    int clientsBefore = 0;
    runner.scripts << [&](QDialog &dialog) {
        QS_ListControl *clients = list(dialog, ClientDatabaseDialog::kClientsId);
        clientsBefore = clients->rowCount();
        clickRow(dialog, ClientDatabaseDialog::kClientsId, 1); // Fe, Ida
        // Another workstation saves a run of a new client and one of Ida's.
        folder << run("Zorn", "Eva", ORVA_Date(2, 2, 2025, 9, 0), 1)
               << run("Fe", "Ida", ORVA_Date(3, 3, 2025, 9, 0), 3);
        rebuild();
        // The dialog is open while the list is rebuilt. Events are processed for up to 10 s until
        // it shows the new client.
        QTRY_COMPARE_WITH_TIMEOUT(clients->rowCount(), clientsBefore + 1, 10000);
        QCOMPARE(column(clients, 0).last(), QStringLiteral("Zorn"));
        // Ida stays selected through the rebuild, and her run list now shows all three runs.
        QCOMPARE(list(dialog, ClientDatabaseDialog::kRunsId)->rowCount(), 3); // Ida's, still shown
        dialog.reject();
    };
    ClientDatabaseDialog dialog(StringTable::german(), database, runner, nullptr);
    QCOMPARE(dialog.run(), ClientDatabase::kNothingChosen);
    // The count read before the rebuild is the original two clients.
    QCOMPARE(clientsBefore, 2);
}

QTEST_MAIN(ClientDatabaseDialogTest)
#include "ClientDatabaseDialogTest.moc"
