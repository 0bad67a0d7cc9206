// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RunFile.h"

#include "records/LineSource.h"
#include "records/TextFile.h"
#include "support/Languages.h"
#include "support/Logger.h"
#include "support/MeasurementResult.h"

#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace orva {

namespace {

int languageOfCode(QStringView code)
{
    for (int language = DE_DE; language < NoLanguage; ++language) {
        if (code == languageCode(language))
            return language;
    }
    return -1;
}

QString modeWord(RunMode mode)
{
    switch (mode) {
    case PreTest:
        return QStringLiteral("PreTest");
    case MainTest:
        return QStringLiteral("MainTest");
    case Training:
        return QStringLiteral("Training");
    }
    return QString();
}

// The syllable name of a "Silbe%d=%s" line: the word after the "=", as "%s" reads it.
QString valueWord(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return QString();
    QStringView value = line.mid(equals + 1);
    qsizetype start = 0;
    while (start < value.size() && value[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < value.size() && !value[end].isSpace())
        ++end;
    return value.mid(start, end - start).toString();
}

int valueNumber(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? 0 : leadingInt(line.mid(equals + 1));
}

// Reads the sections of a run file one after the other; each step starts where the one before
// stopped, and a step that meets a header that is not its own hands it back.
class Reader
{
public:
    // Keeps references to the source and the content being filled, so both must outlive the
    // reader; every step reads from the same source position the previous step left.
    Reader(LineSource &source, RunFileContent &run)
        : m_source(source)
        , m_run(run)
    { }

    // Remembers where the line began before reading it, so that handBack() can return to exactly
    // that line; `maxChars` bounds how much of one line is taken.
    bool next(int maxChars = RunFile::kMaxLineChars)
    {
        m_lineStart = m_source.position();
        return m_source.readLine(m_line, maxChars);
    }
    // Rewinds the source to the start of the last line read, so the next step, or the client read
    // in read(), sees that header again.
    void handBack() { m_source.seek(m_lineStart); }
    const QString &line() const { return m_line; }

    /// The run section; false when the language test is to be skipped.
    bool readIntro(int &language)
    {
        bool introFound = false;
        // Lines before "[Intro]" that are neither "Language" nor "Modus" are skipped; a "Language"
        // or "Modus" line before the header returns false without marking a missing run section,
        // so the caller's run kind stays.
        while (next()) {
            if (m_line.startsWith(u"[Intro]")) {
                introFound = true;
                continue;
            }
            // Any other header ends the run section and is handed back, so the client read that
            // follows starts on it.
            if (m_line.startsWith(u'[')) {
                handBack();
                if (introFound)
                    return true;
                // No run section: the run kind follows from the measurements later.
                m_noRunSection = true;
                // Provisional only: read() chooses the run kind from the measurement count once it
                // knows that count.
                m_run.mode = PreTest;
                return false;
            }
            const bool isLanguage = m_line.startsWith(u"Language");
            if (!isLanguage && !m_line.startsWith(u"Modus"))
                continue;
            if (!introFound)
                return false;
            if (isLanguage) {
                // Skips the nine characters of "Language=" and compares the next five with each
                // known code; an unknown code leaves `language` as the caller set it (0 in
                // read()).
                const int code = languageOfCode(QStringView(m_line).mid(9, 5));
                if (code >= 0)
                    language = code;
            } else {
                // Skips the six characters of "Modus="; the word is matched by its start, and an
                // unknown word leaves the mode unchanged.
                const QStringView word = QStringView(m_line).mid(6);
                if (word.startsWith(u"Training"))
                    m_run.mode = Training;
                else if (word.startsWith(u"PreTest"))
                    m_run.mode = PreTest;
                else if (word.startsWith(u"MainTest"))
                    m_run.mode = MainTest;
            }
        }
        // A source that ends without "[Intro]" counts as having no run section, as above.
        if (!introFound) {
            m_noRunSection = true;
            m_run.mode = PreTest;
        }
        return introFound;
    }

    // Collects the lines up to the next header other than "[Comment]", each followed by CR LF,
    // into `m_run.comment`; no section gives an empty comment.
    void readComment()
    {
        QString comment;
        // Comment lines are read whole: a paragraph typed as one line may be long.
        while (next(RunFile::kMaxCommentChars)) {
            // toText() puts a blank before any comment line that starts with "[", so here only a
            // real header ends the comment.
            if (m_line.startsWith(u'[')) {
                if (m_line.startsWith(u"[Comment]"))
                    continue;
                handBack();
                break;
            }
            // Appending stops once the limit is reached, but one long line can still overshoot it,
            // hence the truncation after the loop.
            if (comment.size() < RunFile::kMaxCommentChars)
                comment += m_line + QLatin1String("\r\n");
        }
        comment.truncate(RunFile::kMaxCommentChars);
        m_run.comment = comment;
    }

    // Only checks that a "[Waves]" section is there; the wave names are not kept. A "Wave" line
    // before the header, or no header at all, fails the read.
    bool readWaves()
    {
        bool wavesFound = false;
        while (next()) {
            if (m_line.startsWith(u"[Waves]")) {
                wavesFound = true;
                continue;
            }
            if (m_line.startsWith(u'[')) {
                handBack();
                break;
            }
            if (m_line.startsWith(u"Wave") && !wavesFound)
                return false;
        }
        return wavesFound;
    }

    /// The measurements with their stored values in `values`.
    bool readData(QList<int> &values)
    {
        // The raw values are returned, not decoded, because decoding needs the answer window,
        // which depends on a run kind that may still change.
        bool dataFound = false;
        bool counted = false;
        // Names and values are numbered separately, so each must count 1, 2, 3, … in order, but
        // the two kinds of line may interleave.
        int lastName = 0;
        int lastValue = 0;
        while (next()) {
            if (m_line.startsWith(u"[Daten]")) {
                dataFound = true;
                continue;
            }
            // A header before "[Daten]" fails the read; one after it is handed back for the noise
            // track.
            if (m_line.startsWith(u'[')) {
                if (!dataFound)
                    return false;
                handBack();
                break;
            }
            const bool isName = m_line.startsWith(u"Silbe");
            const bool isValue = m_line.startsWith(u"Messung");
            if (!dataFound) {
                if (isName || isValue)
                    return false;
                continue;
            }
            // "Anzahl" sizes both lists: names start empty and values 0, which is what any
            // measurement without lines keeps.
            if (m_line.startsWith(u"Anzahl")) {
                const int count = valueNumber(m_line);
                if (count < 0 || count > RunFile::kMaxMeasurements)
                    return false;
                m_run.measurements = QList<RunFileMeasurement>(count);
                values = QList<int>(count, 0);
                counted = true;
            } else if (isName || isValue) {
                if (!counted)
                    return false;
                int &last = isName ? lastName : lastValue;
                // Skips "Silbe" (5) or "Messung" (7) to reach the number: with "Anzahl=12", after
                // "Silbe2" only "Silbe3" is accepted, and "Silbe13" fails.
                const int number = leadingInt(QStringView(m_line).mid(isName ? 5 : 7));
                if (number != last + 1 || number > m_run.measurements.size())
                    return false;
                last = number;
                if (isName) {
                    QString name = valueWord(m_line);
                    if (name.isEmpty())
                        return false; // no syllable has an empty name
                    m_run.measurements[number - 1].name = std::move(name);
                } else {
                    values[number - 1] = valueNumber(m_line);
                }
            }
        }
        return dataFound;
    }

    /// The noise track section, wherever it stands among the sections after the measurements.
    /// It only informs: a section that does not make sense is left out, the run is kept.
    void readNoiseTrack(qsizetype measurementCount)
    {
        bool inSection = false;
        bool sound = true;
        NoiseTrackRecord track;
        while (next()) {
            if (m_line.startsWith(u'[')) {
                // Each header opens or closes the section; the position check requires "]" right
                // after the name, so a longer name that starts the same way does not match.
                inSection = QStringView(m_line).mid(1).startsWith(RunFile::kNoiseTrackSection)
                    && m_line.indexOf(u']') == RunFile::kNoiseTrackSection.size() + 1;
                continue;
            }
            if (!inSection)
                continue;
            const QStringView line(m_line);
            // The value starts one character after the key; a number that does not parse or is not
            // finite drops the whole section, and a later threshold line replaces an earlier one.
            if (line.startsWith(RunFile::kThresholdKey)) {
                bool ok = false;
                const double value =
                    line.mid(RunFile::kThresholdKey.size() + 1).trimmed().toDouble(&ok);
                if (ok && std::isfinite(value))
                    track.thresholdDb = value;
                else
                    sound = false;
            } else if (line.startsWith(RunFile::kLevelKey)) {
                const qsizetype equals = line.indexOf(u'=');
                bool numberOk = false;
                bool levelOk = false;
                // A level line needs "=", a number right after the key counting 1, 2, … in order
                // and at most `measurementCount`, e.g. "Pegel13" with 12 measurements drops the
                // section.
                const int number = equals < 0
                    ? 0
                    : line.mid(RunFile::kLevelKey.size(), equals - RunFile::kLevelKey.size())
                          .toInt(&numberOk);
                const int level = equals < 0 ? 0 : line.mid(equals + 1).trimmed().toInt(&levelOk);
                if (!numberOk || !levelOk || number != track.levelsDb.size() + 1
                    || number > measurementCount)
                    sound = false;
                else
                    track.levelsDb.append(level);
            }
        }
        // The run content was created empty in read(), so a dropped section leaves the run without
        // a noise track.
        if (sound)
            m_run.noiseTrack = std::move(track);
        else
            logMessage(1, "   EX::RD: the noise track section does not make sense; left out\n");
    }

    // True when readIntro() found no "[Intro]"; read() then derives the run kind from the
    // measurement count.
    bool noRunSection() const { return m_noRunSection; }

private:
    LineSource &m_source;
    RunFileContent &m_run;
    QString m_line;
    qint64 m_lineStart = 0;
    bool m_noRunSection = false;
};

} // namespace

// Training uses the client's own window; both tests use the fixed 2000 ms, so a stored value means
// the same for every test run.
int RunFile::answerWindow(RunMode mode, const ORVA_Proband &client)
{
    return mode == Training ? client.answerWindow() : kTestAnswerWindowMs;
}

// With a window of 2000 ms: right at 450 ms gives 450, wrong at 450 ms gives -450, no answer gives
// -2000; any other result, such as 0, gives 0.
int RunFile::encode(int result, int reactionTime, int answerWindow)
{
    switch (result) {
    case Right:
        return reactionTime;
    case Wrong:
        return -reactionTime;
    case NoAnswer:
        return -answerWindow;
    }
    return 0;
}

// Worked in 64 bits so that negating the window cannot overflow int. With a window of 2000: 450 is
// right in 450 ms, -450 wrong in 450 ms, -2000 or 2500 no answer with time 2000, and -2500 gives
// false.
bool RunFile::decode(int value, int answerWindow, int &result, int &reactionTime)
{
    const qint64 d = value;
    const qint64 w = answerWindow;
    if (d >= 0 && d < w) {
        result = 1;
        reactionTime = value;
    } else if (d < 0 && d > -w) {
        result = -1;
        reactionTime = -value;
    } else if (d >= w || d == -w) {
        result = -2;
        reactionTime = answerWindow;
    } else {
        return false;
    }
    return true;
}

// An open failure, including a refused link, is -1; the content is then read from the open file.
int RunFile::read(const QString &path, int expLanguage, RunFileContent &content)
{
    logMessage(10, "START Exp::read\n");
    logMessage(10, "EX::RD 10: fName : %s\n", path.toUtf8().constData());
    TextFile file;
    if (file.openRead(path, TextFile::Links::Refuse) != 0 || !file.isOpen())
        return -1;
    return read(file, expLanguage, content);
}

// Everything is read into a local run, so `content` changes only on success; the steps follow the
// file's section order: run section, client, comment, waves, data, noise track.
int RunFile::read(LineSource &source, int expLanguage, RunFileContent &content)
{
    RunFileContent run;
    run.mode = content.mode;
    run.client.setDefaults();
    Reader reader(source, run);

    int language = 0;
    // The language is compared only when a run section was read; without one it stays 0 and any
    // expected language is accepted.
    if (reader.readIntro(language) && language != expLanguage)
        return 1;
    run.language = language;
    if (!run.client.read(source))
        return -1;
    reader.readComment();
    if (!reader.readWaves())
        return -1;
    QList<int> values;
    if (!reader.readData(values))
        return -1;

    const qsizetype count = run.measurements.size();
    if (reader.noRunSection())
        run.mode = count <= 6 ? Training : count <= 12 ? PreTest : count <= 60 ? MainTest : PreTest;
    // Decoded once the run kind is final, so that a run file without a run section is judged by
    // the answer window of the kind it is read as.
    const int window = answerWindow(run.mode, run.client);
    // One stored value below minus the window fails the whole read.
    for (qsizetype k = 0; k < count; ++k) {
        RunFileMeasurement &measurement = run.measurements[k];
        if (!decode(values[k], window, measurement.result, measurement.reactionTime))
            return -1;
    }
    // The summaries that follow are for people; the statistics are computed anew.
    reader.readNoiseTrack(count);
    content = std::move(run);
    return 0;
}

// Writes the sections in the order read() expects, then the summaries and the noise track; "Modus"
// is left out when modeWord() knows no word for the mode.
QString RunFile::toText(const RunFileContent &content)
{
    QString text;
    QTextStream out(&text);
    out << "ORVA Experiment 2.0\n";
    out << "[Intro]\n";
    if (const QString word = modeWord(content.mode); !word.isEmpty())
        out << "Modus=" << word << "\n";
    const QString code = languageCode(content.language);
    out << "Language=" << code << "\n";
    content.client.write(out);
    if (!content.comment.isEmpty()) {
        out << "\n[Comment]\n";
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        for (const QString &line : content.comment.split(lineBreak)) {
            if (line.startsWith(QLatin1Char('[')))
                out << ' ';
            out << line << "\n";
        }
    }
    out << "[Waves]\n";
    for (int i = 0; i < content.syllables.size(); ++i)
        out << "Wave" << (i + 1) << "=" << content.syllables[i].name << "\n";
    out << "[Daten]\n";
    out << "Anzahl=" << content.measurements.size() << "\n";
    // The same window read() will use for this mode and client, so each value decodes back to its
    // measurement.
    const int window = answerWindow(content.mode, content.client);
    for (int k = 0; k < content.measurements.size(); ++k) {
        const RunFileMeasurement &measurement = content.measurements[k];
        out << "Silbe" << (k + 1) << "=" << measurement.name << "\n";
        out << "Messung" << (k + 1) << "="
            << encode(measurement.result, measurement.reactionTime, window) << "\n";
    }
    out << "[Durchschnitt]\n";
    out << "Durchschnitt=" << content.total.average << "\n";
    out << "Richtige=" << content.total.percentRight << "%\n";
    out << "Keine=" << content.total.percentNone << "%\n";
    for (const RunFileSummary &syllable : content.syllables) {
        out << "[" << syllable.name << "]\n";
        out << "Durchschnitt=" << syllable.average << "\n";
        out << "Anzahl=" << syllable.count << "\n";
        out << "Richtige=" << syllable.right << "\n";
        out << "PRichtige=" << syllable.percentRight << "%\n";
        out << "Keine=" << syllable.none << "\n";
        out << "PKeine=" << syllable.percentNone << "%\n";
    }
    if (!content.noiseTrack.isEmpty()) {
        out << "[" << RunFile::kNoiseTrackSection << "]\n";
        // The threshold is optional and written with two decimals; the levels are numbered from 1,
        // as readNoiseTrack() requires.
        if (content.noiseTrack.thresholdDb)
            out << RunFile::kThresholdKey << "="
                << QString::number(*content.noiseTrack.thresholdDb, 'f', 2) << "\n";
        for (int k = 0; k < content.noiseTrack.levelsDb.size(); ++k)
            out << RunFile::kLevelKey << (k + 1) << "=" << content.noiseTrack.levelsDb[k] << "\n";
    }
    out.flush();
    return text;
}

Status RunFile::write(const QString &path, const RunFileContent &content)
{
    const QString text = toText(content);
    // A file that the reader would refuse is no saved run: it is not written, and the save says
    // so instead of reporting success.
    StringLineSource source = StringLineSource::fromText(text);
    // `back.mode` starts as `content.mode`, as read() expects on entry.
    RunFileContent back;
    back.mode = content.mode;
    // Reading back with the run's own language as the expected one also refuses a language whose
    // code does not read back as the same number. An empty syllable name or a value below minus
    // the window fails the same way.
    if (read(source, content.language, back) != 0
        || back.measurements.size() != content.measurements.size()) {
        logMessage(1, "ERROR: run file %s would not read back; not written\n",
                   path.toUtf8().constData());
        return Status::failure(
            QStringLiteral("cannot write %1: the run's values do not form a readable run file")
                .arg(path));
    }
    // Only text that read back with the same number of measurements reaches the disk.
    return TextFile::saveProgramText(path, text);
}

} // namespace orva
