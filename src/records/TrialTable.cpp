// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/TrialTable.h"

#include "records/RunFile.h"
#include "support/Languages.h"
#include "support/MeasurementResult.h"

#include <QJsonArray>

namespace orva {

namespace {

/// What a run may know about one answer beyond the run file's value: the acoustic onset of the
/// voice with how it was found and the answer's recording, from the recordings kept beside the
/// run file. Whether the presentation was repeated because its sound failed is not kept by run
/// files ("n/a").
struct AnswerExtras
{
    // Never assigned in this file, so the column is always n/a.
    QString repeatedForSoundFault; ///< "yes" or "no"
    QString acousticOnsetMs;
    QString acousticOnsetKind;
    QString recordingFile; ///< relative to the data directory
};

AnswerExtras answerExtras(const QHash<int, TrialTable::RecordedAnswer> &recorded,
                          qsizetype position)
{
    AnswerExtras extras;
    // Rows count from 0 and presentation numbers from 1: row 0 looks up key 1.
    const auto found = recorded.constFind(int(position) + 1);
    if (found == recorded.constEnd())
        return extras;
    // Onsets get two decimals, so 100.456 becomes "100.46". The kind is filled only together with
    // an onset, so a recording without one leaves both columns n/a.
    if (found->acousticOnsetMs) {
        extras.acousticOnsetMs = QString::number(*found->acousticOnsetMs, 'f', 2);
        extras.acousticOnsetKind = found->kind;
    }
    // The recording file is set for any recorded answer, with or without an onset.
    extras.recordingFile = found->recordingFile;
    return extras;
}

QString orNotApplicable(const QString &value)
{
    // Empty strings become the table's n/a marker, so no cell is ever empty.
    return value.isEmpty() ? QString::fromLatin1(TrialTable::kNotApplicable) : value;
}

QString noiseWord(int type)
{
    // Type 1 gives "voices" and every other value "noise". "none" is chosen by rowsOf when noise
    // is off.
    return type == 1 ? QStringLiteral("voices") : QStringLiteral("noise");
}

} // namespace

const QList<TrialTable::Column> &TrialTable::columns()
{
    // This order is the order of the header, of each row built by rowsOf (8 shared values, then 14
    // per presentation, 22 in all) and of the sidecar. A column added or moved here must be
    // matched in rowsOf. The static list is built once, on first use.
    static const QList<Column> columns = {
        { "client_last_name", "Client's last name", "As stored in the run file.", "", {} },
        { "client_first_name", "Client's first name", "As stored in the run file.", "", {} },
        { "client_birthday", "Client's birthday", "ISO 8601 date.", "", {} },
        { "run_file",
          "Run file",
          "The run file the row comes from, relative to the data folder.",
          "",
          {} },
        { "run_datetime",
          "Start of the run",
          "ISO 8601 local date and time, to the minute.",
          "",
          {} },
        { "run_kind",
          "Run kind",
          "The kind of run.",
          "",
          { { "pretest", "pre-test of 12 syllables" },
            { "maintest", "main test of 60 syllables" },
            { "training", "training run" } } },
        { "material_language",
          "Material language",
          "Language code of the recorded syllables (folder of the run file).",
          "",
          {} },
        { "syllable_list",
          "Training list",
          "Id of the client's training list in this language (built-in lists from 0, own lists "
          "from 100); n/a in tests, which use the test material.",
          "",
          {} },
        { "position", "Position", "Position of the presentation in the run, from 1.", "", {} },
        { "syllable", "Syllable", "Name of the syllable presented.", "", {} },
        { "noise_kind",
          "Background noise",
          "The noise presented with the syllables.",
          "",
          { { "none", "no noise" },
            { "noise", "noise recording" },
            { "voices", "babble of voices" } } },
        { "noise_presentation",
          "Noise presentation",
          "How the noise was presented.",
          "",
          { { "mixed", "mixed into each syllable" },
            { "continuous", "one sound for the whole run" } } },
        { "noise_level",
          "Noise level",
          "Level of the noise relative to its recording; with an adaptive noise track, the level "
          "this presentation was played at.",
          "dB",
          {} },
        { "time_shift",
          "Picture-to-sound time shift",
          "Delay of the picture after the sound (positive) or of the sound after the picture "
          "(negative); training only.",
          "ms",
          {} },
        { "answer_window",
          "Answer window",
          "How long the run waited for an answer; a presentation without one was stored with "
          "this time.",
          "ms",
          {} },
        { "stored_value",
          "Stored value",
          "The measurement as the run file stores it: +time right, -time wrong, -answer window "
          "no answer, 0 not reached.",
          "ms",
          {} },
        { "response_time",
          "Reaction time",
          "Time from the start of the syllable (or of picture or sound, whichever came first in "
          "training with a time shift) to the detected voice onset; the answer window for no "
          "answer.",
          "ms",
          {} },
        { "verdict",
          "Operator's verdict",
          "The judgement of the repetition.",
          "",
          { { "right", "repeated correctly" },
            { "wrong", "repeated wrongly (Space)" },
            { "no_answer", "no voice onset within the answer window" },
            { "not_reached", "the run ended before this presentation" } } },
        { "repeated_for_sound_fault",
          "Repeated for a sound fault",
          "Whether the presentation was played again because its sound failed.",
          "",
          { { "yes", "presented again" }, { "no", "presented once" } } },
        { "acoustic_onset",
          "Acoustic voice onset",
          "Voice onset found in the answer's recording, from the start of the syllable.",
          "ms",
          {} },
        { "acoustic_onset_kind",
          "Kind of acoustic onset",
          "How the acoustic onset was found.",
          "",
          {} },
        { "recording_file",
          "Recording of the answer",
          "The answer's recording, relative to the data folder.",
          "",
          {} },
    };
    return columns;
}

// A linear, case-sensitive search by exact name: "position" gives 8, and an unknown name gives -1.
int TrialTable::columnIndex(const char *name)
{
    const QList<Column> &all = columns();
    for (int i = 0; i < all.size(); ++i) {
        if (qstrcmp(all[i].name, name) == 0)
            return i;
    }
    return -1;
}

QString TrialTable::isoDateTime(const ORVA_Date &date)
{
    if (!date.isValid())
        return QString::fromLatin1(kNotApplicable);
    // Minutes are the finest step, with no seconds and no zone. Month 3, day 7, hour 9, minute 5
    // give "-03-07T09:05" after the four-digit year.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d", date.year, date.month, date.day, date.hour,
                             date.minute);
}

QString TrialTable::isoDate(const ORVA_Date &date)
{
    if (!date.isValid())
        return QString::fromLatin1(kNotApplicable);
    return QString::asprintf("%04d-%02d-%02d", date.year, date.month, date.day);
}

QString TrialTable::runKindWord(RunMode mode)
{
    switch (mode) {
    case PreTest:
        return QStringLiteral("pretest");
    case MainTest:
        return QStringLiteral("maintest");
    case Training:
        return QStringLiteral("training");
    }
    // Reached only for a value outside the three run kinds.
    return QString::fromLatin1(kNotApplicable);
}

QString TrialTable::verdictWord(const RunFileMeasurement &measurement, int answerWindowMs)
{
    // An encoding of 0 is checked before the result, so an unreached presentation is never
    // reported by whatever result it carries.
    if (RunFile::encode(measurement.result, measurement.reactionTime, answerWindowMs) == 0)
        return QStringLiteral("not_reached");
    switch (measurement.result) {
    case Right:
        return QStringLiteral("right");
    case Wrong:
        return QStringLiteral("wrong");
    case NoAnswer:
        return QStringLiteral("no_answer");
    }
    // Any result value outside the three also counts as not reached.
    return QStringLiteral("not_reached");
}

QList<QStringList> TrialTable::rowsOf(const RunFileContent &run,
                                      const QString &runFile,
                                      const QHash<int, RecordedAnswer> &recorded)
{
    const ORVA_Proband &client = run.client;
    const bool training = run.mode == Training;
    // Noise is reported only in training with noise switched on. Tests always get "none" and n/a
    // in the other noise columns.
    const bool noise = training && client.noiseOn();
    const QString na = QString::fromLatin1(kNotApplicable);
    // One window serves both the encoding of each stored value and the answer_window column, so
    // the two always agree.
    const int window = RunFile::answerWindow(run.mode, client);

    // What every row of the run shares.
    QStringList common;
    common.reserve(columns().size());
    common << orNotApplicable(client.lastName().value_or(QString()))
           << orNotApplicable(client.firstName().value_or(QString())) << isoDate(client.birthday())
           << runFile << isoDateTime(client.runDate()) << runKindWord(run.mode)
           << orNotApplicable(languageCode(run.language))
           << (training ? QString::number(client.chosenList(run.language)) : na);

    QList<QStringList> rows;
    rows.reserve(run.measurements.size());
    for (qsizetype k = 0; k < run.measurements.size(); ++k) {
        const RunFileMeasurement &measurement = run.measurements[k];
        // The stored value is rebuilt from result, time and window, as the run file would hold it.
        const int stored = RunFile::encode(measurement.result, measurement.reactionTime, window);
        const AnswerExtras extras = answerExtras(recorded, k);
        QStringList row = common;
        row << QString::number(k + 1) << orNotApplicable(measurement.name)
            << (noise ? noiseWord(client.noiseType()) : QStringLiteral("none"))
            << (noise ? (client.noiseContinuous() ? QStringLiteral("continuous")
                                                  : QStringLiteral("mixed"))
                      : na)
            << (noise ? QString::number(k < run.noiseTrack.levelsDb.size()
                                            ? run.noiseTrack.levelsDb[k]
                                            : client.noiseLevel())
                      : na)
            << (training ? QString::number(client.timeShift()) : na) << QString::number(window)
            << QString::number(stored)
            << (stored == 0 ? na : QString::number(measurement.reactionTime))
            << verdictWord(measurement, window) << orNotApplicable(extras.repeatedForSoundFault)
            << orNotApplicable(extras.acousticOnsetMs) << orNotApplicable(extras.acousticOnsetKind)
            << orNotApplicable(extras.recordingFile);
        rows.append(std::move(row));
    }
    return rows;
}

QByteArray TrialTable::headerLine()
{
    // Names are joined by tabs, with no quoting, and end in a newline, matching the layout of
    // rowLine.
    QByteArray line;
    for (const Column &column : columns()) {
        if (!line.isEmpty())
            line += '\t';
        line += column.name;
    }
    return line + '\n';
}

QByteArray TrialTable::rowLine(const QStringList &row)
{
    QString line;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += u'\t';
        QString value = row[i];
        // Tabs and line ends inside a value become spaces, so each row stays one line with exactly
        // the header's fields; no other quoting is done.
        for (QChar &c : value) {
            if (c == u'\t' || c == u'\n' || c == u'\r')
                c = u' ';
        }
        line += value;
    }
    line += u'\n';
    return line.toUtf8();
}

QJsonObject TrialTable::sidecar(const Context &context, const QStringList &unreadableRunFiles)
{
    QJsonObject object;
    // Each column becomes an object keyed by its name. LongName and Description are always
    // present, and Levels only for columns that list values.
    for (const Column &column : columns()) {
        QJsonObject description;
        description.insert(QStringLiteral("LongName"), QString::fromUtf8(column.longName));
        description.insert(QStringLiteral("Description"), QString::fromUtf8(column.description));
        // Units is a C string, and "" means none: a column without units gets no "Units" key.
        if (*column.units)
            description.insert(QStringLiteral("Units"), QString::fromUtf8(column.units));
        if (!column.levels.isEmpty()) {
            QJsonObject levels;
            for (const auto &[value, meaning] : column.levels)
                levels.insert(QString::fromUtf8(value), QString::fromUtf8(meaning));
            description.insert(QStringLiteral("Levels"), levels);
        }
        object.insert(QString::fromUtf8(column.name), description);
    }
    QJsonObject program;
    program.insert(QStringLiteral("Name"), QStringLiteral("ORVA"));
    program.insert(QStringLiteral("Version"), context.programVersion);
    // "GeneratedBy" is an array holding one object with the program's name and the version from
    // the context.
    object.insert(QStringLiteral("GeneratedBy"), QJsonArray { program });
    QJsonObject threshold;
    threshold.insert(QStringLiteral("Description"),
                     QStringLiteral("Peak level of a 256-sample microphone buffer at which a "
                                    "voice onset is detected (the program's setting at export)."));
    // The threshold comes from the export context rather than from the run files, so it describes
    // the setting at export time.
    threshold.insert(QStringLiteral("Value"), context.thresholdDb);
    threshold.insert(QStringLiteral("Units"), QStringLiteral("dBFS"));
    object.insert(QStringLiteral("VoiceOnsetThreshold"), threshold);
    // The same relative names as the outcome's unreadable list; an empty array when every run file
    // was read.
    object.insert(QStringLiteral("UnreadableRunFiles"),
                  QJsonArray::fromStringList(unreadableRunFiles));
    return object;
}

} // namespace orva
