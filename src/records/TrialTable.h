// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/RunFileContent.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orva {

/// The per-trial table of runs for analysis tools: one row per presentation, tab-separated, with a
/// JSON sidecar that describes every column (the layout of BIDS behavioural files: "n/a" for a
/// value that does not apply, ISO dates, a decimal point, UTF-8). A plain value builder; any
/// thread.
class TrialTable
{
public:
    /// One column: its name in the header line, and what the sidecar says about it.
    struct Column
    {
        const char *name;
        const char *longName;
        const char *description;
        const char *units; ///< empty when the values have none
        QList<std::pair<const char *, const char *>> levels; ///< value -> meaning, for categories
    };
    /// The columns in the order of the table.
    static const QList<Column> &columns();
    /// Position of `name` in columns(); -1 when there is none.
    static int columnIndex(const char *name);

    static constexpr const char *kNotApplicable = "n/a";

    /// What goes with the table's description: the program's version and the voice-onset
    /// threshold the runs were measured with.
    struct Context
    {
        QString programVersion;
        int thresholdDb = -40;
    };

    /// The rows of one run, one per presentation in the order of the run. `runFile` names the
    /// file in the table (a path relative to the data directory).
    /// What a run's recordings say of one answer (by presentation, from 1).
    struct RecordedAnswer
    {
        std::optional<double> acousticOnsetMs; ///< from the syllable's start
        QString kind;
        QString recordingFile; ///< relative to the data directory
    };
    static QList<QStringList> rowsOf(const RunFileContent &run,
                                     const QString &runFile,
                                     const QHash<int, RecordedAnswer> &recorded = {});

    /// The header line and the rows as tab-separated UTF-8 text with "\n" line ends. A tab or line
    /// break inside a value (a pasted name) becomes a blank, so that every row keeps its columns.
    static QByteArray headerLine();
    static QByteArray rowLine(const QStringList &row);

    /// The sidecar: every column with its long name, description, units and levels, the program
    /// that made the table, the threshold, and the run files that could not be read.
    static QJsonObject sidecar(const Context &context, const QStringList &unreadableRunFiles);

    /// "2019-02-14T09:30"; a date that is not valid gives "n/a".
    static QString isoDateTime(const ORVA_Date &date);
    /// "2011-03-05"; a date that is not valid gives "n/a".
    static QString isoDate(const ORVA_Date &date);
    /// "pretest", "maintest" or "training".
    static QString runKindWord(RunMode mode);
    /// "right", "wrong", "no_answer" or "not_reached" for a measurement as the run file stores
    /// it; a stored 0 is a presentation that the run never reached.
    static QString verdictWord(const RunFileMeasurement &measurement, int answerWindowMs);
};

} // namespace orva
