// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RunFileRemoval.h"

#include "records/AnswerRecordings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orva;

namespace {

// Creates a file with a fixed header line. It returns false if the open or the write fails, so the
// QVERIFY calls in init stop the test early.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("ORVA Experiment 2.0\r\n") > 0;
}

} // namespace

// init runs before every test slot, so each test starts with a fresh temporary tree.
class RunFileRemovalTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deletesExactlyTheChosenRunOfTwoInOneMinute();
    void refusesPathsThatAreNoRunFileOfTheFolder_data();
    void refusesPathsThatAreNoRunFileOfTheFolder();
    void deletesTheRunsRecordedAnswersWithIt();
    void keepsARunWhoseRecordingsCannotBeDeleted();

private:
    // Replaced in each init; the previous QTemporaryDir is destroyed then, together with its
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The de_de folder is the one every removal is checked against.
    QString m_folder;
};

void RunFileRemovalTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->filePath(QStringLiteral("data/de_de"));
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data/en_us"))));
    // Two .orv runs from the same minute that differ only in their suffix, a .txt file with the
    // same stem, and a name whose brackets look like a pattern.
    for (const char *name :
         { "Ohm-Eva_24-05-17_14-30-VT12.orv", "Ohm-Eva_24-05-17_14-30-HT60.orv",
           "Ohm-Eva_24-05-17_14-30-TR30.txt", "Ohm-[E]va_24-05-17_14-30-HT60.orv" })
        QVERIFY(writeFile(m_folder + QLatin1Char('/') + QLatin1String(name)));
    // A run with the same name in another language's folder, and a file outside both folders.
    QVERIFY(
        writeFile(m_dir->filePath(QStringLiteral("data/en_us/Ohm-Eva_24-05-17_14-30-HT60.orv"))));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("data/outside.orv"))));
    // A link inside de_de that points to the file outside it.
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("data/outside.orv")),
                        m_folder + QStringLiteral("/link.orv")));
}

void RunFileRemovalTest::deletesExactlyTheChosenRunOfTwoInOneMinute()
{
    // Both runs match the pattern "Ohm-Eva_24-05-17_14-30-*.orv"; the second one is meant.
    const QString meant = m_folder + QStringLiteral("/Ohm-Eva_24-05-17_14-30-HT60.orv");
    const QString other = m_folder + QStringLiteral("/Ohm-Eva_24-05-17_14-30-VT12.orv");
    QVERIFY(RunFileRemoval::remove(meant, m_folder).ok());
    QVERIFY(!QFile::exists(meant));
    QVERIFY(QFile::exists(other));
    // The bracketed name survives, so the path is taken literally, not as a wildcard pattern.
    QVERIFY(QFile::exists(m_folder + QStringLiteral("/Ohm-[E]va_24-05-17_14-30-HT60.orv")));
    // Once gone, a second delete says so instead of taking another file.
    const Status again = RunFileRemoval::remove(meant, m_folder);
    QVERIFY(!again.ok());
    // The error names the path that was asked for.
    QVERIFY(again.error().contains(meant));
    QVERIFY(QFile::exists(other));
}

void RunFileRemovalTest::refusesPathsThatAreNoRunFileOfTheFolder_data()
{
    // Each row names something that is not a run file of de_de. The removal must fail, and nothing
    // in or outside the folder may disappear.
    QTest::addColumn<QString>("relative");
    QTest::newRow("another language's folder") << "data/en_us/Ohm-Eva_24-05-17_14-30-HT60.orv";
    // The ".." leads out of de_de to data/outside.orv.
    QTest::newRow("out of the folder by ..") << "data/de_de/../outside.orv";
    QTest::newRow("a link leading out") << "data/de_de/link.orv";
    QTest::newRow("not a run file") << "data/de_de/Ohm-Eva_24-05-17_14-30-TR30.txt";
    // '*' must not match the two runs of that minute.
    QTest::newRow("a pattern") << "data/de_de/Ohm-*_24-05-17_14-30-*.orv";
    QTest::newRow("the folder itself") << "data/de_de";
    // The empty row passes an empty path rather than one built from the temporary directory.
    QTest::newRow("nothing") << "";
}

void RunFileRemovalTest::refusesPathsThatAreNoRunFileOfTheFolder()
{
    QFETCH(QString, relative);
    const QString path = relative.isEmpty() ? QString() : m_dir->filePath(relative);
    // The listing before the call is compared with the listing after it, so the loss of any entry
    // fails the test.
    const QStringList before = QDir(m_folder).entryList(QDir::Files | QDir::System);
    QVERIFY(!RunFileRemoval::remove(path, m_folder).ok());
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::System), before);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("data/outside.orv"))));
    QVERIFY(QFile::exists(m_dir->filePath("data/en_us/Ohm-Eva_24-05-17_14-30-HT60.orv")));
}

namespace {

// Two answers, presentations 1 and 2, each with 4410 samples of the constant value 100 or 200.
AnswerSet twoAnswers()
{
    AnswerSet set;
    for (int presentation : { 1, 2 }) {
        StoredAnswer answer;
        answer.marks.presentation = presentation;
        answer.samples.assign(4410, qint16(presentation * 100));
        set.answers.push_back(answer);
    }
    return set;
}

} // namespace

void RunFileRemovalTest::deletesTheRunsRecordedAnswersWithIt()
{
    const QString meant = m_folder + QStringLiteral("/Ohm-Eva_24-05-17_14-30-HT60.orv");
    const QString other = m_folder + QStringLiteral("/Ohm-Eva_24-05-17_14-30-VT12.orv");
    // Both runs of the minute get recordings, so the test can see that only the chosen run's
    // recordings go.
    QVERIFY(AnswerRecordings::save(meant, twoAnswers()).ok());
    QVERIFY(AnswerRecordings::save(other, twoAnswers()).ok());
    QVERIFY(RunFileRemoval::remove(meant, m_folder).ok());
    QVERIFY(!QFile::exists(meant));
    QVERIFY(!QFileInfo::exists(AnswerRecordings::folderOf(meant))); // no recording is left
    // The other run's recordings still load, with both answers.
    const Result<AnswerSet> kept = AnswerRecordings::load(other);
    QVERIFY(kept.ok());
    QCOMPARE(int(kept.value().answers.size()), 2);
}

void RunFileRemovalTest::keepsARunWhoseRecordingsCannotBeDeleted()
{
    const QString meant = m_folder + QStringLiteral("/Ohm-Eva_24-05-17_14-30-HT60.orv");
    QVERIFY(AnswerRecordings::save(meant, twoAnswers()).ok());
    // Something the program did not put there: it deletes nothing it does not know.
    QVERIFY(QDir().mkpath(AnswerRecordings::folderOf(meant) + QStringLiteral("/notes")));
    // The extra folder inside the recordings makes the removal fail. The error names the
    // recordings folder.
    const Status removed = RunFileRemoval::remove(meant, m_folder);
    QVERIFY(!removed.ok());
    QVERIFY(removed.error().contains(AnswerRecordings::folderOf(meant)));
    QVERIFY(QFile::exists(meant)); // still listed, so that the client's recordings are not lost
}

// Runs every private slot in order, without creating a GUI application.
QTEST_GUILESS_MAIN(RunFileRemovalTest)
#include "RunFileRemovalTest.moc"
