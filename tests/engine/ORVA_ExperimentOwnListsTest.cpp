// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ORVA_Experiment.h"
#include "records/SyllableListFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;

namespace {

// A failed open is recorded as a test failure but only returns from this helper, so the caller
// carries on; the QFile closes when it leaves scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable or missing file yields an empty array, so a failure shows up as a failed contains
// or startsWith check rather than an error.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns null both for an unknown id and for a built-in list, so the tests only ever see
// user-defined lists.
const SyllableList *ownList(const ORVA_Experiment &experiment, int id)
{
    const SyllableList *list = experiment.material().trainSyllableList().byId(id);
    return list && list->own ? list : nullptr;
}

} // namespace

class ORVA_ExperimentOwnListsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void takesTheListsOfTheMaterialLanguageOnly();
    void listWithASyllableOutsideTheStockIsLeftOut();
    void writingKeepsTheListsOfOtherLanguages();
    void withoutAnInstallationFolderNothingIsTouched();

private:
    std::unique_ptr<QTemporaryDir> m_base;
    // Where SyllableListFile places the user list file under the installation folder; init writes
    // it and the tests read it back.
    QString m_path;
};

// Runs before every test function, so each test gets a fresh temporary installation folder;
// replacing the previous QTemporaryDir deletes the last test's folder. The list file holds four
// lists. List 100 is German and active, with three syllables. List 104 has the lower-case tag
// de_de and is inactive. List 101 is Polish, with a UTF-8 syllable. List 102 is German but
// contains qq, which the German stock lacks. The number after the syllables is the list id and the
// last number is its active flag.
void ORVA_ExperimentOwnListsTest::init()
{
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_base->path()).mkdir(QStringLiteral("bin")));
    m_path = SyllableListFile::filePath(m_base->path());
    writeFile(m_path,
              "\xEF\xBB\xBFORVA SyllableList 3.0\r\n[Syllablelist]\r\n"
              "Mein1 DE_DE ba pa ga 100 1 \r\n"
              "Alt de_de be bi 104 0 \r\n"
              "Polnisch PL_PL b\xC4\x85 sza 101 1 \r\n"
              "Fremd DE_DE ba qq 102 1 \r\n");
}

// German material takes 100 and 104, so the language tag is matched regardless of case, and leaves
// out 101. Switching to Polish and rebuilding drops 100 and brings in 101, whose syllable is
// decoded as UTF-8.
void ORVA_ExperimentOwnListsTest::takesTheListsOfTheMaterialLanguageOnly()
{
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(m_base->path()));
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    QVERIFY(ownList(experiment, 100));
    QCOMPARE(ownList(experiment, 100)->entries.size(), 3);
    QVERIFY(ownList(experiment, 104));
    QVERIFY(!ownList(experiment, 104)->active);
    QVERIFY(!ownList(experiment, 101));

    experiment.setLanguage(PL_PL, false, false);
    experiment.material().createSyllableLists();
    QVERIFY(!ownList(experiment, 100));
    QVERIFY(ownList(experiment, 101));
    QCOMPARE(ownList(experiment, 101)->entries[0].name, QString::fromUtf8("bą"));
}

// List 102 is dropped on reading because qq is not in the German stock, yet writing keeps its line
// unchanged. The new list gets 105, one above the highest id in the file, counting 102 and 104. A
// second read and write still leaves 102 out of memory but in the file.
void ORVA_ExperimentOwnListsTest::listWithASyllableOutsideTheStockIsLeftOut()
{
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(m_base->path()));
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    QVERIFY(!experiment.material().trainSyllableList().byId(102));

    // It is not offered, but it stays in the file, and its id stays its own.
    SyllableList made;
    made.label = QStringLiteral("Neu");
    made.language = DE_DE;
    made.entries = { { QStringLiteral("ka"), -1 } };
    QVERIFY(experiment.material().addOwnTrainList(made));
    QVERIFY(experiment.material().writeUserDefinedTrainSyllableTrain().ok());
    const QString text = QString::fromUtf8(readFile(m_path));
    QVERIFY2(text.contains(QStringLiteral("Fremd DE_DE ba qq 102 1 \r\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Neu DE_DE ka 105 1 \r\n")));
    experiment.material().createSyllableLists(); // read again, as at the next start
    QVERIFY(!experiment.material().trainSyllableList().byId(102));
    QVERIFY(experiment.material().writeUserDefinedTrainSyllableTrain().ok());
    QVERIFY(QString::fromUtf8(readFile(m_path)).contains(QStringLiteral("Fremd DE_DE ba qq 102")));
}

// The written file keeps the BOM, the header and the order of the German lists. It stores 100 with
// flag 0 after deactivation and 104 with its tag normalised to DE_DE, then appends 105. The Polish
// line survives even though German material never loaded it.
void ORVA_ExperimentOwnListsTest::writingKeepsTheListsOfOtherLanguages()
{
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(m_base->path()));
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    SyllableList made;
    made.label = QStringLiteral("Neu");
    made.language = DE_DE;
    made.entries = { { QStringLiteral("ka"), -1 }, { QStringLiteral("ta"), -1 } };
    QVERIFY(experiment.material().addOwnTrainList(made));
    QVERIFY(experiment.material().deactivateOwnList(100));
    QVERIFY(experiment.material().writeUserDefinedTrainSyllableTrain().ok());

    const QString text = QString::fromUtf8(readFile(m_path));
    QVERIFY(text.startsWith(QString::fromUtf8("\uFEFFORVA SyllableList 3.0\r\n[Syllablelist]\r\n"
                                              "Mein1 DE_DE ba pa ga 100 0 \r\n"
                                              "Alt DE_DE be bi 104 0 \r\n"
                                              "Neu DE_DE ka ta 105 1 \r\n")));
    QVERIFY(text.contains(QString::fromUtf8("Polnisch PL_PL bą sza 101 1 \r\n")));

    // The Polish list is still found after the change of language.
    experiment.setLanguage(PL_PL, false, false);
    experiment.material().createSyllableLists();
    QVERIFY(ownList(experiment, 101));
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    QVERIFY(ownList(experiment, 105));
    QVERIFY(!ownList(experiment, 100)->active);
}

// With no folders set there is no list file path, so reading reports false and writing reports
// failure.
void ORVA_ExperimentOwnListsTest::withoutAnInstallationFolderNothingIsTouched()
{
    ORVA_Experiment experiment;
    experiment.setLanguage(DE_DE, false, false);
    QVERIFY(!experiment.material().readUserDefinedTrainSyllableLists());
    QVERIFY(!experiment.material().writeUserDefinedTrainSyllableTrain().ok());
}

QTEST_GUILESS_MAIN(ORVA_ExperimentOwnListsTest)
#include "ORVA_ExperimentOwnListsTest.moc"
