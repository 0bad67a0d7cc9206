// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/UserLog.h"

#include "fakes/FileFaults.h"
#include "records/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace orva;

class UserLogTest : public QObject
{
    Q_OBJECT

private slots:
    void countsRightWrongAndNoAnswer();
    void entryWithoutRecordsDoesNotSurviveTheNextBegin();
    void averagesAreRunningAndTruncated();
    void writesItsFixedLayout();
    void savedHistoryReadsBack();
    void laterLineOfAWordWins();
    void rejectsSectionsBeforeTheHeader_data();
    void rejectsSectionsBeforeTheHeader();
    void readsEntryLinesLikeScanf_data();
    void readsEntryLinesLikeScanf();
    void emptyEntryFromTheFileIsDroppedByTheNextOne();
    void failedSaveKeepsThePreviousFile_data();
    void failedSaveKeepsThePreviousFile();
    void unreadableHistoryIsKeptBesideTheNextOne();
    void missingFileGivesAnEmptyHistory();
    void thresholdRidesAtTheEndOfTheEntryLine();
    void lastThresholdIsTheLatestEntryThatHasOne();
    void saveKeepsWhatAnotherProgramSavedMeanwhile();
    void unnamedSectionDoesNotReplaceAnotherWorkstations();
    void ownAbortedRunIsNotAnotherWorkstations();
};

namespace {

// Parses bytes as a history file with a clock fixed at 0. On rejection it clears the log, so
// callers get an empty history, never a half-read one.
UserLog loaded(const QByteArray &bytes)
{
    TextFile file;
    file.openBytes(bytes);
    UserLog log([] { return 0; });
    if (!log.read(file))
        log.clear();
    return log;
}

} // namespace

// Four judged records, with "ka" at result 0 not counted. ba is right twice (500 and 600, running
// average 550) and da wrong at 700, so the average is (550·2 + 700) / 3 = 600. The no-answer on ga
// counts as presented and distinct but adds no time. The duration is 12 while the clock moved 10.
void UserLogTest::countsRightWrongAndNoAnswer()
{
    qint64 now = 1000;
    UserLog log([&] { return now; });
    log.beginEntry(0);
    log.recordSyllable(QStringLiteral("ba"), 1, 500);
    log.recordSyllable(QStringLiteral("da"), -1, 700);
    log.recordSyllable(QStringLiteral("ga"), -2, 2000);
    log.recordSyllable(QStringLiteral("ka"), 0, 300); // unjudged changes nothing
    now = 1010;
    log.recordSyllable(QStringLiteral("ba"), 1, 600);

    const UserLogEntry &entry = log.entries().last();
    QCOMPARE(entry.presented, 4);
    QCOMPARE(entry.distinct, 3);
    QCOMPARE(entry.correct, 2);
    QCOMPARE(entry.duration, 12);
    QCOMPARE(entry.average, (550 * 2 + 700) / 3);
    QCOMPARE(entry.syllables.at(QStringLiteral("ga")).count, 0);
    QCOMPARE(entry.syllables.at(QStringLiteral("ga")).lastResult, -2);

    QCOMPARE(log.words().size(), size_t(3));
    // A no-answer adds no test to the word; type 0 entries count as tests.
    QCOMPARE(log.words().at(QStringLiteral("ga")).tests, 0);
    QCOMPARE(log.words().at(QStringLiteral("ba")).tests, 2);
    QCOMPARE(log.words().at(QStringLiteral("ba")).correct, 2);
    QCOMPARE(log.words().at(QStringLiteral("ba")).average, 550);
    // The word map is ordered by name, so "ba" comes before "da" and "ga".
    QCOMPARE(log.words().begin()->first, QStringLiteral("ba")); // name order
}

// An entry with no record is replaced by the next beginEntry. After a no-answer is recorded, the
// entry is kept, and the third begin makes a second entry at index 1.
void UserLogTest::entryWithoutRecordsDoesNotSurviveTheNextBegin()
{
    UserLog log([] { return 5000; });
    log.beginEntry(0);
    log.beginEntry(1);
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries()[0].type, 1);
    log.recordSyllable(QStringLiteral("ba"), -2, 2000);
    log.beginEntry(1);
    QCOMPARE(log.entries().size(), 2);
    QCOMPARE(log.currentEntry(), 1);
}

// Running averages use integer division: (501 + 500) / 2 = 500, and adding 500 keeps 500. A type 1
// entry counts every judged record as a training, wrong ones included.
void UserLogTest::averagesAreRunningAndTruncated()
{
    UserLog log([] { return 0; });
    log.beginEntry(1);
    log.recordSyllable(QStringLiteral("ba"), 1, 501);
    log.recordSyllable(QStringLiteral("ba"), 1, 500);
    log.recordSyllable(QStringLiteral("ba"), -1, 500);
    QCOMPARE(log.entries()[0].syllables.at(QStringLiteral("ba")).average, 500);
    QCOMPARE(log.words().at(QStringLiteral("ba")).trainings, 3);
    QCOMPARE(log.words().at(QStringLiteral("ba")).average, 500);
}

// The entry line is index, type, start, duration, presented, distinct, correct and average ((500 +
// 700) / 2 = 600), separated by " : ". Each word line is
// "[i]name:::tests:trainings:correct:average", in name order. toText uses bare newlines.
void UserLogTest::writesItsFixedLayout()
{
    qint64 now = 1000;
    UserLog log([&] { return now; });
    ORVA_Proband client;
    client.setLastName(QStringLiteral("Meier"));
    client.runDate() = ORVA_Date(14, 2, 2019, 9, 30);
    log.setClient(client);
    log.beginEntry(0);
    log.recordSyllable(QStringLiteral("da"), 1, 500);
    log.recordSyllable(QStringLiteral("ba"), -1, 700);
    const QString text = log.toText();
    QVERIFY(
        text.startsWith(QStringLiteral("ORVA Logfile: Version 2.00.00\n[Proband]\nName=Meier\n")));
    QVERIFY(text.endsWith(
        QStringLiteral("Rauschart=0\n[ExpList]\n[   0] 0 : 1000 : 2 : 2 : 2 : 1 : 600\n"
                       "[WordList]\n[0]ba:::1:0:0:700\n[1]da:::1:0:1:500\n")));
}

// A saved history starts with a UTF-8 byte-order mark and uses CRLF line ends. Reading it back
// restores the entry totals, the words (including a non-ASCII syllable) and the client, but not
// the per-syllable details of the entry.
void UserLogTest::savedHistoryReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meier-Anna.orl"));
    qint64 now = 1700000000;
    UserLog log([&] { return now; });
    ORVA_Proband client;
    client.setLastName(QStringLiteral("Meier"));
    client.setFirstName(QStringLiteral("Anna"));
    client.setRepetitions(3);
    log.setClient(client);
    log.beginEntry(1);
    log.recordSyllable(QString::fromUtf8("bą"), 1, 640);
    now += 30;
    log.recordSyllable(QStringLiteral("da"), -2, 2000);
    QVERIFY(log.save(path).ok());

    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBFORVA Logfile: Version 2.00.00\r\n"));

    UserLog back([] { return 0; });
    QVERIFY(back.load(path));
    QCOMPARE(back.entries().size(), 1);
    const UserLogEntry &entry = back.entries()[0];
    QCOMPARE(entry.type, 1);
    QCOMPARE(entry.start, 1700000000);
    // 30 seconds of clock time gave 32 here, the same two more as in the counting test.
    QCOMPARE(entry.duration, 32);
    QCOMPARE(entry.presented, 2);
    QCOMPARE(entry.distinct, 2);
    QCOMPARE(entry.correct, 1);
    QCOMPARE(entry.average, 640);
    QVERIFY(entry.syllables.empty());
    QCOMPARE(back.currentEntry(), 0);
    QCOMPARE(back.words().size(), size_t(2));
    QCOMPARE(back.words().at(QString::fromUtf8("bą")).trainings, 1);
    QCOMPARE(back.client().firstName().value_or(QString()), QStringLiteral("Anna"));
    QCOMPARE(back.client().repetitions(), 3);
    // 1990 and day 0 are the values a client read from a history has, whatever the saved log held.
    QCOMPARE(back.client().runDate().year, 1990); // the run date is not taken from the history
    QCOMPARE(back.client().runDate().day, 0);
}

// A later line for the same word replaces the earlier one. A field that is not a number reads as
// 0, and a missing one as 0. Lines without "]" before the name or without ":::" add no word.
void UserLogTest::laterLineOfAWordWins()
{
    const UserLog log = loaded("ORVA Logfile: Version 2.00.00\n[WordList]\n[0]ba:::1:2:3:4\n"
                               "[1]ba:::5:6:7:8\n[2]da:::x:1\n[3]ga no separator\nga:::9:9:9:9\n");
    QCOMPARE(log.words().size(), size_t(2));
    const WordStats &ba = log.words().at(QStringLiteral("ba"));
    QCOMPARE(QList<int>({ ba.tests, ba.trainings, ba.correct, ba.average }),
             QList<int>({ 5, 6, 7, 8 }));
    const WordStats &da = log.words().at(QStringLiteral("da"));
    QCOMPARE(QList<int>({ da.tests, da.trainings, da.correct, da.average }),
             QList<int>({ 0, 1, 0, 0 }));
}

// An entry or word section, or an entry line, met before the header line rejects the file. A
// client section alone, or no bytes at all, is accepted.
void UserLogTest::rejectsSectionsBeforeTheHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("entry list first")
        << QByteArray("[ExpList]\nORVA Logfile: Version 2\n") << false;
    QTest::newRow("word list first") << QByteArray("[WordList]\n") << false;
    QTest::newRow("entry line without section")
        << QByteArray("ORVA Logfile: Version 2.00.00\n[   0] 0 : 1 : 2 : 3 : 4 : 5 : 6\n") << false;
    QTest::newRow("client needs no header") << QByteArray("[Proband]\nName=Meier\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("binary") << QByteArray("[\0\x01\xFF\n\0\0", 7) << false;
}

// The log starts with one entry, so a rejected read must also leave entries, words and client
// empty.
void UserLogTest::rejectsSectionsBeforeTheHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    TextFile file;
    file.openBytes(bytes);
    UserLog log([] { return 0; });
    log.beginEntry(0);
    log.recordSyllable(QStringLiteral("ba"), 1, 500);
    QCOMPARE(log.read(file), accepted);
    if (!accepted) {
        QVERIFY(log.entries().isEmpty());
        QVERIFY(log.words().empty());
        QVERIFY(!log.client().lastName());
    }
}

void UserLogTest::readsEntryLinesLikeScanf_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<qint64>>("expected"); // type, start, duration, presented, ..., average
    QTest::newRow("as written") << QByteArray("[   3] 0 : 1000 : 12 : 4 : 3 : 2 : 583")
                                << QList<qint64>({ 0, 1000, 12, 4, 3, 2, 583 });
    // -1 read into 32 unsigned bits gives 4294967295.
    QTest::newRow("low 32 bits after 2038") << QByteArray("[0] 1 : -1 : 5 : 1 : 1 : 1 : 1")
                                            << QList<qint64>({ 1, 4294967295LL, 5, 1, 1, 1, 1 });
    // Reading stops at the first field that fails. A bad type falls back to 1 and leaves the rest
    // at 0.
    QTest::newRow("unreadable type defaults to training")
        << QByteArray("[0] x : 1 : 2 : 3 : 4 : 5 : 6") << QList<qint64>({ 1, 0, 0, 0, 0, 0, 0 });
    QTest::newRow("stops at the first bad field")
        << QByteArray("[0] 0 : 7 : 5 ; 1 : 1 : 1 : 1") << QList<qint64>({ 0, 7, 5, 0, 0, 0, 0 });
    // Numbers past the 32-bit range are clamped to its ends rather than wrapped.
    QTest::newRow("huge numbers saturate")
        << QByteArray("[0] 0 : 1 : 1 : 99999999999999999999 : -99999999999999999999 : 0 : 0")
        << QList<qint64>({ 0, 1, 1, 2147483647, -2147483648LL, 0, 0 });
    // Without "]" not even the type is read, so the line gives the defaults.
    QTest::newRow("no closing bracket")
        << QByteArray("[0 0 : 1 : 1 : 1 : 1 : 1 : 1") << QList<qint64>({ 1, 0, 0, 0, 0, 0, 0 });
}

void UserLogTest::readsEntryLinesLikeScanf()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<qint64>, expected);
    const UserLog log = loaded("ORVA Logfile: Version 2.00.00\n[ExpList]\n" + line + "\n");
    QCOMPARE(log.entries().size(), 1);
    const UserLogEntry &entry = log.entries()[0];
    QCOMPARE(QList<qint64>({ entry.type, entry.start, entry.duration, entry.presented,
                             entry.distinct, entry.correct, entry.average }),
             expected);
}

// The middle entry in the file presented nothing, and it is already gone after loading because an
// entry follows it. The first new begin adds entry 2, and the second, with nothing recorded,
// replaces it.
void UserLogTest::emptyEntryFromTheFileIsDroppedByTheNextOne()
{
    UserLog log = loaded("ORVA Logfile: Version 2.00.00\n[ExpList]\n"
                         "[   0] 0 : 100 : 40 : 12 : 6 : 10 : 640\n"
                         "[   1] 1 : 200 : 2 : 0 : 0 : 0 : 0\n"
                         "[   2] 1 : 300 : 50 : 30 : 6 : 25 : 700\n");
    QCOMPARE(log.entries().size(), 2);
    QCOMPARE(log.entries()[1].start, 300);
    // An aborted run without a scored syllable is saved, and goes when the next run begins.
    log.beginEntry(0);
    log.beginEntry(1);
    QCOMPARE(log.entries().size(), 3);
    QCOMPARE(log.currentEntry(), 2);
}

void UserLogTest::failedSaveKeepsThePreviousFile_data()
{
    test::addFailingStepsAfterTheOpen();
}

void UserLogTest::failedSaveKeepsThePreviousFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meier.orl"));
    // Yesterday's history, as an earlier session left it.
    const QByteArray previous = "\xEF\xBB\xBFORVA Logfile: Version 2.00.00\r\n[Proband]\r\n"
                                "Name=Meier\r\n[ExpList]\r\n";
    UserLog log([] { return 0; });
    log.beginEntry(2);
    // An empty text means the failing save at that step left the previous file as the test
    // expects.
    const QString problem = test::failedSaveProblem(path, previous, AtomicFileWriter::Step(step),
                                                    error, [&] { return log.save(path); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A save into a folder that does not exist fails.
    QVERIFY(!log.save(QStringLiteral("/nonexistent/orva/data/Meier.orl")).ok());
}

// load() only refuses the damaged file. loadOrSetAside() refuses it too, and renames it to
// "Meier.orl.damaged-<suffix>" with its bytes unchanged. A later save writes a fresh history
// beside it, and the kept copy stays as it was: two files in all.
void UserLogTest::unreadableHistoryIsKeptBesideTheNextOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meier.orl"));
    const QByteArray damaged = "[ExpList]\r\nnot a history at all\r\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    UserLog log([] { return 0; });
    QVERIFY(!log.load(path));
    QVERIFY(QFile::exists(path)); // a plain read changes nothing
    QVERIFY(!log.loadOrSetAside(path));
    QVERIFY(log.entries().isEmpty());
    QVERIFY(!QFile::exists(path));
    const QStringList kept = QDir(dir.path()).entryList({ QStringLiteral("Meier.orl.damaged-*") });
    QCOMPARE(kept.size(), 1);
    QCOMPARE(test::fileBytes(dir.filePath(kept[0])), damaged);

    log.beginEntry(0);
    QVERIFY(log.save(path).ok());
    UserLog again([] { return 0; });
    QVERIFY(again.loadOrSetAside(path));
    QCOMPARE(again.entries().size(), 1);
    QCOMPARE(test::fileBytes(dir.filePath(kept[0])), damaged);
    QCOMPARE(test::folderFiles(dir.path()).size(), 2);
}

void UserLogTest::missingFileGivesAnEmptyHistory()
{
    UserLog log([] { return 0; });
    log.beginEntry(0);
    // The entry begun before the failed load is dropped as well.
    QVERIFY(!log.load(QStringLiteral("/nonexistent/orva/data/Meier.orl")));
    QVERIFY(log.entries().isEmpty());
}

// A threshold is appended to the entry line as " : Schwelle=<value>" with two decimals. The line
// still holds the seven numbers first, so older readers see the same values. An entry without a
// threshold is written as before.
void UserLogTest::thresholdRidesAtTheEndOfTheEntryLine()
{
    qint64 now = 1000;
    UserLog log([&] { return now; });
    log.beginEntry(0);
    log.recordSyllable(QStringLiteral("da"), 1, 500);
    const QString plain = log.toText();
    log.beginEntry(1);
    log.recordSyllable(QStringLiteral("ba"), -1, 700);
    log.setCurrentThreshold(-12.25);
    const QString text = log.toText();
    const QString line = QStringLiteral("[   1] 1 : 1000 : 2 : 1 : 1 : 0 : 700 : Schwelle=-12.25");
    QVERIFY(text.contains(line + QLatin1Char('\n')));
    // An entry without one is written as before.
    QVERIFY(text.startsWith(plain.left(plain.indexOf(QStringLiteral("[WordList]")))));

    // The reader of older versions: a scanf pattern that ignores what follows the seven numbers.
    int index = 0, type = 0, start = 0, duration = 0, presented = 0, distinct = 0, correct = 0,
        average = 0;
    // Eight conversions: sscanf stops after the average and ignores the threshold suffix.
    QCOMPARE(std::sscanf(line.toUtf8().constData(), "[%d] %d : %d : %d : %d : %d : %d : %d", &index,
                         &type, &start, &duration, &presented, &distinct, &correct, &average),
             8);
    QCOMPARE(QList<int>({ index, type, start, duration, presented, distinct, correct, average }),
             QList<int>({ 1, 1, 1000, 2, 1, 1, 0, 700 }));

    const UserLog back = loaded(text.toUtf8());
    QCOMPARE(back.entries().size(), 2);
    QVERIFY(!back.entries()[0].thresholdDb);
    QCOMPARE(back.entries()[1].thresholdDb, std::optional<double>(-12.25));
    QCOMPARE(back.entries()[1].average, 700);
    QCOMPARE(back.words().size(), std::size_t(2)); // the word list after it is read as before
    // Written again, the entries are the same lines (the client copy's run date is not kept).
    const auto entriesOf = [](const QString &t) { return t.mid(t.indexOf(u"[ExpList]")); };
    QCOMPARE(entriesOf(back.toText()), entriesOf(text));
}

// Entry 3's "kaputt" does not reject the line; its threshold counts as absent. Entry 2 has none,
// so the latest one that can be read is entry 1's -8.5.
void UserLogTest::lastThresholdIsTheLatestEntryThatHasOne()
{
    const UserLog log = loaded("ORVA Logfile: Version 2.00.00\n[ExpList]\n"
                               "[   0] 1 : 10 : 5 : 1 : 1 : 1 : 1 : Schwelle=-20.00\n"
                               "[   1] 1 : 20 : 5 : 1 : 1 : 1 : 1 : Schwelle=-8.50\n"
                               "[   2] 1 : 30 : 5 : 1 : 1 : 1 : 1\n"
                               "[   3] 0 : 40 : 5 : 1 : 1 : 1 : 1 : Schwelle=kaputt\n"
                               "[WordList]\n");
    QCOMPARE(log.entries().size(), 4);
    QCOMPARE(log.lastThreshold(), std::optional<double>(-8.5));
    QVERIFY(!loaded("ORVA Logfile: Version 2.00.00\n[ExpList]\n[   0] 1 : 1 : 1 : 1 : 1 : 1 : 1\n")
                 .lastThreshold());
}

// A new client on two workstations: the one whose history has no client section yet saves
// last, and the section the other wrote stays.
void UserLogTest::unnamedSectionDoesNotReplaceAnotherWorkstations()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Neu.orl"));
    UserLog here([] { return 2000; });
    UserLog there([] { return 3000; });
    // Neither finds the file, so both start with no client and no entries.
    QVERIFY(!here.loadOrSetAside(path));
    QVERIFY(!there.loadOrSetAside(path));
    ORVA_Proband client;
    client.setLastName(QStringLiteral("Neu"));
    there.setClient(client);
    there.beginEntry(0);
    there.recordSyllable(QStringLiteral("ba"), 1, 500);
    QVERIFY(there.save(path).ok());
    here.beginEntry(0);
    here.recordSyllable(QStringLiteral("da"), 1, 600);
    // here saves last with no client set; the stored history must still name "Neu" and hold both
    // entries.
    QVERIFY(here.save(path).ok());
    UserLog stored;
    QVERIFY(stored.load(path));
    QCOMPARE(stored.client().lastName(), std::optional<QString>(QStringLiteral("Neu")));
    QCOMPARE(stored.entries().size(), 2);
}

// A first session saves an entry at time 1000. here and there both load that file, and there saves
// first. When here saves, it finds there's entry already on disk and counts it as merged. The disk
// entries come first, then its own.
void UserLogTest::saveKeepsWhatAnotherProgramSavedMeanwhile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meier.orl"));
    {
        UserLog first([] { return 1000; });
        (void)first.load(path);
        first.beginEntry(0);
        first.recordSyllable(QStringLiteral("ba"), 1, 500);
        QVERIFY(first.save(path).ok());
    }
    // Two workstations read the history, each takes a run, and they save one after the other.
    UserLog here([] { return 2000; });
    UserLog there([] { return 3000; });
    QVERIFY(here.load(path));
    QVERIFY(there.load(path));
    here.beginEntry(1);
    here.recordSyllable(QStringLiteral("ba"), 1, 700);
    here.recordSyllable(QStringLiteral("da"), -1, 900);
    there.beginEntry(0);
    there.recordSyllable(QStringLiteral("ba"), -2, 2000);
    there.recordSyllable(QStringLiteral("ga"), 1, 400);
    QVERIFY(there.save(path).ok());
    QCOMPARE(there.mergedFromOthers(), 0);
    QVERIFY(here.save(path).ok());
    QCOMPARE(here.mergedFromOthers(), 1);

    UserLog stored;
    QVERIFY(stored.load(path));
    QCOMPARE(stored.entries().size(), 3);
    QCOMPARE(stored.entries()[0].start, 1000);
    QCOMPARE(stored.entries()[1].start, 3000);
    QCOMPARE(stored.entries()[2].start, 2000);
    QCOMPARE(stored.entries()[2].presented, 2);
    // The words count every counted presentation of both: ba right in a test and a training
    // (the no-answer is not counted), da wrong, ga right.
    const WordStats &ba = stored.words().at(QStringLiteral("ba"));
    QCOMPARE(ba.tests + ba.trainings, 2);
    QCOMPARE(ba.correct, 2);
    // (500 + 700) / 2: the first session's right ba and here's. there's ba was a no-answer and
    // adds no time.
    QCOMPARE(ba.average, 600);
    QCOMPARE(stored.words().at(QStringLiteral("da")).trainings, 1);
    QCOMPARE(stored.words().at(QStringLiteral("ga")).tests, 1);
    // The history in memory is the merged one, and saving it again adds nothing.
    QCOMPARE(here.entries().size(), 3);
    // The merged history in memory already holds there's entry, so saving again adds nothing.
    QVERIFY(here.save(path).ok());
    QVERIFY(stored.load(path));
    QCOMPARE(stored.entries().size(), 3);
}

void UserLogTest::ownAbortedRunIsNotAnotherWorkstations()
{
    // One program alone: a run aborted before any syllable leaves an empty entry in the file;
    // the next run's entry takes its place in memory. Nothing came from elsewhere.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Meier.orl"));
    UserLog log([] { return 1000; });
    (void)log.load(path);
    log.beginEntry(0);
    // Saves the empty entry of an aborted run.
    QVERIFY(log.save(path).ok());
    log.beginEntry(0);
    log.recordSyllable(QStringLiteral("ba"), 1, 500);
    QVERIFY(log.save(path).ok());
    // The empty entry on disk was this log's own, so it is not counted as merged from elsewhere.
    QCOMPARE(log.mergedFromOthers(), 0);
    UserLog stored;
    QVERIFY(stored.load(path));
    QCOMPARE(stored.entries().size(), 1);
    QCOMPARE(stored.entries()[0].presented, 1);
}

QTEST_GUILESS_MAIN(UserLogTest)
#include "UserLogTest.moc"
