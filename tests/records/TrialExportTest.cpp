// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/TrialExport.h"

#include "records/AnswerRecordings.h"
#include "records/RunFile.h"
#include "support/Languages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing table or
// sidecar fails at the comparison rather than here.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table as written: the header, then per run file its rows, each a map column -> value.
struct ParsedTable
{
    // The cells of the first non-empty line; every later line is matched to these names by
    // position.
    QStringList header;
    // Keyed by each row's run_file cell, a path relative to the data folder such as
    // "de_de/Meier_21-01-01_10-00-TR06.orv"; a row without that column lands under the empty key.
    QHash<QString, QList<QHash<QString, QString>>> rowsByFile;
    // Data rows over all files, compared with the exporter's own row count.
    int rows = 0;
};

// Splits on '\n' and skips empty lines, so the first line with text becomes the header. Each data
// row maps header names to cells. Extra cells beyond the header are dropped, but "#cells" keeps
// the real count. A tab that leaked out of a value therefore shows up as header.size() + 1 cells.
ParsedTable parseTable(const QString &path)
{
    ParsedTable table;
    const QList<QByteArray> lines = bytesOf(path).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList cells = QString::fromUtf8(line).split(u'\t');
        if (table.header.isEmpty()) {
            table.header = cells;
            continue;
        }
        QHash<QString, QString> row;
        // Stops at the shorter of row and header, so a short row simply lacks its last columns and
        // value() returns an empty string for them.
        for (qsizetype i = 0; i < cells.size() && i < table.header.size(); ++i)
            row.insert(table.header[i], cells[i]);
        // The real cell count, checked per row against the header width.
        row.insert(QStringLiteral("#cells"), QString::number(cells.size()));
        // operator[] creates the file's list on its first row; rows keep their order in the table.
        table.rowsByFile[row.value(QStringLiteral("run_file"))].append(row);
        ++table.rows;
    }
    return table;
}

// The "Messung<k>=" values of a run file, read from its bytes without the program's reader.
QList<int> storedValues(const QString &path)
{
    // Static, so it is compiled once. MultilineOption lets ^ match at every line start. Only the
    // signed value in group 2 is used, in the order the lines appear, and it is compared with row
    // k by position.
    static const QRegularExpression line(QStringLiteral("^Messung(\\d+)=(-?\\d+)"),
                                         QRegularExpression::MultilineOption);
    QList<int> values;
    const QByteArray bytes = bytesOf(path);
    // Picks the encoding from a byte-order mark and falls back to UTF-8 when there is none, so
    // fixture files written either way decode.
    QStringDecoder decode(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    QString text = decode(bytes);
    // Turns CR and CRLF line ends into bare newlines so "Messung" always follows a line break that
    // ^ recognises; the blank lines this adds match nothing.
    text.replace(u'\r', u'\n');
    auto matches = line.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        values.append(match.captured(2).toInt());
    }
    return values;
}

// Builds a run in memory with a fixed birthday and run date: 12 trials for a pre-test, 60 for a
// main test, 6 otherwise. The syllables cycle ba, da, ga.
RunFileContent run(RunMode mode, const QString &last, const QString &first, int language)
{
    RunFileContent content;
    content.mode = mode;
    content.language = language;
    content.client.setLastName(last);
    content.client.setFirstName(first);
    content.client.birthday() = ORVA_Date(5, 3, 2011);
    content.client.runDate() = ORVA_Date(14, 2, 2019, 9, 30);
    const QStringList names = { QStringLiteral("ba"), QStringLiteral("da"), QStringLiteral("ga") };
    // The window the program itself derives for this mode and client; no-answer trials use it as
    // their reaction time.
    const int window = RunFile::answerWindow(mode, content.client);
    const int count = mode == PreTest ? 12 : mode == MainTest ? 60 : 6;
    for (int k = 0; k < count; ++k) {
        // A trial is wrong when k % 4 == 0, else no answer when k % 7 == 0, else right: k = 0 is
        // -1, k = 7 is -2, k = 28 is -1 again. Timed trials take 300 + 11k ms, e.g. 355 for k = 5.
        const int result = k % 4 == 0 ? -1 : k % 7 == 0 ? -2 : 1;
        content.measurements.append({ names[k % 3], result == -2 ? window : 300 + 11 * k, result });
    }
    return content;
}

// Runs of every kind and setting the table distinguishes, as the program writes them.
QList<std::pair<QString, RunFileContent>> writtenRuns()
{
    // Four runs: a main test and an aborted pre-test of Meier-Anna, a training of Meier with no
    // first name, and a French training. The selection rows count on exactly these four.
    QList<std::pair<QString, RunFileContent>> runs;
    runs.append({ QStringLiteral("de_de/Meier-Anna_19-02-14_09-30-HT60.orv"),
                  run(MainTest, QStringLiteral("Meier"), QStringLiteral("Anna"), DE_DE) });
    RunFileContent aborted = run(PreTest, QStringLiteral("Meier"), QStringLiteral("Anna"), DE_DE);
    // 1 March 2020 is the date the "since" rows of selectionPicksRuns_data fall on either side of.
    aborted.client.runDate() = ORVA_Date(1, 3, 2020, 8, 5);
    for (int k = 5; k < 12; ++k)
        aborted.measurements[k] = { aborted.measurements[k].name, 0, 0 }; // never reached
    runs.append({ QStringLiteral("de_de/Meier-Anna_20-03-01_08-05-VT05.orv"), aborted });
    // No first name, so client_first_name is expected as "n/a".
    RunFileContent mixed = run(Training, QStringLiteral("Meier"), QString(), DE_DE);
    mixed.client.runDate() = ORVA_Date(1, 1, 2021, 10, 0);
    mixed.client.setNoiseOn(true);
    // With no adaptive track, every row's noise_level falls back to this level.
    mixed.client.setNoiseLevel(-12);
    mixed.client.setTimeShift(1500);
    // List 101 for German is expected as syllable_list "101".
    mixed.client.setChosenList(DE_DE, 101);
    mixed.measurements = run(Training, QStringLiteral("Meier"), QString(), DE_DE).measurements;
    mixed.measurements[2] = { QStringLiteral("ga"), 3000, -2 }; // the longer answer window
    runs.append({ QStringLiteral("de_de/Meier_21-01-01_10-00-TR06.orv"), mixed });
    // A tab and non-ASCII letters in the names, while the file name stays ASCII; the tab must come
    // out as a space inside its cell.
    RunFileContent voices =
        run(Training, QString::fromUtf8("Łukasz\tTab"), QString::fromUtf8("Zoë"), FR_FR);
    voices.client.runDate() = ORVA_Date(30, 6, 2022, 17, 45);
    voices.client.setNoiseOn(true);
    // Expected as noise_presentation "continuous".
    voices.client.setNoiseContinuous(true);
    // Noise type 1 is expected as noise_kind "voices"; any other type with noise on gives "noise".
    voices.client.setNoiseType(1);
    voices.client.setTimeShift(-400);
    runs.append({ QStringLiteral("fr_fr/Lukasz-Zoe_22-06-30_17-45-TR06.orv"), voices });
    return runs;
}

} // namespace

/// The per-trial table against what the program reads from each run file, and what it does with
/// files it cannot read.
class TrialExportTest : public QObject
{
    Q_OBJECT

private slots:
    void everyValueIsWhatTheProgramReads();
    void sidecarDescribesEveryColumn();
    void selectionPicksRuns_data();
    void selectionPicksRuns();
    void cancelledExportLeavesThePreviousTable();
    void recordingsAndNoiseTrackReachTheirColumns();
};

// Exports a folder holding the four written runs plus copies of the fixture files and the fuzz
// corpus. Each file the export selected is then read with the program's reader. A rejected file
// must be named unreadable and have no rows. An accepted one must have one row per measurement,
// matching both the reader's content and the raw "Messung" values.
void TrialExportTest::everyValueIsWhatTheProgramReads()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // Both language folders are made first, because the written runs go into them.
    for (const QString &code : { QStringLiteral("de_de"), QStringLiteral("fr_fr") })
        QVERIFY(QDir().mkpath(data + u'/' + code));
    for (const auto &[name, content] : writtenRuns())
        QVERIFY2(RunFile::write(data + u'/' + name, content).ok(), qPrintable(name));
    // The records' test files and the fuzz corpus: readable ones and damaged ones.
    const QString fixtures = QFileInfo(QFINDTESTDATA("data/pretest-example.orv")).path();
    QDirIterator corpus(fixtures, { QStringLiteral("*.orv"), QStringLiteral("RunFileFuzz-*") },
                        QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (corpus.hasNext()) {
        const QString path = corpus.next();
        // Every copy goes to de_de as "corpus-<base>.orv", so the exporter treats it as a German
        // run. QFile::copy refuses to overwrite, so two corpus files with one base name in
        // different subfolders would fail this step.
        const QString target =
            QStringLiteral("%1/de_de/corpus-%2.orv").arg(data, QFileInfo(path).completeBaseName());
        QVERIFY(QFile::copy(path, target));
        ++copied;
    }
    // Guards against an empty or misplaced corpus, which would let the loop below check almost
    // nothing.
    QVERIFY(copied >= 10);

    TrialExport::Selection selection;
    selection.dataDirectory = data;
    const QString out = dir.filePath(QStringLiteral("export"));
    // The version and the threshold of -40 end up in the sidecar, as sidecarDescribesEveryColumn
    // checks with its own values.
    const Result<TrialExport::Outcome> outcome =
        TrialExport::write(out, selection, { QStringLiteral("3.1.31"), -40 });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error()));
    const ParsedTable table = parseTable(outcome.value().tablePath);
    QCOMPARE(table.header.size(), TrialTable::columns().size());

    int readable = 0;
    // Walks the exporter's own file list, so each file it considered is checked once, whether it
    // was read or not.
    for (const QString &path : TrialExport::runFiles(selection)) {
        const QString name = QDir(data).relativeFilePath(path);
        RunFileContent content;
        // The reader gets the language from the file's folder, as the exporter is expected to do.
        const int language = name.startsWith(u"fr_fr") ? FR_FR : DE_DE;
        // A non-zero return means the reader rejected the file.
        if (RunFile::read(path, language, content) != 0) {
            QVERIFY2(outcome.value().unreadable.contains(name), qPrintable(name));
            QVERIFY2(!table.rowsByFile.contains(name), qPrintable(name));
            continue;
        }
        ++readable;
        QVERIFY2(!outcome.value().unreadable.contains(name), qPrintable(name));
        const QList<QHash<QString, QString>> &rows = table.rowsByFile.value(name);
        QCOMPARE(rows.size(), content.measurements.size());
        const QList<int> stored = storedValues(path);
        QCOMPARE(stored.size(), content.measurements.size());
        const int window = RunFile::answerWindow(content.mode, content.client);
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const QHash<QString, QString> &row = rows[k];
            const RunFileMeasurement &m = content.measurements[k];
            const QString where = QStringLiteral("%1 row %2").arg(name).arg(k + 1);
            // Every row must have exactly as many cells as the header; a stray tab in any value
            // would add one.
            QCOMPARE(row.value(QStringLiteral("#cells")).toInt(), table.header.size());
            QCOMPARE(row.value(QStringLiteral("position")), QString::number(k + 1));
            QCOMPARE(row.value(QStringLiteral("syllable")),
                     m.name.isEmpty() ? QStringLiteral("n/a") : m.name);
            // Compared with the bytes on disk, not with the reader's output, so a value changed
            // when it was read would show up here.
            QVERIFY2(row.value(QStringLiteral("stored_value")) == QString::number(stored[k]),
                     qPrintable(where));
            const QString verdict = row.value(QStringLiteral("verdict"));
            // Zero in the file marks a trial the run never reached, like trials 6 to 12 of the
            // aborted pre-test.
            if (stored[k] == 0) {
                QCOMPARE(verdict, QStringLiteral("not_reached"));
                QCOMPARE(row.value(QStringLiteral("response_time")), QStringLiteral("n/a"));
            } else {
                QCOMPARE(row.value(QStringLiteral("response_time")),
                         QString::number(m.reactionTime));
                QCOMPARE(verdict,
                         m.result == 1        ? QStringLiteral("right")
                             : m.result == -1 ? QStringLiteral("wrong")
                                              : QStringLiteral("no_answer"));
            }
            QCOMPARE(row.value(QStringLiteral("answer_window")), QString::number(window));
            QCOMPARE(row.value(QStringLiteral("run_kind")), TrialTable::runKindWord(content.mode));
            // The first five characters of the relative path are its folder, e.g. "de_de".
            QCOMPARE(row.value(QStringLiteral("material_language")),
                     name.left(5)); // the folder of the file
            const ORVA_Date &date = content.client.runDate();
            // The run date is written to the minute, e.g. 14 Feb 2019 9:30 as "2019-02-14T09:30";
            // an invalid date gives "n/a".
            QCOMPARE(row.value(QStringLiteral("run_datetime")),
                     date.isValid()
                         ? QString::asprintf("%04d-%02d-%02dT%02d:%02d", date.year, date.month,
                                             date.day, date.hour, date.minute)
                         : QStringLiteral("n/a"));
            // Time shift is reported only for training, and noise only for training with noise on.
            const bool training = content.mode == Training;
            const bool noise = training && content.client.noiseOn();
            QCOMPARE(row.value(QStringLiteral("time_shift")),
                     training ? QString::number(content.client.timeShift())
                              : QStringLiteral("n/a"));
            // A trial with an entry in the adaptive track shows that entry's level; one beyond the
            // track shows the client's fixed level, e.g. -12 on every row of the mixed run.
            QCOMPARE(row.value(QStringLiteral("noise_level")),
                     !noise ? QStringLiteral("n/a")
                         : k < content.noiseTrack.levelsDb.size()
                         ? QString::number(content.noiseTrack.levelsDb[k])
                         : QString::number(content.client.noiseLevel()));
            QCOMPARE(row.value(QStringLiteral("noise_kind")),
                     !noise                                ? QStringLiteral("none")
                         : content.client.noiseType() == 1 ? QStringLiteral("voices")
                                                           : QStringLiteral("noise"));
            // These columns come from answer recordings, and none exist here.
            for (const char *empty : { "repeated_for_sound_fault", "acoustic_onset",
                                       "acoustic_onset_kind", "recording_file" })
                QCOMPARE(row.value(QString::fromLatin1(empty)), QStringLiteral("n/a"));
        }
    }
    // Four runs were written, so at least two fixture files must read as well.
    QVERIFY(readable >= 6);
    // The corpus holds an empty file, and it must be reported rather than skipped silently.
    QVERIFY(outcome.value().unreadable.contains(QStringLiteral("de_de/corpus-empty.orv")));
    // runs counts only readable files; rows must equal every data line of the table.
    QCOMPARE(outcome.value().runs, readable);
    QCOMPARE(outcome.value().rows, qint64(table.rows));

    // The tab in a name stays inside its cell; the names keep their letters.
    const auto &voices =
        table.rowsByFile.value(QStringLiteral("fr_fr/Lukasz-Zoe_22-06-30_17-45-TR06.orv"));
    QVERIFY(!voices.isEmpty());
    // The tab in "Łukasz\tTab" has become a space.
    QCOMPARE(voices[0].value(QStringLiteral("client_last_name")), QString::fromUtf8("Łukasz Tab"));
    QCOMPARE(voices[0].value(QStringLiteral("client_first_name")), QString::fromUtf8("Zoë"));
    QCOMPARE(voices[0].value(QStringLiteral("noise_presentation")), QStringLiteral("continuous"));
    // ORVA_Date(5, 3, 2011) comes out as 5 March 2011.
    QCOMPARE(voices[0].value(QStringLiteral("client_birthday")), QStringLiteral("2011-03-05"));
    const auto &mixed =
        table.rowsByFile.value(QStringLiteral("de_de/Meier_21-01-01_10-00-TR06.orv"));
    QVERIFY(!mixed.isEmpty());
    QCOMPARE(mixed[0].value(QStringLiteral("syllable_list")), QStringLiteral("101"));
    QCOMPARE(mixed[0].value(QStringLiteral("client_first_name")), QStringLiteral("n/a"));
    // The third training trial was set to a no-answer at 3000 ms; its time is kept, not replaced
    // by "n/a".
    QCOMPARE(mixed[2].value(QStringLiteral("verdict")), QStringLiteral("no_answer"));
    QCOMPARE(mixed[2].value(QStringLiteral("response_time")), QStringLiteral("3000"));

    // The damaged files are named in the sidecar as well.
    const QJsonObject sidecar =
        QJsonDocument::fromJson(bytesOf(outcome.value().sidecarPath)).object();
    // The sidecar lists as many unreadable files as the outcome does.
    QCOMPARE(sidecar.value(QStringLiteral("UnreadableRunFiles")).toArray().size(),
             outcome.value().unreadable.size());
}

// Builds the sidecar straight from the settings and one unreadable path, with no files. Each
// column of the header line must have a non-empty Description and LongName under its own name.
void TrialExportTest::sidecarDescribesEveryColumn()
{
    const QJsonObject sidecar =
        TrialTable::sidecar({ QStringLiteral("3.1.31"), -37 }, { QStringLiteral("de_de/x.orv") });
    const QByteArray header = TrialTable::headerLine();
    // trimmed() drops the line end before the split, so the last name carries no newline.
    const QList<QByteArray> names = header.trimmed().split('\t');
    QCOMPARE(names.size(), TrialTable::columns().size());
    for (const QByteArray &name : names) {
        const QJsonObject column = sidecar.value(QString::fromUtf8(name)).toObject();
        QVERIFY2(!column.value(QStringLiteral("Description")).toString().isEmpty(), name);
        QVERIFY2(!column.value(QStringLiteral("LongName")).toString().isEmpty(), name);
    }
    QCOMPARE(
        sidecar.value(QStringLiteral("response_time")).toObject().value(QStringLiteral("Units")),
        QStringLiteral("ms"));
    // The threshold passed as the second setting, -37, appears as VoiceOnsetThreshold's Value.
    QCOMPARE(sidecar.value(QStringLiteral("VoiceOnsetThreshold"))
                 .toObject()
                 .value(QStringLiteral("Value"))
                 .toInt(),
             -37);
    QCOMPARE(sidecar.value(QStringLiteral("GeneratedBy"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QStringLiteral("Version"))
                 .toString(),
             QStringLiteral("3.1.31"));
}

// Counts refer to the four runs of writtenRuns. "Meier" matches both Meier-Anna runs and the Meier
// training, while "meier" matches none because the match is case-sensitive. Since 2020-03-01 keeps
// the aborted run of that day and the two later ones. Meier-Anna since 2020-01-01 leaves only the
// aborted run.
void TrialExportTest::selectionPicksRuns_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QDate>("since");
    QTest::addColumn<QString>("runFile");
    QTest::addColumn<int>("runs");

    QTest::newRow("whole folder") << QString() << QDate() << QString() << 4;
    QTest::newRow("last name: both Meier clients") << "Meier" << QDate() << QString() << 3;
    QTest::newRow("last and first name") << "Meier-Anna" << QDate() << QString() << 2;
    QTest::newRow("case differs: another client") << "meier" << QDate() << QString() << 0;
    QTest::newRow("since a day") << QString() << QDate(2020, 3, 1) << QString() << 3;
    QTest::newRow("since the day after") << QString() << QDate(2020, 3, 2) << QString() << 2;
    QTest::newRow("client and since") << "Meier-Anna" << QDate(2020, 1, 1) << QString() << 1;
    QTest::newRow("one run") << QString() << QDate() << "de_de/Meier-Anna_19-02-14_09-30-HT60.orv"
                             << 1;
}

void TrialExportTest::selectionPicksRuns()
{
    QFETCH(QString, client);
    QFETCH(QDate, since);
    QFETCH(QString, runFile);
    QFETCH(int, runs);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    for (const QString &code : { QStringLiteral("de_de"), QStringLiteral("fr_fr") })
        QVERIFY(QDir().mkpath(data + u'/' + code));
    for (const auto &[name, content] : writtenRuns())
        QVERIFY(RunFile::write(data + u'/' + name, content).ok());
    // The fields in order are: data folder, one absolute run path or empty for the whole folder,
    // client, earliest date, and a last field left empty.
    TrialExport::Selection selection {
        data, runFile.isEmpty() ? QString() : data + u'/' + runFile, client, since, {}
    };
    const Result<TrialExport::Outcome> outcome =
        TrialExport::write(dir.filePath(QStringLiteral("out")), selection, {});
    QVERIFY2(outcome.ok(), qPrintable(outcome.error()));
    QCOMPARE(outcome.value().runs, runs);
    QVERIFY(outcome.value().unreadable.isEmpty());
}

// A first export of Meier-Anna's two runs leaves a table and a sidecar. A second export of the
// whole folder is cancelled from its progress callback. The earlier table must stay byte for byte,
// and no temporary file may remain.
void TrialExportTest::cancelledExportLeavesThePreviousTable()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/de_de")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/fr_fr")));
    for (const auto &[name, content] : writtenRuns())
        QVERIFY(RunFile::write(data + u'/' + name, content).ok());
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(TrialExport::write(out, { data, {}, QStringLiteral("Meier-Anna"), {}, {} }, {}).ok());
    QCOMPARE(TrialExport::existingTargets(out).size(), 2);
    const QByteArray before = bytesOf(out + QStringLiteral("/trials_beh.tsv"));
    qsizetype calls = 0;
    qsizetype totalSeen = 0;
    const Result<TrialExport::Outcome> cancelled = TrialExport::write(
        out, { data, {}, {}, {}, {} }, {}, [&](qsizetype done, qsizetype total) -> bool {
            ++calls;
            totalSeen = total;
            return done < 2;
        });
    QVERIFY(!cancelled.ok());
    QVERIFY(cancelled.error().contains(QStringLiteral("cancelled")));
    QCOMPARE(calls, 2);
    QCOMPARE(totalSeen, 4);
    QCOMPARE(bytesOf(out + QStringLiteral("/trials_beh.tsv")), before);
    // QDir::Hidden also counts a temporary whose name starts with a dot.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2); // no stray temporary
}

void TrialExportTest::recordingsAndNoiseTrackReachTheirColumns()
{
    // A training run over noise with an adaptive track, and recordings beside it of its first
    // two answers: one with an acoustic onset at 48 kHz, one where the finder did not decide.
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/de_de")));
    RunFileContent content = run(Training, QStringLiteral("Meier"), QStringLiteral("Anna"), 0);
    content.client.setNoiseOn(true);
    // One level per training trial; each row must show its own trial's level, not a fixed one.
    content.noiseTrack.levelsDb = { -20, -18, -18, -16, -18, -17 };
    content.noiseTrack.thresholdDb = -17.5;
    const QString path = data + QStringLiteral("/de_de/Meier-Anna.orv");
    QVERIFY(RunFile::write(path, content).ok());
    AnswerSet set;
    for (int presentation : { 1, 2 }) {
        StoredAnswer answer;
        answer.sampleRate = 48000;
        // One second of silence at 48 kHz.
        answer.samples.assign(48000, 0);
        answer.marks.presentation = presentation;
        // 14400 samples is 300 ms at 48 kHz.
        answer.marks.syllableStart = 14400;
        answer.marks.voiceKey = 30000;
        if (presentation == 1) {
            answer.marks.acousticOnset = 28800 + 24; // 300.5 ms after the syllable's start
            answer.marks.kind = QStringLiteral("burst");
        }
        set.answers.push_back(std::move(answer));
    }
    // Saved beside the run file; the rows expect "de_de/Meier-Anna/answer0N.flac" for presentation
    // N.
    QVERIFY(AnswerRecordings::save(path, set).ok());

    TrialExport::Selection selection;
    selection.dataDirectory = data;
    const QString out = dir.filePath(QStringLiteral("export"));
    const Result<TrialExport::Outcome> outcome =
        TrialExport::write(out, selection, { QStringLiteral("3.1.31"), -40 });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error()));
    const QList<QHash<QString, QString>> rows =
        parseTable(outcome.value().tablePath)
            .rowsByFile.value(QStringLiteral("de_de/Meier-Anna.orv"));
    QCOMPARE(rows.size(), 6);
    for (qsizetype k = 0; k < rows.size(); ++k)
        QCOMPARE(rows[k].value(QStringLiteral("noise_level")),
                 QString::number(content.noiseTrack.levelsDb[k]));
    // (28824 - 14400) / 48 = 300.5 ms, written with two decimals.
    QCOMPARE(rows[0].value(QStringLiteral("acoustic_onset")), QStringLiteral("300.50"));
    QCOMPARE(rows[0].value(QStringLiteral("acoustic_onset_kind")), QStringLiteral("burst"));
    QCOMPARE(rows[0].value(QStringLiteral("recording_file")),
             QStringLiteral("de_de/Meier-Anna/answer01.flac"));
    // Presentation 2 has no acoustic onset, so it shows "n/a" while its recording is still named.
    QCOMPARE(rows[1].value(QStringLiteral("acoustic_onset")), QStringLiteral("n/a"));
    QCOMPARE(rows[1].value(QStringLiteral("recording_file")),
             QStringLiteral("de_de/Meier-Anna/answer02.flac"));
    // No recording of the third trial was saved.
    QCOMPARE(rows[2].value(QStringLiteral("recording_file")), QStringLiteral("n/a"));
}

QTEST_GUILESS_MAIN(TrialExportTest)
#include "TrialExportTest.moc"
