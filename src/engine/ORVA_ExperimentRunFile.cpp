// SPDX-License-Identifier: GPL-3.0-or-later
// The run model's run file: its state converted to and from the file's content.
#include "engine/ORVA_Experiment.h"
#include "records/RunFile.h"
#include "support/Logger.h"

#include <cmath>

namespace orva {

namespace {

int truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

RunFileSummary summaryOf(const ORVA_Statistic &statistic)
{
    RunFileSummary summary;
    summary.name = statistic.name.value_or(QString());
    summary.average = truncated(statistic.average);
    summary.count = statistic.count;
    summary.right = statistic.right;
    summary.percentRight = truncated(statistic.percentRight);
    summary.none = statistic.none;
    summary.percentNone = truncated(statistic.percentNone);
    return summary;
}

} // namespace

// Returns -1 when the path leads out of the guarded folders or a stored syllable name is not in
// the stock. Returns RunFile::read's code when that is not 0. Returns 0 once the run has been
// replaced.
int ORVA_Experiment::read(const QString &path, UserLogs userLogs)
{
    if (!m_folders.guard().allows(path))
        return -1;
    RunFileContent content;
    // The content starts with the current mode. After the read, content.mode chooses which stock
    // the names are looked up in and becomes the model's mode.
    content.mode = m_mode;
    const int code = RunFile::read(path, expLanguage(), content);
    if (code != 0)
        return code;

    // The names are resolved in the stock of the run's kind before anything is replaced, so
    // that a file that cannot be read leaves the current run and client as they were.
    QList<Measurement> measurements;
    measurements.reserve(content.measurements.size());
    for (const RunFileMeasurement &stored : std::as_const(content.measurements)) {
        Measurement measurement;
        // A measurement stored without a name keeps the default stockIndex of Measurement.
        if (!stored.name.isEmpty()) {
            measurement.stockIndex = content.mode == Training
                ? m_material->findInTrainStock(stored.name)
                : m_material->findInTestStock(stored.name);
            // One unknown name rejects the whole file with -1 before any state has been touched.
            if (measurement.stockIndex < 0) {
                logMessage(2, "   EX::RD: syllable %s is not in the stock\n",
                           stored.name.toUtf8().constData());
                return -1;
            }
        }
        measurement.reactionTime = stored.reactionTime;
        measurement.result = stored.result;
        measurements.append(measurement);
    }

    // With UserLogs::Swap, the outgoing client's history goes through reset(true) and the incoming
    // client's history is loaded later. A failing Status is only logged and the read goes on.
    // Otherwise the history is cleared and nothing is loaded.
    const bool withUserLog = userLogs == UserLogs::Swap;
    if (withUserLog) {
        const Status saved = reset(true);
        if (!saved.ok())
            logMessage(1, QStringLiteral("ERROR: %1\n").arg(saved.error()));
    } else {
        (void)reset(false);
        m_userLog.clear();
    }
    m_client = content.client;
    // The syllable selection is taken from the client just read, not kept from the previous run.
    m_selection = m_client.syllableSelection();
    m_mode = content.mode;
    m_comment = content.comment;
    m_sequence.assign(std::move(measurements));
    m_adaptiveNoise.restore(content.noiseTrack);
    QString logPath;
    // The log name is made only after m_client has been replaced. A nonzero result from
    // createLogFileName skips loading.
    if (withUserLog && createLogFileName(logPath, true) == 0)
        (void)m_userLog.loadOrSetAside(logPath);
    // The statistics are recomputed from the restored sequence, so they match the file's
    // measurements.
    calcStatistics();
    logMessage(10, "END Exp::read\n");
    return 0;
}

Status ORVA_Experiment::write(const QString &path)
{
    if (!m_folders.guard().allows(path))
        return Status::failure(
            QStringLiteral("cannot write %1: it leads out of the data folder").arg(path));
    // Trailing white space is cut from the model's own comment, not only from the written copy.
    while (!m_comment.isEmpty() && m_comment.back().isSpace())
        m_comment.chop(1);
    RunFileContent content;
    content.mode = m_mode;
    content.language = expLanguage();
    content.client = m_client;
    content.comment = m_comment;
    content.noiseTrack = m_adaptiveNoise.record();
    // The first measurement without a syllable name stops the write before RunFile::write is
    // called. The message counts measurements from 1.
    for (int k = 0; k < m_sequence.count(); ++k) {
        const ORVA_Syllable *syllable = syllableOfMeasurement(k);
        // A file naming no syllable could not be read again.
        if (!syllable || syllable->name.isEmpty()) {
            return Status::failure(QStringLiteral("cannot write %1: measurement %2 has no syllable")
                                       .arg(path)
                                       .arg(k + 1));
        }
        const Measurement &measurement = m_sequence.at(k);
        content.measurements.append(
            { syllable->name, measurement.reactionTime, measurement.result });
    }
    // The statistics are recomputed so that the summaries match the sequence just copied. Entry 0
    // is the total and each later entry is one syllable's summary.
    calcStatistics();
    content.total = summaryOf(m_statistics[0]);
    for (int i = 1; i < m_statistics.size(); ++i)
        content.syllables.append(summaryOf(m_statistics[i]));
    return RunFile::write(path, content);
}

} // namespace orva
