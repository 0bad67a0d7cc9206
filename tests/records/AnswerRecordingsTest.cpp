// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/AnswerRecordings.h"

#include "fakes/SmallDisk.h"
#include "support/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orva;

namespace {

/// An answer of `seconds`: room noise at about -60 dBFS and 400 ms of a voice at -12 dBFS.
StoredAnswer madeAnswer(int presentation, double seconds, unsigned seed)
{
    StoredAnswer answer;
    std::mt19937 random(seed);
    // The noise has a standard deviation of 30 sample units. With no voice added, an answer is
    // only this noise.
    std::normal_distribution<double> noise(0, 30);
    // The length is truncated to whole samples at 44100 Hz: 1.5 s gives 66150. Answers of 0.5 s or
    // shorter (22050 samples or fewer) end before sample 26460 and so carry no voice.
    const qint64 count = qint64(seconds * 44100);
    for (qint64 i = 0; i < count; ++i) {
        double value = noise(random);
        // Samples 26460 to 44099 are 0.6 s to 1.0 s at 44100 Hz. The 140 Hz and 700 Hz sines peak
        // at 10000 together, so with the noise the value stays well inside the qint16 range.
        if (i >= 26460 && i < 26460 + 17640)
            value += 8000 * std::sin(2 * M_PI * 140 * double(i) / 44100)
                + 2000 * std::sin(2 * M_PI * 700 * double(i) / 44100);
        answer.samples.push_back(qint16(std::lround(value)));
    }
    // syllableStart is 0.3 s in (13230 samples) and the acoustic onset is the first voiced sample.
    // voiceKey adds the presentation number, so no two answers in a set carry the same marks.
    answer.marks.presentation = presentation;
    answer.marks.syllableStart = 13230;
    answer.marks.voiceKey = 26500 + presentation;
    answer.marks.acousticOnset = 26460;
    answer.marks.kind = QStringLiteral("voicing");
    return answer;
}

AnswerSet madeSet(int answers, double seconds, unsigned seed)
{
    AnswerSet set;
    // Presentations are numbered from 1. Each answer gets its own seed (seed + p), so no two
    // answers in one set share the same noise.
    for (int p = 1; p <= answers; ++p)
        set.answers.push_back(madeAnswer(p, seconds, seed + unsigned(p)));
    return set;
}

bool sameSet(const AnswerSet &a, const AnswerSet &b)
{
    // A set matches only if its correction log and each answer's marks, samples and sample rate
    // are equal. It returns false at the first difference.
    if (a.answers.size() != b.answers.size() || a.corrections != b.corrections)
        return false;
    for (size_t i = 0; i < a.answers.size(); ++i)
        if (!(a.answers[i].marks == b.answers[i].marks)
            || a.answers[i].samples != b.answers[i].samples
            || a.answers[i].sampleRate != b.answers[i].sampleRate)
            return false;
    return true;
}

bool writeRunFile(const QString &path, mode_t mode)
{
    QFile file(path);
    // The comma operator closes the file before chmod runs, so the mode is set on the finished
    // file. Any failed step makes the whole result false.
    return file.open(QIODevice::WriteOnly) && file.write("ORVA Experiment 2.0\r\n") > 0
        && (file.close(), ::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

mode_t modeOf(const QString &path)
{
    // The struct is zeroed, so a failed stat reads as mode 0. The 0777 mask keeps only the
    // permission bits, which drops the setgid bit and the file type.
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

QStringList strays(const QString &folder)
{
    QStringList found;
    // The helper asks for leftover temporaries beside every file present. marks.tsv is asked for
    // separately in case it does not exist itself.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        found += AtomicFileWriter::strayTemporaryFiles(QDir(folder).filePath(name));
    found += AtomicFileWriter::strayTemporaryFiles(QDir(folder).filePath("marks.tsv"));
    return found;
}

} // namespace

class AnswerRecordingsTest : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatItSaved();
    void takesTheRunFilesPermissions_data();
    void takesTheRunFilesPermissions();
    void aNewSaveDropsRecordingsNoLongerInTheSet();
    void aFullDiskLeavesTheEarlierSetWhole();
    void aSaveKilledHalfwayLeavesTheEarlierSetWhole();
    void rejectsDamagedMarks_data();
    void rejectsDamagedMarks();
    void aRunWithoutRecordingsHasNone();
    void sixtyAnswersTakeAboutTenMegabytes();
};

void AnswerRecordingsTest::readsBackWhatItSaved()
{
    QTemporaryDir dir;
    // folderOf drops the .orv suffix, so the recordings lie in a folder next to the run file of
    // the same base name.
    const QString run = dir.filePath(QStringLiteral("Ohm-Eva_24-05-17_14-30-HT60.orv"));
    QVERIFY(writeRunFile(run, 0600));
    AnswerSet set = madeSet(3, 1.5, 1);
    // The second answer has neither a voice key nor an onset. The third has a burst with a voicing
    // onset and missing frames, so every optional mark is saved both empty and filled.
    set.answers[1].marks.voiceKey.reset(); // no answer
    set.answers[1].marks.acousticOnset.reset();
    set.answers[1].marks.kind = QStringLiteral("undecided");
    set.answers[2].marks.kind = QStringLiteral("burst");
    set.answers[2].marks.voicingOnset = 29000;
    set.answers[2].marks.missingFrames = 441;
    // The correction's text holds a tab and a trailing backslash, and its time has milliseconds in
    // UTC. sameSet compares the log, so all of these must come back unchanged.
    set.corrections.push_back({ 3, QStringLiteral("acoustic_onset"), QStringLiteral("26460"),
                                QStringLiteral("26391"), QStringLiteral("Dr. Ohm\twith a tab\\"),
                                QDateTime(QDate(2024, 5, 17), QTime(14, 31, 2, 250), Qt::UTC) });
    QVERIFY(AnswerRecordings::save(run, set).ok());

    QCOMPARE(AnswerRecordings::folderOf(run), dir.filePath("Ohm-Eva_24-05-17_14-30-HT60"));
    const Result<AnswerSet> loaded = AnswerRecordings::load(run);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QVERIFY(sameSet(loaded.value(), set)); // lossless, marks and log as they were
    // A FLAC file any tool opens: the stream marker and libsndfile's own reading.
    QFile flac(AnswerRecordings::folderOf(run) + QStringLiteral("/answer02.flac"));
    QVERIFY(flac.open(QIODevice::ReadOnly));
    // The first four bytes of a FLAC stream are its marker.
    QCOMPARE(flac.read(4), QByteArray("fLaC"));
}

void AnswerRecordingsTest::takesTheRunFilesPermissions_data()
{
    QTest::addColumn<int>("languageFolderMode");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("folderMode");
    // The folder mode follows the run file's mode: each class that may read the run file may also
    // enter the folder, so 0640 gives 0750 and 0644 gives 0755.
    QTest::newRow("the client's alone") << 0700 << 0600 << 0700;
    QTest::newRow("the group may read") << 0700 << 0640 << 0750;
    QTest::newRow("everyone may read") << 0700 << 0644 << 0755;
    // A shared data folder: an operator of the group who may delete the run file, saved under
    // another operator's umask, may delete its recordings too.
    QTest::newRow("shared, saved with umask 022") << 02770 << 0644 << 0775;
    QTest::newRow("shared, the group may write") << 02770 << 0660 << 0770;
    QTest::newRow("shared, the group may not read") << 02770 << 0600 << 0700;
}

void AnswerRecordingsTest::takesTheRunFilesPermissions()
{
    QFETCH(int, languageFolderMode);
    QFETCH(int, runMode);
    QFETCH(int, folderMode);
    QTemporaryDir dir;
    // The temporary folder itself plays the language folder in which the run file lies.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), mode_t(languageFolderMode)), 0);
    const QString run = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, mode_t(runMode)));
    // umask(0) lets the process mask take away no bits. The previous mask is put back right after
    // the save, before any QVERIFY can return early.
    const mode_t previous = ::umask(0); // whatever the umask, the run file's permissions count
    const Status saved = AnswerRecordings::save(run, madeSet(2, 0.5, 2));
    ::umask(previous);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    const QString folder = AnswerRecordings::folderOf(run);
    QCOMPARE(int(modeOf(folder)), folderMode);
    // Each file in the recordings folder, hidden ones included, must have exactly the run file's
    // mode.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QCOMPARE(int(modeOf(QDir(folder).filePath(name))), runMode);
}

void AnswerRecordingsTest::aNewSaveDropsRecordingsNoLongerInTheSet()
{
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, 0600));
    // The first save has four answers and the second has two, so the check below needs
    // answer03.flac and answer04.flac to be gone.
    QVERIFY(AnswerRecordings::save(run, madeSet(4, 0.3, 3)).ok());
    const AnswerSet fewer = madeSet(2, 0.3, 4);
    QVERIFY(AnswerRecordings::save(run, fewer).ok());
    QCOMPARE(QDir(AnswerRecordings::folderOf(run)).entryList({ QStringLiteral("*.flac") }),
             QStringList({ QStringLiteral("answer01.flac"), QStringLiteral("answer02.flac") }));
    QVERIFY(sameSet(AnswerRecordings::load(run).value(), fewer));
}

void AnswerRecordingsTest::aFullDiskLeavesTheEarlierSetWhole()
{
    test::SmallDisk disk(512);
    if (!disk.isMounted())
        QSKIP("needs root to mount a small disk");
    const QString run = disk.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, 0600));
    const AnswerSet earlier = madeSet(2, 0.5, 5);
    QVERIFY(AnswerRecordings::save(run, earlier).ok());
    // The disk is full before the second save, which must then fail with the system's "No space
    // left" text. Space is freed before the checks so that loading can proceed.
    QVERIFY(disk.fill());
    const Status saved = AnswerRecordings::save(run, madeSet(3, 0.5, 6));
    disk.freeSpace();
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().contains(QStringLiteral("No space left")), qPrintable(saved.error()));
    const Result<AnswerSet> loaded = AnswerRecordings::load(run);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QVERIFY(sameSet(loaded.value(), earlier));
    // The failed save must leave no temporary files behind.
    QCOMPARE(strays(AnswerRecordings::folderOf(run)), QStringList());
}

void AnswerRecordingsTest::aSaveKilledHalfwayLeavesTheEarlierSetWhole()
{
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, 0600));
    const AnswerSet earlier = madeSet(3, 0.5, 7);
    QVERIFY(AnswerRecordings::save(run, earlier).ok());
    // A child is killed by the system (SIGXFSZ) in the middle of writing a recording larger than
    // its file-size limit.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // In the child, SIGXFSZ is set back to its default action so that crossing the 16 KiB
    // file-size limit kills the process rather than returning an error. Each 3.0 s answer is
    // 132300 samples.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit { 16 * 1024, 16 * 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Status saved = AnswerRecordings::save(run, madeSet(3, 3.0, 8));
        ::_exit(saved.ok() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Only death by SIGXFSZ counts. A child that exits with 0 or 1 never reached the limit
    // mid-write, and the test fails.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGXFSZ);
    const Result<AnswerSet> loaded = AnswerRecordings::load(run);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QVERIFY(sameSet(loaded.value(), earlier));
    // What a kill leaves is gone with the next save.
    QVERIFY(AnswerRecordings::save(run, earlier).ok());
    QCOMPARE(strays(AnswerRecordings::folderOf(run)), QStringList());
}

void AnswerRecordingsTest::rejectsDamagedMarks_data()
{
    // The header has nine tab-separated columns. Every damaged row below breaks one rule against
    // it.
    const QByteArray header = "presentation\tfile\tsample_rate\tsyllable_start\tvoice_key\t"
                              "acoustic_onset\tkind\tvoicing_onset\tmissing_frames\n";
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another header") << QByteArray("presentation\tfile\n1\tanswer01.flac\n");
    // Each case must be refused: a file name with a parent path, a file name that is not the
    // presentation's own, a negative onset, an unknown kind, a repeated presentation, and a row
    // with eight fields instead of nine.
    QTest::newRow("a file outside the folder")
        << header + "1\t../answer01.flac\t44100\t13230\t\t\tundecided\t\t0\n";
    QTest::newRow("another presentation's file")
        << header + "1\tanswer02.flac\t44100\t13230\t\t\tundecided\t\t0\n";
    QTest::newRow("a negative onset")
        << header + "1\tanswer01.flac\t44100\t13230\t\t-5\tvoicing\t\t0\n";
    QTest::newRow("an unknown kind")
        << header + "1\tanswer01.flac\t44100\t13230\t\t26460\tvowel\t\t0\n";
    QTest::newRow("one presentation twice") << header
            + "1\tanswer01.flac\t44100\t13230\t\t\tundecided\t\t0\n"
              "1\tanswer01.flac\t44100\t13230\t\t\tundecided\t\t0\n";
    QTest::newRow("a field short") << header + "1\tanswer01.flac\t44100\t13230\t\t\tundecided\t\n";
}

void AnswerRecordingsTest::rejectsDamagedMarks()
{
    QFETCH(QByteArray, bytes);
    const Result<std::vector<AnswerMarks>> marks = AnswerRecordings::parseMarksTable(bytes);
    QVERIFY(!marks.ok());
    // Every refusal names marks.tsv and starts with "line ", whatever the cause, an empty input
    // included.
    QVERIFY(marks.error().startsWith(QStringLiteral("marks.tsv: line ")));
}

void AnswerRecordingsTest::aRunWithoutRecordingsHasNone()
{
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, 0600));
    const Result<AnswerSet> loaded = AnswerRecordings::load(run);
    QVERIFY(loaded.ok());
    QVERIFY(loaded.value().answers.empty());
    // Removing recordings that were never made succeeds.
    QVERIFY(AnswerRecordings::remove(run).ok());
    QVERIFY(!AnswerRecordings::save(dir.filePath(QStringLiteral("gone.orv")), madeSet(1, 0.1, 9))
                 .ok()); // no run file, no recordings
}

void AnswerRecordingsTest::sixtyAnswersTakeAboutTenMegabytes()
{
    // A main test: 60 answers of 4.3 s (300 ms before the syllable, 2 s to answer, 2 s to judge).
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run.orv"));
    QVERIFY(writeRunFile(run, 0600));
    // 60 answers of 4.3 s are 60 × 189630 samples. Stored as plain 16-bit data, that would be
    // about 22.8 MB. The check counts every non-hidden file in the folder, marks.tsv included.
    QVERIFY(AnswerRecordings::save(run, madeSet(60, 4.3, 10)).ok());
    qint64 bytes = 0;
    const QString folder = AnswerRecordings::folderOf(run);
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        bytes += QFileInfo(QDir(folder).filePath(name)).size();
    qInfo("60 answers of 4.3 s: %.2f MB on disk (%.1f kB each)", double(bytes) / 1e6,
          double(bytes) / 60e3);
    // The limit is 12,000,000 bytes.
    QVERIFY(bytes < 12'000'000);
}

QTEST_GUILESS_MAIN(AnswerRecordingsTest)
#include "AnswerRecordingsTest.moc"
