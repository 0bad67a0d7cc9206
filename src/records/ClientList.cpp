// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ClientList.h"

#include "support/DirectoryListing.h"
#include "support/Logger.h"

#include <algorithm>

namespace orva {

namespace {

bool newer(const ORVA_Proband &a, const ORVA_Proband &b)
{
    // Strictly later only: a run with an equal date is not newer, so the one added first stays.
    return a.runDate() > b.runDate();
}

} // namespace

QString ClientList::clientKey(const ORVA_Proband &record)
{
    // Each name with its length, so that no two different clients share a key.
    const auto part = [](const std::optional<QString> &name) {
        // An absent name gives "-", an empty one "0:". Example: last "Li", no first name, birthday
        // 5.3.1990 gives "2:Li|-|5.3.1990".
        return name ? QString::number(name->size()) + QLatin1Char(':') + *name
                    : QStringLiteral("-");
    };
    return part(record.lastName()) + QLatin1Char('|') + part(record.firstName())
        + QString::asprintf("|%d.%d.%d", record.birthday().day, record.birthday().month,
                            record.birthday().year);
}

void ClientList::clear()
{
    m_clients.clear();
    m_runs.clear();
    m_clientIndex.clear();
    m_runsIndex.clear();
}

void ClientList::addRun(const ORVA_Proband &record)
{
    const QString key = clientKey(record);
    const auto client = m_clientIndex.constFind(key);
    if (client == m_clientIndex.constEnd()) {
        // Positions in m_clientIndex hold only until sortClients() reorders m_clients.
        m_clientIndex.insert(key, m_clients.size());
        m_clients.append(record);
    } else if (newer(record, m_clients[*client])) {
        m_clients[*client] = record;
    }

    const auto runs = m_runsIndex.constFind(key);
    if (runs == m_runsIndex.constEnd()) {
        m_runsIndex.insert(key, m_runs.size());
        m_runs.append(QList<ORVA_Proband> { record });
        return;
    }
    QList<ORVA_Proband> &list = m_runs[*runs];
    // Only the first entry is the newest; the rest keep no date order. Runs dated 1, 3, 2 give
    // [1], then [3,1], then [3,1,2].
    if (newer(record, list.first())) {
        // The newest run goes first; the one it displaces goes to the end.
        list.append(list.first());
        list.first() = record;
    } else {
        list.append(record);
    }
}

void ClientList::sortClients()
{
    // The stable sort keeps equal clients in insertion order. m_runsIndex stays valid because
    // m_runs is never reordered.
    std::stable_sort(m_clients.begin(), m_clients.end(), ORVA_Proband::less);
    m_clientIndex.clear();
    for (qsizetype i = 0; i < m_clients.size(); ++i)
        m_clientIndex.insert(clientKey(m_clients[i]), i);
}

QList<ORVA_Proband> ClientList::runsOf(const ORVA_Proband &record) const
{
    const auto runs = m_runsIndex.constFind(clientKey(record));
    return runs == m_runsIndex.constEnd() ? QList<ORVA_Proband>() : m_runs[*runs];
}

void ClientList::getProbandList(const QString &dataDirectory,
                                const QString &languageCode,
                                const RunReader &readRun)
{
    // Counted before the folder is read, so even a rebuild that finds no files changes the
    // generation.
    ++m_generation;
    logMessage(1, "BEGIN: getProbandList\n");
    QStringList paths =
        listFiles(dataDirectory + QLatin1Char('/') + languageCode, QStringLiteral("*.orv"), false);
    // Sorting the paths fixes the reading order and with it which of two equally dated runs ends
    // up first.
    std::sort(paths.begin(), paths.end());
    // Cleared after listing and before reading, so every call starts from empty lists.
    clear();
    for (const QString &path : std::as_const(paths)) {
        ORVA_Proband record;
        if (!readRun(path, record))
            continue;
        record.setRunFile(path);
        addRun(record);
    }
    // Logs the runs before the client list is sorted; only the runs are written.
    logLists();
    sortClients();
}

void ClientList::logLists() const
{
    // Returns before any formatting when level 5 messages would be dropped.
    if (Logger::instance().level() < 5)
        return;
    logMessage(5, QString(72, u'-') + QLatin1Char('\n'));
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        for (qsizetype j = 0; j < m_runs[i].size(); ++j) {
            const ORVA_Proband &record = m_runs[i][j];
            logMessage(5,
                       QString::asprintf("List[%2d][%2d] : ", int(i), int(j))
                           + QStringLiteral("%1 %2, %3, %4 %5\n")
                                 .arg(record.firstName().value_or(QString()), 20)
                                 .arg(record.lastName().value_or(QString()), 20)
                                 .arg(record.birthdayText(0), record.runDateText(0),
                                      record.runDate().timeText()));
        }
    }
}

} // namespace orva
