// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RunFile.h"

#include "fakes/FileFaults.h"
#include "records/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// Reads a run from bytes in memory instead of a file. It returns RunFile::read's code: in the
// rows, 0 for a readable run, 1 for another material language and -1 for a failure.
int readBytes(const QByteArray &bytes, int expLanguage, RunFileContent &content)
{
    TextFile file;
    file.openBytes(bytes);
    return RunFile::read(file, expLanguage, content);
}

// A small run file: `intro` and `data` are the text of those parts, with their headers.
QByteArray runFile(const QByteArray &intro, const QByteArray &data)
{
    // The client has a 1500 ms time shift, and the waves section lists a single wave.
    return "ORVA Experiment 2.0\n" + intro
        + "[Proband]\nName=Meier\nGeburtstag=05.03.2011\nZeitdifferenz=1500\n[Waves]\nWave1=ba\n"
        + data + "[Durchschnitt]\nDurchschnitt=0\n";
}

// A run section naming a pre-test with de_de material, which is language index 0.
const QByteArray kPreTestIntro = "[Intro]\nModus=PreTest\nLanguage=de_de\n";

// A training run in language 4 (fr_fr). Its comment has a CRLF line break and a line that begins
// with '['.
RunFileContent sampleRun()
{
    RunFileContent run;
    run.mode = Training;
    run.language = 4;
    run.client.setLastName(QStringLiteral("Dupont"));
    run.client.birthday() = ORVA_Date(1, 2, 2015);
    run.client.runDate() = ORVA_Date(3, 4, 2024, 5, 6);
    run.client.setTimeShift(1500);
    run.comment = QStringLiteral("erste Zeile\r\n[Notiz] zweite Zeile");
    // Each entry is syllable, reaction time and result. The entries are a right answer, a
    // no-answer (-2) at 3000 ms, a wrong answer (-1) at 700 ms, and a right answer at 0 ms.
    run.measurements = { { QString::fromUtf8("bé"), 480, 1 },
                         { QStringLiteral("da"), 3000, -2 },
                         { QStringLiteral("da"), 700, -1 },
                         { QStringLiteral("ga"), 0, 0 } };
    // The fields are name, average, count, right, right percent, none and none percent. They are
    // written as Durchschnitt=590, Richtige=33% and Keine=33% below.
    run.total = { QString(), 590, 3, 1, 33, 1, 33 };
    // One summary per syllable, written as its own section. For "bé" that gives Durchschnitt=480,
    // Anzahl=1, Richtige=1, PRichtige=100%, Keine=0 and PKeine=0%.
    run.syllables = { { QString::fromUtf8("bé"), 480, 1, 1, 100, 0, 0 },
                      { QStringLiteral("da"), 700, 2, 0, 0, 1, 50 } };
    return run;
}

} // namespace

class RunFileTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheExampleFile();
    void writesItsFixedLayout();
    void writtenRunReadsBack();
    void decodesStoredValues_data();
    void decodesStoredValues();
    void failureResults_data();
    void failureResults();
    void runKindWithoutRunSectionFollowsTheCount_data();
    void runKindWithoutRunSectionFollowsTheCount();
    void missingModusKeepsTheRunKind();
    void longCommentsAreKeptUpToTheLimit();
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
    void runThatWouldNotReadBackIsNotWritten();
    void noiseTrackComesAfterEverythingOlderReadersRead();
    void noiseTrackReadsBackAndLeavesTheRestAsBefore();
    void senselessNoiseTrackIsLeftOutAndTheRunKept_data();
    void senselessNoiseTrackIsLeftOutAndTheRunKept();
};

void RunFileTest::readsTheExampleFile()
{
    RunFileContent run;
    // The example file holds de_de material, so language 0 reads it with code 0.
    QCOMPARE(RunFile::read(QFINDTESTDATA("data/pretest-example.orv"), 0, run), 0);
    QCOMPARE(run.mode, PreTest);
    QCOMPARE(run.language, 0);
    QCOMPARE(run.client.lastName().value_or(QString()), QStringLiteral("Meier"));
    QCOMPARE(run.client.firstName().value_or(QString()), QStringLiteral("Anna"));
    QCOMPARE(run.client.birthday(), ORVA_Date(5, 3, 2011));
    QCOMPARE(run.client.runDate().hour, 9);
    QCOMPARE(run.comment, QStringLiteral("erster Termin\r\n"));
    QCOMPARE(run.measurements.size(), 12);
    // 612 is right, 2000 with -2 is no answer, and 705 with -1 is wrong.
    QCOMPARE(run.measurements[0], (RunFileMeasurement { "ga", 612, 1 }));
    QCOMPARE(run.measurements[1], (RunFileMeasurement { "pa", 2000, -2 }));
    QCOMPARE(run.measurements[11], (RunFileMeasurement { "da", 705, -1 }));

    RunFileContent english;
    // The same file read for language 2 (en_uk) gives 1, a language mismatch.
    QCOMPARE(RunFile::read(QFINDTESTDATA("data/pretest-example.orv"), 2, english), 1);
}

void RunFileTest::writesItsFixedLayout()
{
    RunFileContent run = sampleRun();
    // The client is reset to a name and a time shift only, so the expected start of the text stays
    // short.
    run.client = ORVA_Proband();
    run.client.setLastName(QStringLiteral("Dupont"));
    run.client.setTimeShift(1500);
    const QString text = RunFile::toText(run);
    QVERIFY(text.startsWith(QStringLiteral("ORVA Experiment 2.0\n[Intro]\nModus=Training\n"
                                           "Language=fr_fr\n[Proband]\nName=Dupont\n")));
    // Rauschart is the last line of the client section, so the text from here on covers everything
    // after it.
    const qsizetype comment = text.indexOf(QStringLiteral("Rauschart=0\n"));
    QVERIFY(comment > 0);
    // The comment follows a blank line. Its CRLF becomes a plain line end, and a line beginning
    // with '[' gets a leading space so it cannot read as a header. Measurements are stored as
    // +time when right and -time when wrong. A no-answer is stored as minus the window: -3000 for
    // the 1500 ms shift.
    QCOMPARE(text.mid(comment),
             QString::fromUtf8("Rauschart=0\n"
                               "\n[Comment]\nerste Zeile\n [Notiz] zweite Zeile\n"
                               "[Waves]\nWave1=bé\nWave2=da\n"
                               "[Daten]\nAnzahl=4\n"
                               "Silbe1=bé\nMessung1=480\n"
                               "Silbe2=da\nMessung2=-3000\n"
                               "Silbe3=da\nMessung3=-700\n"
                               "Silbe4=ga\nMessung4=0\n"
                               "[Durchschnitt]\nDurchschnitt=590\nRichtige=33%\n"
                               "Keine=33%\n"
                               "[bé]\nDurchschnitt=480\nAnzahl=1\nRichtige=1\n"
                               "PRichtige=100%\nKeine=0\nPKeine=0%\n"
                               "[da]\nDurchschnitt=700\nAnzahl=2\nRichtige=0\n"
                               "PRichtige=0%\nKeine=1\nPKeine=50%\n"));
    // An empty comment drops the whole [Comment] section.
    run.comment.clear();
    QVERIFY(!RunFile::toText(run).contains(QStringLiteral("[Comment]")));
}

void RunFileTest::writtenRunReadsBack()
{
    QTemporaryDir dir;
    // The file on disk begins with the byte-order mark and uses CRLF line ends.
    const QString path = dir.filePath(QStringLiteral("Dupont_24-04-03_05-06-TR04.orv"));
    const RunFileContent written = sampleRun();
    QVERIFY(RunFile::write(path, written).ok());
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBFORVA Experiment 2.0\r\n[Intro]\r\n"));

    RunFileContent run;
    // Language 4 matches the run's material, so the read gives 0.
    QCOMPARE(RunFile::read(path, 4, run), 0);
    QCOMPARE(run.mode, Training);
    QCOMPARE(run.measurements.size(), 4);
    QCOMPARE(run.measurements[0], written.measurements[0]);
    QCOMPARE(run.measurements[1], written.measurements[1]); // -3000: no answer in training
    QCOMPARE(run.measurements[2], written.measurements[2]);
    QCOMPARE(run.measurements[3], (RunFileMeasurement { "ga", 0, 1 })); // not reached: 0 ms right
    QCOMPARE(run.client.lastName(), written.client.lastName());
    QCOMPARE(run.client.runDate().minute, 6);
    QCOMPARE(run.client.timeShift(), 1500);
    // The comment comes back with CRLF line ends, the escaping space before "[Notiz]" and a
    // closing CRLF.
    QCOMPARE(run.comment, QStringLiteral("erste Zeile\r\n [Notiz] zweite Zeile\r\n"));
}

void RunFileTest::decodesStoredValues_data()
{
    // For a window W, a value from 0 to below W is right, with that time. A value above -W and
    // below 0 is wrong, with the time as its magnitude. Exactly -W, or W and above, is no answer,
    // with time W. Anything below -W is rejected.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("time");
    QTest::newRow("right") << 612 << 2000 << true << 1 << 612;
    QTest::newRow("zero is right") << 0 << 2000 << true << 1 << 0;
    QTest::newRow("wrong") << -705 << 2000 << true << -1 << 705;
    QTest::newRow("no answer at -W") << -2000 << 2000 << true << -2 << 2000;
    QTest::newRow("W and above: no answer") << 2500 << 2000 << true << -2 << 2000;
    // -2001 is one below -2000, so it is rejected.
    QTest::newRow("below -W") << -2001 << 2000 << false << 0 << 0;
    QTest::newRow("training window") << -3000 << 3000 << true << -2 << 3000;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 2000 << false << 0 << 0;
}

void RunFileTest::decodesStoredValues()
{
    QFETCH(int, value);
    QFETCH(int, window);
    QFETCH(bool, accepted);
    QFETCH(int, result);
    QFETCH(int, time);
    int decodedResult = 0;
    int decodedTime = 0;
    // For rejected values the outputs are not checked.
    QCOMPARE(RunFile::decode(value, window, decodedResult, decodedTime), accepted);
    if (!accepted)
        return;
    QCOMPARE(decodedResult, result);
    QCOMPARE(decodedTime, time);
    // encode inverts decode, except that a no-answer is always encoded as -W. So 2500 with window
    // 2000 comes back as -2000.
    QCOMPARE(RunFile::encode(result, time, window), result == -2 ? -window : value);
}

void RunFileTest::failureResults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expLanguage");
    QTest::addColumn<int>("code");
    // Two measurements, both valid within the 2000 ms window of a pre-test.
    const QByteArray data =
        "[Daten]\nAnzahl=2\nSilbe1=ba\nMessung1=500\nSilbe2=da\nMessung2=-500\n";
    QTest::newRow("readable") << runFile(kPreTestIntro, data) << 0 << 0;
    QTest::newRow("other language") << runFile(kPreTestIntro, data) << 1 << 1;
    // With no Language line the material counts as de_de, which differs from language 5.
    QTest::newRow("no language line, material not German")
        << runFile("[Intro]\nModus=PreTest\n", data) << 5 << 1;
    QTest::newRow("unknown language code counts as German")
        << runFile("[Intro]\nLanguage=xx_xx\n", data) << 0 << 0;
    // The Language line sits before any run section. Without a run section the language test is
    // skipped, so language 3 still reads with 0.
    QTest::newRow("language line before the run section skips the test")
        << runFile("Language=en_us\n", data) << 3 << 0;
    // Syllable numbers must start at 1, come in ascending order and stay within Anzahl.
    QTest::newRow("swapped syllable numbers")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=2\nSilbe2=da\nSilbe1=ba\n") << 0 << -1;
    QTest::newRow("number above the count")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=1\nSilbe1=ba\nSilbe2=da\n") << 0 << -1;
    // The syllables must follow Anzahl inside the [Daten] section.
    QTest::newRow("syllable before the count")
        << runFile(kPreTestIntro, "[Daten]\nSilbe1=ba\nAnzahl=1\n") << 0 << -1;
    QTest::newRow("syllable before the section")
        << runFile(kPreTestIntro, "[Notes]\nSilbe1=ba\n[Daten]\nAnzahl=1\n") << 0 << -1;
    // A Silbe line inside the waves section is not taken as data.
    QTest::newRow("syllable line among the waves is skipped")
        << runFile(kPreTestIntro, "Silbe1=ba\n[Daten]\nAnzahl=0\n") << 0 << 0;
    // -2001 is below the 2000 ms window of a pre-test.
    QTest::newRow("measurement below -W")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=1\nSilbe1=ba\nMessung1=-2001\n") << 0 << -1;
    // Measurement numbers may not skip a number, and a syllable name may not be empty.
    QTest::newRow("measurement numbers skip")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=2\nMessung2=5\n") << 0 << -1;
    QTest::newRow("empty syllable name")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=1\nSilbe1=\n") << 0 << -1;
    // Negative counts and very large counts both fail.
    QTest::newRow("negative count") << runFile(kPreTestIntro, "[Daten]\nAnzahl=-5\n") << 0 << -1;
    QTest::newRow("count of two billion")
        << runFile(kPreTestIntro, "[Daten]\nAnzahl=2000000000\nSilbe1=ba\n") << 0 << -1;
    // [Daten] must exist and must follow the waves without another section in between.
    QTest::newRow("no data section") << runFile(kPreTestIntro, "") << 0 << -1;
    QTest::newRow("header before the data")
        << runFile(kPreTestIntro, "[Notes]\n[Daten]\n") << 0 << -1;
    // [Waves] must exist and must follow the client section without another section in between.
    QTest::newRow("no waves section")
        << QByteArray("[Intro]\nLanguage=de_de\n[Proband]\nName=M\n[Daten]\nAnzahl=0\n") << 0 << -1;
    QTest::newRow("other section before the waves")
        << QByteArray("[Intro]\n[Proband]\nName=M\n[Notes]\nWave1=ba\n[Waves]\n[Daten]\n") << 0
        << -1;
    // The client's keys must come inside [Proband], and the client section must directly follow
    // the run section.
    QTest::newRow("client key before its section")
        << QByteArray("Modus=PreTest\nName=M\n[Proband]\n[Waves]\n[Daten]\nAnzahl=0\n") << 0 << -1;
    QTest::newRow("other section instead of the client")
        << QByteArray("[Intro]\n[Patient]\n[Proband]\n[Waves]\n[Daten]\nAnzahl=0\n") << 0 << -1;
    // The summary sections after the data are optional.
    QTest::newRow("no summaries is no failure")
        << QByteArray("[Intro]\n[Proband]\n[Waves]\n[Daten]\nAnzahl=1\nSilbe1=ba\nMessung1=1\n")
        << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << -1;
    // Empty input and binary input fail.
    QTest::newRow("binary") << QByteArray("\0\xFF[\x01\n\n\x80", 7) << 0 << -1;
}

void RunFileTest::failureResults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expLanguage);
    QFETCH(int, code);
    RunFileContent run;
    // The comment is preset so that any nonzero code, a language mismatch included, can be seen to
    // leave the content unchanged.
    run.comment = QStringLiteral("untouched");
    QCOMPARE(readBytes(bytes, expLanguage, run), code);
    if (code != 0)
        QCOMPARE(run.comment, QStringLiteral("untouched"));
}

void RunFileTest::runKindWithoutRunSectionFollowsTheCount_data()
{
    // Without a run section the kind of run is chosen from the count, and the values are judged by
    // the window of that kind. The mode column compares run.mode as an int: 3 for training, 1 for
    // pre-test and 2 for main test.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("readResult");
    // -2500 is a wrong answer in a training with 1500 ms time shift (window 3000), and below the
    // 2000 ms window of the tests: the values are judged by the kind the file is read as.
    QTest::newRow("6: training") << 6 << 3 << -2500 << 0;
    QTest::newRow("12: pre-test") << 12 << 1 << -1500 << 0;
    QTest::newRow("12 with a training value") << 12 << 1 << -2500 << -1;
    QTest::newRow("60: main test") << 60 << 2 << -1500 << 0;
    // Counts other than 6 and 60 read as a pre-test, even one above 60.
    QTest::newRow("61 stays a pre-test") << 61 << 1 << -1500 << 0;
}

void RunFileTest::runKindWithoutRunSectionFollowsTheCount()
{
    QFETCH(int, count);
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(int, readResult);
    QByteArray data = "[Daten]\nAnzahl=" + QByteArray::number(count) + "\n";
    for (int k = 1; k <= count; ++k)
        data += "Silbe" + QByteArray::number(k) + "=ba\nMessung" + QByteArray::number(k) + "="
            + QByteArray::number(value) + "\n";
    RunFileContent run;
    // The preset MainTest is replaced by the kind the count selects.
    run.mode = MainTest;
    // Any material language: a file without run section is not tested for it.
    QCOMPARE(readBytes(runFile(QByteArray(), data), 4, run), readResult);
    if (readResult != 0)
        return;
    QCOMPARE(int(run.mode), mode);
    QCOMPARE(run.measurements.size(), count);
    // Every value is negative and inside the window, so the last measurement reads as wrong.
    QCOMPARE(run.measurements.last().result, -1);
}

void RunFileTest::missingModusKeepsTheRunKind()
{
    RunFileContent run;
    run.mode = Training;
    // An unrecognized Modus value still reads with 0, but it leaves the mode as the caller preset
    // it.
    QCOMPARE(readBytes(runFile("[Intro]\nModus=Unknown\n", "[Daten]\nAnzahl=0\n"), 0, run), 0);
    QCOMPARE(run.mode, Training);
}

void RunFileTest::longCommentsAreKeptUpToTheLimit()
{
    RunFileContent written = sampleRun();
    // 3000 characters come back whole, with a closing CRLF.
    const QString paragraph = QString(3000, QLatin1Char('x'));
    written.comment = paragraph;
    RunFileContent run;
    QCOMPARE(readBytes(RunFile::toText(written).toUtf8(), 4, run), 0);
    QCOMPARE(run.comment, paragraph + QStringLiteral("\r\n"));

    written.comment = QString(20000, QLatin1Char('y'));
    QCOMPARE(readBytes(RunFile::toText(written).toUtf8(), 4, run), 0);
    // 20000 characters are cut to RunFile::kMaxCommentChars.
    QCOMPARE(run.comment.size(), RunFile::kMaxCommentChars);
}

void RunFileTest::failedWriteKeepsThePreviousFile_data()
{
    // A shared helper supplies the rows, with the step and error columns fetched below.
    test::addFailingStepsAfterTheOpen();
}

void RunFileTest::failedWriteKeepsThePreviousFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.orv"));
    // The bytes of an earlier save that the failed write must leave in place.
    const QByteArray previous =
        "\xEF\xBB\xBFORVA Experiment 2.0\r\n[Intro]\r\nModus=Training\r\nComment=first save\r\n";
    RunFileContent changed = sampleRun();
    changed.comment = QStringLiteral("a second save");
    // Injects the error at the given AtomicFileWriter step and runs the write. It returns an empty
    // string when it finds no problem, otherwise text that QVERIFY2 prints.
    const QString problem =
        test::failedSaveProblem(path, previous, AtomicFileWriter::Step(step), error,
                                [&] { return RunFile::write(path, changed); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void RunFileTest::runThatWouldNotReadBackIsNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.orv"));
    RunFileContent run = sampleRun();
    run.measurements[0].reactionTime = 5308; // beyond the window, judged wrong: -5308
    run.measurements[0].result = -1;
    // A run that would not read back fails to write. The error names the path, and nothing is left
    // at the path.
    const Status status = RunFile::write(path, run);
    QVERIFY(!status.ok());
    QVERIFY(status.error().contains(path));
    QVERIFY(!QFile::exists(path));
    // A valid run can still be written to the same path afterwards.
    QVERIFY(RunFile::write(path, sampleRun()).ok());
}

void RunFileTest::noiseTrackComesAfterEverythingOlderReadersRead()
{
    // An older reader reads every section after the measurements as a summary it ignores; the
    // file with the track is the file without it and one more section at its end.
    RunFileContent run = sampleRun();
    const QString without = RunFile::toText(run);
    // Four levels with the threshold -12.75. The levels are written as Pegel1 to Pegel4.
    run.noiseTrack = { { -14, -14, -12, -14 }, -12.75 };
    const QString with = RunFile::toText(run);
    // The track adds a [Störpegel] section at the very end and changes nothing before it.
    QVERIFY(with.startsWith(without));
    QCOMPARE(with.mid(without.size()),
             QString::fromUtf8("[Störpegel]\nSchwelle=-12.75\n"
                               "Pegel1=-14\nPegel2=-14\nPegel3=-12\nPegel4=-14\n"));
    run.noiseTrack.thresholdDb.reset(); // "no threshold" is said by leaving the line out
    QVERIFY(!RunFile::toText(run).contains(QStringLiteral("Schwelle")));
}

void RunFileTest::noiseTrackReadsBackAndLeavesTheRestAsBefore()
{
    QTemporaryDir dir;
    RunFileContent written = sampleRun();
    const QString plainPath = dir.filePath(QStringLiteral("plain.orv"));
    QVERIFY(RunFile::write(plainPath, written).ok());
    // The same run written once without a track and once with one.
    written.noiseTrack = { { -14, -14, -12, -14 }, -12.5 };
    const QString path = dir.filePath(QStringLiteral("track.orv"));
    QVERIFY(RunFile::write(path, written).ok());

    RunFileContent plain;
    QCOMPARE(RunFile::read(plainPath, 4, plain), 0);
    // A file without the section reads as an empty track.
    QVERIFY(plain.noiseTrack.isEmpty());
    RunFileContent run;
    QCOMPARE(RunFile::read(path, 4, run), 0);
    QCOMPARE(run.noiseTrack, written.noiseTrack);
    // Everything apart from the track reads the same as from the plain file.
    QCOMPARE(run.measurements, plain.measurements);
    QCOMPARE(run.comment, plain.comment);
    QCOMPARE(run.mode, plain.mode);
    QCOMPARE(run.client.timeShift(), plain.client.timeShift());
    QCOMPARE(run.client.lastName(), plain.client.lastName());
}

void RunFileTest::senselessNoiseTrackIsLeftOutAndTheRunKept_data()
{
    QTest::addColumn<QByteArray>("section");
    // Each row is a malformed [Störpegel] section. The run still reads with 0, and the section is
    // dropped.
    QTest::newRow("levels not numbered from 1") << QByteArray("[Störpegel]\nPegel2=-10\n");
    // The data holds one measurement, so two levels are too many.
    QTest::newRow("more levels than measurements")
        << QByteArray("[Störpegel]\nPegel1=-10\nPegel2=-10\n");
    QTest::newRow("a level that is no number") << QByteArray("[Störpegel]\nPegel1=laut\n");
    QTest::newRow("a threshold that is no number")
        << QByteArray("[Störpegel]\nSchwelle=nan\nPegel1=-10\n");
}

void RunFileTest::senselessNoiseTrackIsLeftOutAndTheRunKept()
{
    QFETCH(QByteArray, section);
    RunFileContent run;
    const QByteArray data = "[Daten]\nAnzahl=1\nSilbe1=ba\nMessung1=500\n";
    // With its byte-order mark, as the program writes it: the section's name is not ASCII.
    const QByteArray bom = "\xEF\xBB\xBF";
    // The section follows the per-syllable summary "[ba]" at the end of the file.
    QCOMPARE(readBytes(bom + runFile(kPreTestIntro, data) + "[ba]\nAnzahl=1\n" + section, 0, run),
             0);
    QCOMPARE(run.measurements.size(), 1);
    QVERIFY(run.noiseTrack.isEmpty());

    // The same section well formed is read, also behind the summaries of a syllable.
    RunFileContent sound;
    QCOMPARE(readBytes(bom + runFile(kPreTestIntro, data)
                           + "[ba]\nAnzahl=1\n[Störpegel]\nSchwelle=-9.5\nPegel1=-10\n",
                       0, sound),
             0);
    // A well-formed section is read, with level -10 and threshold -9.5.
    QCOMPARE(sound.noiseTrack, (NoiseTrackRecord { { -10 }, -9.5 }));
}

QTEST_GUILESS_MAIN(RunFileTest)
#include "RunFileTest.moc"
