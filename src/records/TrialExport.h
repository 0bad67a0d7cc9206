// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/TrialTable.h"
#include "support/Status.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orva {

/// Writes the per-trial table of one run, one client or the whole data folder into a folder:
/// "trials_beh.tsv" and its sidecar "trials_beh.json". Every run file of the language folders is
/// read as the program reads it; a file that cannot be read is named in the outcome and in the
/// sidecar, never silently left out. Stateless; any thread, one export per target at a time.
class TrialExport
{
public:
    static constexpr const char *kTableName = "trials_beh.tsv";
    static constexpr const char *kSidecarName = "trials_beh.json";

    /// Which runs go into the table.
    struct Selection
    {
        QString dataDirectory; ///< holds one folder per material language
        QString runFile; ///< when set, this run alone
        /// When set, the runs of this client alone: the last name ("Meier", every client of
        /// that name) or the last and first name as a run file names them ("Meier-Anna").
        QString client;
        QDate since; ///< when valid, runs that started on this day or later
        /// When set, the runs of this client alone (same names and birthday).
        std::optional<ORVA_Proband> sameClientAs;
    };

    struct Outcome
    {
        int runs = 0; ///< run files in the table
        qint64 rows = 0;
        /// Run files that could not be read, relative to the data directory; not in the table.
        QStringList unreadable;
        QString tablePath;
        QString sidecarPath;
    };

    /// Called after every run file with the files done and the files in all; false cancels the
    /// export, and then nothing is written.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    /// The run files the selection reads, in the order of the table (language folder, then name).
    static QStringList runFiles(const Selection &selection);
    /// The files of an export into `folder` that are there already and would be replaced.
    static QStringList existingTargets(const QString &folder);

    /// Writes the table and its sidecar into `folder` (made if missing), replacing earlier ones
    /// only once both were written completely.
    static Result<Outcome> write(const QString &folder,
                                 const Selection &selection,
                                 const TrialTable::Context &context,
                                 const Progress &progress = {});

    /// Whether the run file `content` belongs to the selection's client and date.
    static bool selects(const Selection &selection, const RunFileContent &content);
    /// Reads the run file at `path` as the program does, whichever material language it has;
    /// false when it cannot be read.
    static bool readRun(const QString &path, int folderLanguage, RunFileContent &content);
};

} // namespace orva
