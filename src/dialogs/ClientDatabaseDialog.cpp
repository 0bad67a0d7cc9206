// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ClientDatabaseDialog.h"

#include "dialogs/DialogRunner.h"
#include "dialogs/QS_ListControl.h"
#include "engine/ClientDatabase.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

namespace orva {

namespace {

// The OK control's id in the clientDatabase template. The constructor takes this button over.
constexpr int kOkId = 1;

void setColumns(QS_ListControl &list, const StringTable &strings, std::initializer_list<int> texts)
{
    QStringList titles;
    for (int text : texts)
        titles << strings.text(text);
    // The first column takes what the two thirds leave.
    // The client width: the viewport is laid out only once the dialog is shown.
    const int width = list.width() - 2 * list.frameWidth();
    // A client width of 400 pixels gives columns of 400 - 2 * 133 = 134, 133 and 133 pixels.
    list.setColumns(titles, { width - 2 * (width / 3), width / 3, width / 3 });
    // The headers must be clickable for sectionClicked, which drives sorting. The sort indicator
    // stays hidden because the database keeps the order.
    list.header()->setSectionsClickable(true);
    list.header()->setSortIndicatorShown(false);
}

int rowOf(QS_ListControl &list, QTreeWidgetItem *item)
{
    // A null item gives -1, which the click handlers receive as their row.
    return item ? list.indexOfTopLevelItem(item) : -1;
}

int selectedRow(QS_ListControl &list)
{
    const QList<QTreeWidgetItem *> selected = list.selectedItems();
    // Gives the row of the first selected item, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : rowOf(list, selected.first());
}

bool isReturn(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    // Both the main Return key and the keypad's Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ClientDatabaseDialog::ClientDatabaseDialog(const StringTable &strings,
                                           ClientDatabase &database,
                                           DialogRunner &runner,
                                           RunDeleter deleteRun,
                                           QWidget *owner)
    : m_strings(strings)
    , m_database(database)
    , m_runner(runner)
    , m_deleteRun(std::move(deleteRun))
    , m_dialog(DialogTemplates::clientDatabase(), strings, owner)
    , m_export(strings, runner, &m_dialog)
    , m_clients(m_dialog.controlAs<QS_ListControl>(kClientsId))
    , m_runs(m_dialog.controlAs<QS_ListControl>(kRunsId))
{
    setColumns(*m_clients, strings,
               { Text::kLastNameCaption, Text::kFirstNameCaption, Text::kBirthdayCaption });
    setColumns(*m_runs, strings, { Text::kRunDateCaption, Text::kTimeCaption, Text::kResultMode });

    // Single and double clicks take the same handler, told apart only by the flag.
    connect(m_clients, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { onClientClicked(rowOf(*m_clients, item), false); });
    connect(m_clients, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { onClientClicked(rowOf(*m_clients, item), true); });
    connect(m_runs, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { onRunClicked(rowOf(*m_runs, item), false); });
    connect(m_runs, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { onRunClicked(rowOf(*m_runs, item), true); });
    // The arrow keys select without a click: a row selected anew is taken as clicked. (Focus
    // alone, which marks a current row without selecting it, chooses nothing.)
    connect(m_clients, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Comparing with the database's selection keeps a row that is already the selected one
        // from being clicked a second time through this signal.
        const int row = selectedRow(*m_clients);
        if (row >= 0 && row != m_database.clientSelection())
            onClientClicked(row, false);
    });
    connect(m_runs, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow(*m_runs);
        if (row >= 0 && row != m_database.runSelection())
            onRunClicked(row, false);
    });
    // The filter catches Return on either list, in eventFilter.
    m_clients->installEventFilter(this);
    m_runs->installEventFilter(this);
    // Any sort revokes leave to delete. The client list is always shown again, while the runs list
    // is shown again only when sortRuns reports a change.
    connect(m_clients->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_database.setMayDelete(false);
        m_database.sortClients(column);
        showClients();
        updateDeleteButton();
    });
    connect(m_runs->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_database.setMayDelete(false);
        if (m_database.sortRuns(column))
            showRuns();
        updateDeleteButton();
    });
    connect(m_dialog.controlAs<QPushButton>(kDeleteId), &QPushButton::clicked, this,
            [this] { onDelete(); });
    connect(m_dialog.controlAs<QPushButton>(kExportId), &QPushButton::clicked, this,
            [this] { onExport(); });
    // The main window rebuilds the list when the folder changes; the open dialog follows.
    m_listWatch.setInterval(500);
    connect(&m_listWatch, &QTimer::timeout, this, [this] { followList(); });
    m_listWatch.start();
    auto *ok = m_dialog.controlAs<QPushButton>(kOkId);
    // Removes every connection from OK to the template dialog, so the only reaction left is the
    // one connected next.
    ok->disconnect(&m_dialog);
    // OK ends the dialog with whatever code the database's accept() returns.
    connect(ok, &QPushButton::clicked, this, [this] { m_dialog.done(m_database.accept()); });
}

int ClientDatabaseDialog::run()
{
    // The database is opened before its generation is read, so the first poll compares against the
    // opened list.
    m_database.open();
    m_listGeneration = m_database.listGeneration();
    showClients();
    showRuns();
    updateDeleteButton();
    const int result = m_runner.run(m_dialog);
    // Every other result, such as Cancel or closing the window, becomes kNothingChosen.
    return result == ClientDatabase::kOpenRun || result == ClientDatabase::kContinueWithClient
        ? result
        : ClientDatabase::kNothingChosen;
}

bool ClientDatabaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Return on a list acts on its current row as a double click does; without one, the
    // dialog's OK takes it.
    QS_ListControl *list = watched == m_clients ? m_clients : watched == m_runs ? m_runs : nullptr;
    if (list && isReturn(event) && list->currentItem()) {
        const int row = rowOf(*list, list->currentItem());
        if (list == m_clients)
            onClientClicked(row, true);
        else
            onRunClicked(row, true);
        // The Return is consumed, so the dialog's OK does not also act on it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ClientDatabaseDialog::showClients()
{
    QList<QStringList> rows;
    rows.reserve(m_database.clientCount());
    for (int row = 0; row < m_database.clientCount(); ++row)
        rows << m_database.clientRow(row);
    // The blocker keeps setRows and selectRow from emitting itemSelectionChanged. Otherwise
    // filling the list would count as a click.
    const QSignalBlocker blocker(m_clients);
    m_clients->setRows(rows);
    m_clients->selectRow(m_database.clientSelection());
}

void ClientDatabaseDialog::showRuns()
{
    QList<QStringList> rows;
    for (int row = 0; row < m_database.runCount(); ++row)
        rows << m_database.runRow(row);
    const QSignalBlocker blocker(m_runs);
    m_runs->setRows(rows);
    m_runs->selectRow(m_database.runSelection());
}

void ClientDatabaseDialog::updateDeleteButton()
{
    m_dialog.control(kDeleteId)->setEnabled(m_database.mayDelete());
}

void ClientDatabaseDialog::onClientClicked(int row, bool doubleClick)
{
    // Every client click first revokes leave to delete, whether or not the database accepts the
    // row.
    m_database.setMayDelete(false);
    // The runs are shown again only when the database takes the click. Only then does a double
    // click end the dialog with kContinueWithClient.
    if (m_database.clickClient(row)) {
        showRuns();
        if (doubleClick)
            m_dialog.done(ClientDatabase::kContinueWithClient);
    }
    updateDeleteButton();
}

void ClientDatabaseDialog::onRunClicked(int row, bool doubleClick)
{
    // A click the database rejects changes nothing, not even the delete button.
    if (!m_database.clickRun(row))
        return;
    if (doubleClick) {
        m_dialog.done(m_database.accept());
        return;
    }
    updateDeleteButton();
}

void ClientDatabaseDialog::onDelete()
{
    const std::optional<ORVA_Proband> run = m_database.runToDelete();
    // The button is updated right after asking the database, before the question and whatever its
    // outcome.
    updateDeleteButton();
    if (!run)
        return;
    // Only Yes goes on. No and Cancel both leave the run in place.
    if (m_runner.show(m_strings.text(Text::kQuestionTitle),
                      m_strings.text(Text::kDeleteRunQuestion), MessageIcon::Question,
                      MessageButtons::YesNoCancel)
        != MessageAnswer::Yes)
        return;
    // When the deleter reports failure, the lists are left as they are.
    if (!m_deleteRun(*run))
        return;
    m_database.reloadAfterDeletion();
    showClients();
    showRuns();
    updateDeleteButton();
}

void ClientDatabaseDialog::onExport()
{
    (void)m_export.run(m_database.exportSelection(), m_database.exportContext());
}

void ClientDatabaseDialog::followList()
{
    // The lists are rebuilt only when the database's generation moved since the last look.
    if (m_database.listGeneration() == m_listGeneration)
        return;
    m_listGeneration = m_database.listGeneration();
    m_database.reloadAfterDeletion();
    showClients();
    showRuns();
    updateDeleteButton();
}

} // namespace orva
