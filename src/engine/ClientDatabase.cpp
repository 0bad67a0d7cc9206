// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ClientDatabase.h"

#include "records/ClientList.h"
#include "records/ListSortOrder.h"
#include "support/RunMode.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

ClientDatabase::ClientDatabase(const ClientList &clients,
                               const StringTable &strings,
                               int uiLanguage)
    : m_clients(clients)
    , m_strings(strings)
    , m_uiLanguage(uiLanguage)
{ }

// Every choice and selection returns to its empty value before the rows are rebuilt, so a reopened
// dialog keeps nothing from its last use.
void ClientDatabase::open()
{
    m_chosen.reset();
    m_clientChosen = false;
    m_clientSelection = -1;
    m_runSelection = -1;
    m_mayDelete = false;
    m_runRows.clear();
    fillClients();
    // Column 0 holds the last name.
    sortClients(0);
}

void ClientDatabase::fillClients()
{
    m_clientRows.clear();
    const QList<QList<ORVA_Proband>> &runs = m_clients.runs();
    m_clientRows.reserve(runs.size());
    for (const QList<ORVA_Proband> &clientRuns : runs) {
        // A client entry without runs gives no row, so every client row has at least one run, and
        // the calls to runs.first() on client rows below can rely on it.
        if (clientRuns.isEmpty())
            continue;
        const ORVA_Proband &first = clientRuns.first();
        // The names may be absent and then show as empty cells; the name and birthday come from
        // the client's first record.
        m_clientRows.append(
            { { first.lastName().value_or(QString()), first.firstName().value_or(QString()),
                first.birthdayText(m_uiLanguage) },
              clientRuns });
    }
}

void ClientDatabase::fillRuns(const QList<ORVA_Proband> &runs)
{
    m_runRows.clear();
    for (const ORVA_Proband &run : runs) {
        const std::optional<RunMode> kind = runModeFromNumber(run.runKind());
        // A run kind number that runModeFromNumber does not know gives -1 and an empty cell; any
        // known kind other than PreTest and MainTest is shown as training.
        const int kindText = !kind ? -1
            : *kind == PreTest     ? Text::kPreTestShort
            : *kind == MainTest    ? Text::kMainTestShort
                                   : Text::kTrainingShort;
        m_runRows.append({ { run.runDateText(m_uiLanguage), run.runDate().timeText(),
                             kindText < 0 ? QString() : m_strings.text(kindText) },
                           { run } });
    }
    // Run rows start out sorted by date and time, newest first.
    sortRuns(0);
}

const ORVA_Proband *ClientDatabase::runAt(int row) const
{
    if (row < 0 || row >= m_runRows.size())
        return nullptr;
    return &m_runRows[row].runs.first();
}

void ClientDatabase::reorder(QList<Row> &rows, const QList<int> &order)
{
    QList<Row> sorted;
    sorted.reserve(rows.size());
    // `order` lists old row indices in their new order; for example {2, 0, 1} puts old row 2 on
    // top. Rows are moved out of `rows`, and the list is then replaced as a whole.
    for (int index : order)
        sorted.append(std::move(rows[index]));
    rows = std::move(sorted);
}

void ClientDatabase::sortClients(int column)
{
    QStringList cells;
    cells.reserve(m_clientRows.size());
    for (const Row &row : std::as_const(m_clientRows))
        cells << row.cells.value(column);
    const QList<int> order =
        ListSortOrder::sorted(cells, true, ListSortOrder::dateFormatOf(m_uiLanguage));
    if (m_clientSelection >= 0)
        m_clientSelection = int(order.indexOf(m_clientSelection));
    reorder(m_clientRows, order);
}

bool ClientDatabase::sortRuns(int column)
{
    if (column != 0)
        return false;
    QStringList dates;
    QStringList times;
    for (const Row &row : std::as_const(m_runRows)) {
        dates << row.cells.value(0);
        times << row.cells.value(1);
    }
    const QList<int> order =
        ListSortOrder::sorted(dates, times, false, ListSortOrder::dateFormatOf(m_uiLanguage));
    if (m_runSelection >= 0)
        m_runSelection = int(order.indexOf(m_runSelection));
    reorder(m_runRows, order);
    return true;
}

bool ClientDatabase::clickClient(int row)
{
    m_mayDelete = false;
    if (row < 0 || row >= m_clientRows.size())
        return false;
    m_clientSelection = row;
    // A run chosen for another client must not be opened by the next OK.
    m_runSelection = -1;
    // The client's first run stands in for the client, and m_clientChosen makes accept continue
    // with the client instead of opening this run.
    m_chosen = m_clientRows[row].runs.first();
    m_clientChosen = true;
    fillRuns(m_clientRows[row].runs);
    return true;
}

bool ClientDatabase::clickRun(int row)
{
    if (row < 0 || row >= m_runRows.size())
        return false;
    m_runSelection = row;
    // Only a run click permits deleting; a client click clears it again.
    m_mayDelete = true;
    return true;
}

int ClientDatabase::accept()
{
    // A selected run takes precedence over the clicked client: it becomes the chosen record, and
    // the result turns into kOpenRun.
    if (m_runSelection >= 0) {
        const ORVA_Proband *run = runAt(m_runSelection);
        // A selection that is no longer a row leaves nothing chosen, so accept returns
        // kNothingChosen.
        m_chosen = run ? std::optional<ORVA_Proband>(*run) : std::nullopt;
        m_clientChosen = false;
    }
    if (!m_chosen)
        return kNothingChosen;
    return m_clientChosen ? kContinueWithClient : kOpenRun;
}

std::optional<ORVA_Proband> ClientDatabase::runToDelete()
{
    // Cleared at once: only another run click or setMayDelete allows the next deletion.
    m_mayDelete = false;
    if (m_runSelection >= 0) {
        const ORVA_Proband *run = runAt(m_runSelection);
        m_chosen = run ? std::optional<ORVA_Proband>(*run) : std::nullopt;
        m_clientChosen = false;
    }
    // When no run is selected, this is the clicked client's first run from clickClient, if there
    // was one.
    return m_chosen;
}

void ClientDatabase::reloadAfterDeletion()
{
    m_runSelection = -1;
    m_mayDelete = false;
    m_runRows.clear();
    // The selection stays with its client; when that client has no run left, nobody is chosen,
    // so that the next OK does not continue with whoever moved into the row.
    std::optional<ORVA_Proband> selected;
    // The client is remembered by its record rather than its row, because rebuilding and sorting
    // the list moves the rows.
    if (m_clientSelection >= 0 && m_clientSelection < m_clientRows.size())
        selected = m_clientRows[m_clientSelection].runs.first();
    m_clientSelection = -1;
    fillClients();
    sortClients(0);
    for (int row = 0; selected && row < m_clientRows.size(); ++row) {
        // The first row whose first run equals the remembered record becomes the selection again.
        if (ORVA_Proband::equal(m_clientRows[row].runs.first(), *selected)) {
            m_clientSelection = row;
            break;
        }
    }
    if (m_clientSelection < 0) {
        m_chosen.reset();
        m_clientChosen = false;
        return;
    }
    m_chosen = m_clientRows[m_clientSelection].runs.first();
    m_clientChosen = true;
    fillRuns(m_clientRows[m_clientSelection].runs);
}

int ClientDatabase::listGeneration() const
{
    return m_clients.generation();
}

TrialExport::Selection ClientDatabase::exportSelection() const
{
    TrialExport::Selection selection;
    selection.dataDirectory = m_exportDataDirectory;
    // The run selection is checked first, so a run clicked after its client exports just that run
    // file.
    if (m_runSelection >= 0 && m_runSelection < m_runRows.size()
        && !m_runRows[m_runSelection].runs.isEmpty())
        selection.runFile = m_runRows[m_runSelection].runs.first().runFile();
    else if (m_clientSelection >= 0 && m_clientSelection < m_clientRows.size()
             && !m_clientRows[m_clientSelection].runs.isEmpty())
        selection.sameClientAs = m_clientRows[m_clientSelection].runs.first();
    return selection;
}

} // namespace orva
