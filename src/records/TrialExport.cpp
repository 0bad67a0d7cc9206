// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/TrialExport.h"

#include "records/AnswerRecordings.h"
#include "records/RunFile.h"
#include "support/Languages.h"
#include "support/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <tuple>

namespace orva {

namespace {

// The material language whose folder holds `path`, or -1.
int folderLanguage(const QString &path)
{
    // The name of the folder that directly holds the file must equal a language code exactly, case
    // included; a file lying directly in the data directory, or one folder deeper, gives -1.
    const QString folder = QFileInfo(path).dir().dirName();
    for (int language = DE_DE; language < NoLanguage; ++language) {
        if (folder == languageCode(language))
            return language;
    }
    return -1;
}

// With a data directory the name is relative to it, for example "/d" and "/d/xx/a.orv" give
// "xx/a.orv"; a path outside it gets "../" steps. Without one, only the file name is kept.
QString relativeName(const QString &dataDirectory, const QString &path)
{
    if (dataDirectory.isEmpty())
        return QFileInfo(path).fileName();
    return QDir(dataDirectory).relativeFilePath(path);
}

// A file written as a whole or not at all; every write is checked, since a full disk shows only
// there (QSaveFile's commit misses a failed final flush, QTBUG-75077, so it is flushed first).
class TargetFile
{
public:
    explicit TargetFile(const QString &path)
        : m_file(path)
    { }

    // QSaveFile writes into a temporary file; the target is replaced only by commit(), and an
    // uncommitted file is discarded when the object is destroyed, so an early return from write()
    // leaves earlier exports as they were.
    Status open()
    {
        if (!m_file.open(QIODevice::WriteOnly))
            return failure();
        return Status::success();
    }
    // Once a write has failed, every later write is skipped and reports false. Callers may
    // therefore ignore the result and learn of the failure from commit().
    bool write(const QByteArray &bytes)
    {
        if (m_failed || m_file.write(bytes) != bytes.size())
            m_failed = true;
        return !m_failed;
    }
    // The sticky flag is checked first, so a table with a lost row is never committed. The
    // explicit flush comes before commit so that an error from the final flush is reported.
    Status commit()
    {
        if (m_failed || !m_file.flush() || !m_file.commit())
            return failure();
        return Status::success();
    }
    Status failure() const
    {
        return Status::failure(
            QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

private:
    QSaveFile m_file;
    // Set by the first failed or short write and never cleared.
    bool m_failed = false;
};

// What the recordings beside a run file say of its answers; nothing without recordings.
QHash<int, TrialTable::RecordedAnswer> recordedAnswers(const QString &path, const QString &name)
{
    QHash<int, TrialTable::RecordedAnswer> recorded;
    // The recordings folder is the run file's relative name without its last suffix:
    // "xx/Meier-Anna.orv" gives "xx/Meier-Anna". A bare name gives "./Meier-Anna", which cleanPath
    // reduces.
    const QString folder =
        QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName();
    for (const auto &[marks, rate] : AnswerRecordings::marksWithRates(path)) {
        // Keyed by the presentation number from the marks, which answerExtras looks up as row
        // position plus one.
        TrialTable::RecordedAnswer &answer = recorded[marks.presentation];
        if (marks.acousticOnset)
            answer.acousticOnsetMs =
                double(*marks.acousticOnset - marks.syllableStart) * 1000.0 / rate;
        answer.kind = marks.kind;
        answer.recordingFile = QDir::cleanPath(
            folder + QLatin1Char('/') + AnswerRecordings::recordingName(marks.presentation));
    }
    return recorded;
}

} // namespace

QStringList TrialExport::runFiles(const Selection &selection)
{
    // A single run file is returned as it is, whatever the data directory holds.
    if (!selection.runFile.isEmpty())
        return { selection.runFile };
    QStringList files;
    const QDir data(selection.dataDirectory);
    // Language folders are taken in enum order and names are sorted within each folder. The sort
    // compares code units, so upper-case names come before lower-case ones. A missing folder adds
    // nothing, and subfolders are not searched.
    for (int language = DE_DE; language < NoLanguage; ++language) {
        const QDir folder(data.filePath(languageCode(language)));
        QStringList names = folder.entryList({ QStringLiteral("*.orv") }, QDir::Files);
        std::sort(names.begin(), names.end());
        for (const QString &name : std::as_const(names))
            files.append(folder.filePath(name));
    }
    return files;
}

QStringList TrialExport::existingTargets(const QString &folder)
{
    QStringList existing;
    // Only the two target names are checked; other files in the folder are not reported.
    for (const char *name : { kTableName, kSidecarName }) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

bool TrialExport::readRun(const QString &path, int language, RunFileContent &content)
{
    if (!isLanguage(language))
        language = DE_DE;
    // A result of 1 starts the search through the other languages. Each further result of 1 tries
    // the next language and skips the one already tried. Any other result ends the search, and
    // only 0 counts as read.
    int read = RunFile::read(path, language, content);
    // A file of another language in this folder (copied by hand) is still a run of the client:
    // read it in its own language rather than leave it out.
    for (int other = DE_DE; read == 1 && other < NoLanguage; ++other) {
        if (other != language)
            read = RunFile::read(path, other, content);
    }
    return read == 0;
}

bool TrialExport::selects(const Selection &selection, const RunFileContent &content)
{
    const ORVA_Proband &client = content.client;
    if (selection.sameClientAs && !ORVA_Proband::equal(client, *selection.sameClientAs))
        return false;
    if (!selection.client.isEmpty()) {
        const QString last = client.lastName().value_or(QString());
        const QString first = client.firstName().value_or(QString());
        // Names compare exactly and with case: for "Meier" and "Anna", both "Meier" and
        // "Meier-Anna" match, but "meier" does not. A client without a first name matches by last
        // name alone.
        const bool byLastName = selection.client == last;
        const bool byBothNames = !first.isEmpty() && selection.client == last + u'-' + first;
        if (!byLastName && !byBothNames)
            return false;
    }
    if (selection.since.isValid()) {
        const ORVA_Date &date = client.runDate();
        // When a start day is asked for, a run without a valid date is left out.
        if (!date.isValid())
            return false;
        const QDate day(date.year, date.month, date.day);
        // An impossible day such as the 31st of February compares by its numbers.
        if (day.isValid()
                ? day < selection.since
                : std::tuple(date.year, date.month, date.day) < std::tuple(
                      selection.since.year(), selection.since.month(), selection.since.day()))
            return false;
    }
    return true;
}

Result<TrialExport::Outcome> TrialExport::write(const QString &folder,
                                                const Selection &selection,
                                                const TrialTable::Context &context,
                                                const Progress &progress)
{
    // The target folder is made before anything is opened. An existing folder also passes.
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("cannot make the folder %1").arg(folder));
    Outcome outcome;
    outcome.tablePath = QDir(folder).filePath(QString::fromLatin1(kTableName));
    outcome.sidecarPath = QDir(folder).filePath(QString::fromLatin1(kSidecarName));

    TargetFile table(outcome.tablePath);
    if (Status opened = table.open(); !opened.ok())
        return opened;
    // Write errors in the loop go unchecked here; the sticky flag makes the table's commit fail.
    table.write(TrialTable::headerLine());

    // The list is made once, and its length is the total handed to every progress call.
    const QStringList files = runFiles(selection);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        const QString name = relativeName(selection.dataDirectory, path);
        RunFileContent content;
        if (!readRun(path, folderLanguage(path), content)) {
            logMessage(1, "   TrialExport: %s cannot be read; listed, not exported\n",
                       path.toUtf8().constData());
            outcome.unreadable.append(name);
        } else if (selects(selection, content)) {
            ++outcome.runs;
            for (const QStringList &row :
                 TrialTable::rowsOf(content, name, recordedAnswers(path, name))) {
                table.write(TrialTable::rowLine(row));
                ++outcome.rows;
            }
        }
        // Called after every file, the unreadable and unselected ones included. Returning here
        // leaves both save files uncommitted, so no earlier export is replaced.
        if (progress && !progress(i + 1, files.size()))
            return Status::failure(QStringLiteral("export into %1 cancelled").arg(folder));
    }

    // The sidecar is opened only after the loop, because it names the unreadable run files found
    // there.
    TargetFile sidecar(outcome.sidecarPath);
    if (Status opened = sidecar.open(); !opened.ok())
        return opened;
    sidecar.write(QJsonDocument(TrialTable::sidecar(context, outcome.unreadable)).toJson());
    // The sidecar describes the table, so the table is replaced first: a failed sidecar then
    // leaves a new table beside an old description of the same columns, never the reverse.
    if (Status written = table.commit(); !written.ok())
        return written;
    if (Status written = sidecar.commit(); !written.ok())
        return written;
    return outcome;
}

} // namespace orva
