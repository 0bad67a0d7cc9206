// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavBytes.h"
#include "engine/MaterialTables.h"
#include "engine/ORVA_Experiment.h"
#include "engine/SequenceFiller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orva;
using orva::test::WavBytes;

namespace {

/// Media folders made by the test: tiny recordings, one per syllable name.
struct Media
{
    // Builds the folder layout the loader reads inside a fresh temporary folder: the two syllable
    // folders for the language code and a Noise folder holding two noise recordings.
    explicit Media(const QString &folderCode = QStringLiteral("de_de"))
        : code(folderCode)
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("media/%1/Silben81").arg(code));
        root.mkpath(QStringLiteral("media/%1/Silben06").arg(code));
        root.mkpath(QStringLiteral("media/Noise"));
        noise(QStringLiteral("rausch02.wav"));
        noise(QStringLiteral("voices04.wav"));
    }
    void noise(const QString &name) const
    {
        // QVERIFY returns from the helper it fails in, not from the test function, so a failed
        // write here is recorded but the calling test keeps running.
        QVERIFY(WavBytes::write(dir.filePath(QStringLiteral("media/Noise/") + name),
                                WavBytes::sine(441, 300, 3000)));
    }
    /// A recording named `file` in `folder` ("Silben81" or "Silben06", sub-folders allowed).
    void add(const QString &folder, const QString &file, int frames = 100) const
    {
        // For example, add("Silben81", "b/dz1i.wav") writes media/de_de/Silben81/b/dz1i.wav, and
        // the next line creates the "b" sub-folder first.
        const QString path = dir.filePath(QStringLiteral("media/%1/%2/%3").arg(code, folder, file));
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(WavBytes::write(path, WavBytes::sine(frames, 500, 10000)));
    }
    // Turns each syllable name into its ASCII file base name (for example "dżą" becomes "dz1a1")
    // and writes one recording per name.
    void addNames(const QString &folder, const QStringList &names) const
    {
        for (const QString &name : names)
            add(folder, recordingBaseName(name) + QStringLiteral(".wav"));
    }

    QString code;
    // Declared after `code`, so it is constructed before the constructor body runs; the
    // QTemporaryDir removes the whole folder tree when the Media object is destroyed.
    QTemporaryDir dir;
};

} // namespace

class MaterialLoadingTest : public QObject
{
    Q_OBJECT

private slots:
    void recordingsBecomeStocksSortedByPath();
    void sameNameInTwoCasesGivesTwoSyllables();
    void missingSyllableDropsItsGroupsAndShiftsTheIds();
    void extraTestRecordingStaysOutOfTheTestList();
    void missingNoiseFailsTheMaterial();
    void unreadableRecordingStopsTheReading();
    void demoInstallationLoadsCompletelyInEveryLanguage_data();
    void demoInstallationLoadsCompletelyInEveryLanguage();
    void lentMaterialIsTheOneTheModelDrawsFrom();
};

void MaterialLoadingTest::recordingsBecomeStocksSortedByPath()
{
    Media media;
    media.add(QStringLiteral("Silben81"), QStringLiteral("zu.wav"));
    media.add(QStringLiteral("Silben81"), QStringLiteral("b/dz1i.wav"));
    media.add(QStringLiteral("Silben81"), QStringLiteral("a/zia.wav"));
    // A file not ending in .wav is written with recording bytes, but it does not show up among the
    // three names checked below.
    media.add(QStringLiteral("Silben81"), QStringLiteral("notes.txt"));
    media.addNames(QStringLiteral("Silben06"), materialTables(DE_DE).testNames);
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(media.dir.path()));
    experiment.setLanguage(DE_DE, true, false);
    QStringList names;
    for (const ORVA_Syllable &syllable : experiment.material().trainStock()) {
        names.append(syllable.name);
        QVERIFY(syllable.recording.sampleCount() > 0);
        QCOMPARE(syllable.playCopy.sampleCount(), syllable.recording.sampleCount());
    }
    // Syllables are taken in path order (a/zia, b/dz1i, zu), and "dz1i" becomes "dżi".
    QCOMPARE(names, QStringList({ "zia", "dżi", "zu" })); // a/…, b/…, zu.wav
    QCOMPARE(experiment.material().testStock().size(), size_t(6));
    QCOMPARE(experiment.material().testSyllableList().size(), 1);
    // The three training names do not cover every name of any German group, so no training list is
    // built.
    QCOMPARE(experiment.material().trainSyllableList().size(), 0); // no German group is complete
}

void MaterialLoadingTest::sameNameInTwoCasesGivesTwoSyllables()
{
    Media media;
    // The two files differ only in case and have different lengths, 300 and 200 frames, so the
    // sample count shows which one comes first.
    media.add(QStringLiteral("Silben81"), QStringLiteral("ba.WAV"), 300);
    media.add(QStringLiteral("Silben81"), QStringLiteral("Ba.wav"), 200);
    media.addNames(QStringLiteral("Silben06"), materialTables(DE_DE).testNames);
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(media.dir.path()));
    QVERIFY(experiment.material().readTrainSyllables(
        media.dir.filePath(QStringLiteral("media/de_de/Silben81"))));
    QCOMPARE(experiment.material().trainStock().size(), size_t(2));
    QCOMPARE(experiment.material().trainStock()[0].name, QStringLiteral("ba"));
    QCOMPARE(experiment.material().trainStock()[1].name, QStringLiteral("ba"));
    // "Ba.wav" sorts before "ba.WAV"; the lookup finds the first in path order.
    QCOMPARE(experiment.material().findInTrainStock(QStringLiteral("ba")), 0);
    QCOMPARE(experiment.material().trainStock()[0].recording.sampleCount(), 200);
}

void MaterialLoadingTest::missingSyllableDropsItsGroupsAndShiftsTheIds()
{
    Media media;
    QStringList names = materialTables(DE_DE).trainingNames;
    // German "ha" belongs to groups A2 and H,J, so dropping it removes both of the 28 German
    // groups.
    names.removeAll(QStringLiteral("ha"));
    media.addNames(QStringLiteral("Silben81"), names);
    media.addNames(QStringLiteral("Silben06"), materialTables(DE_DE).testNames);
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(media.dir.path()));
    // Chooses list id 27, which the loss of two groups makes invalid.
    experiment.client().setChosenList(DE_DE, 27);
    experiment.setLanguage(DE_DE, true, false);
    const SyllableListSet &lists = experiment.material().trainSyllableList();
    QCOMPARE(lists.size(), 26);
    QCOMPARE(lists.at(0).label, QStringLiteral("A1"));
    // The remaining lists are numbered again from 0, so A3 moves from id 2 to id 1.
    QCOMPARE(lists.at(0).id, 0);
    QCOMPARE(lists.at(1).label, QStringLiteral("A3"));
    QCOMPARE(lists.at(1).id, 1);
    // The client's choice of an id that no longer exists falls back to 0.
    QCOMPARE(experiment.client().chosenList(DE_DE), 0); // id 27 no longer exists
    QVERIFY(experiment.material().canStartRun(Training, experiment.client()));
}

void MaterialLoadingTest::extraTestRecordingStaysOutOfTheTestList()
{
    Media media;
    media.addNames(QStringLiteral("Silben81"), materialTables(DE_DE).trainingNames);
    media.addNames(QStringLiteral("Silben06"),
                   materialTables(DE_DE).testNames + QStringList { "ma" });
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(media.dir.path()));
    experiment.setLanguage(DE_DE, true, false);
    // The extra "ma" recording is loaded, so the stock has seven entries while the only test list
    // keeps its six table names.
    QCOMPARE(experiment.material().testStock().size(), size_t(7));
    QCOMPARE(experiment.material().testSyllableList().at(0).entries.size(), 6);
    const int ma = experiment.material().findInTestStock(QStringLiteral("ma"));
    experiment.prepareRun(PreTest);
    SequenceFiller().fillShuffled(experiment, experiment.material().testSyllableList().at(0));
    // The shuffled sequence draws only from the list entries, so the extra recording's stock index
    // never appears.
    for (const Measurement &measurement : experiment.sequence().measurements())
        QVERIFY(measurement.stockIndex != ma);
}

void MaterialLoadingTest::missingNoiseFailsTheMaterial()
{
    Media media;
    media.addNames(QStringLiteral("Silben81"), materialTables(DE_DE).trainingNames);
    media.addNames(QStringLiteral("Silben06"), materialTables(DE_DE).testNames);
    // Removes one of the two noise recordings that the Media constructor wrote.
    QFile::remove(media.dir.filePath(QStringLiteral("media/Noise/voices04.wav")));
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(media.dir.path()));
    experiment.setLanguage(DE_DE, true, false);
    // With a noise recording missing, no training list is built and a PreTest cannot start, even
    // though all syllable recordings are there.
    QCOMPARE(experiment.material().trainSyllableList().size(), 0);
    QVERIFY(!experiment.material().canStartRun(PreTest, experiment.client()));
}

void MaterialLoadingTest::unreadableRecordingStopsTheReading()
{
    Media media;
    media.add(QStringLiteral("Silben81"), QStringLiteral("ba.wav"));
    QVERIFY(
        WavBytes::write(media.dir.filePath(QStringLiteral("media/de_de/Silben81/da.wav")), "RIFF"));
    media.add(QStringLiteral("Silben81"), QStringLiteral("ga.wav"));
    ORVA_Experiment experiment;
    QVERIFY(!experiment.material().readTrainSyllables(
        media.dir.filePath(QStringLiteral("media/de_de/Silben81"))));
    // The stock still has one entry per file, in path order ba, da, ga; the entry after the
    // failure stays unnamed.
    QCOMPARE(experiment.material().trainStock().size(), size_t(3));
    QCOMPARE(experiment.material().trainStock()[0].name, QStringLiteral("ba"));
    QCOMPARE(experiment.material().trainStock()[2].name,
             QString()); // after the failure: no name, no sound
    QVERIFY(!experiment.material().readTrainSyllables(
        media.dir.filePath(QStringLiteral("media/none"))));
    // Reading a folder that does not exist returns false and leaves the stock empty.
    QVERIFY(experiment.material().trainStock().empty());
}

void MaterialLoadingTest::demoInstallationLoadsCompletelyInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    // One data row for each of the six languages, named by its language code.
    for (int language = 0; language < 6; ++language)
        QTest::newRow(qPrintable(languageCode(language))) << language;
}

void MaterialLoadingTest::demoInstallationLoadsCompletelyInEveryLanguage()
{
    QFETCH(int, language);
    // ORVA_DEMO_DIR is set at build time; the test is skipped unless the demo noise recording
    // exists there.
    const QString demo = QStringLiteral(ORVA_DEMO_DIR);
    if (!QFile::exists(demo + QStringLiteral("/media/Noise/rausch02.wav")))
        QSKIP("the demo installation is made by the test demo.installation");
    ORVA_Experiment experiment;
    experiment.setFolders(DataFolders(demo));
    experiment.setLanguage(language, true, false);
    const MaterialTables &tables = materialTables(language);
    QCOMPARE(experiment.material().trainStock().size(), size_t(tables.trainingNames.size()));
    QCOMPARE(experiment.material().testStock().size(), size_t(6));
    QCOMPARE(experiment.material().trainSyllableList().size(), tables.trainingGroups.size());
    QCOMPARE(experiment.material().testSyllableList().size(), 1);
    for (const ORVA_Syllable &syllable : experiment.material().trainStock()) {
        QVERIFY2(tables.trainingNames.contains(syllable.name), qPrintable(syllable.name));
        // Every demo recording has to be 44100 Hz and longer than 20 ms.
        QCOMPARE(syllable.recording.format().sampleRate, 44100u);
        QVERIFY(syllable.recording.durationMs() > 20);
    }
    QVERIFY(experiment.material().canStartRun(PreTest, experiment.client()));
    QVERIFY(experiment.material().canStartRun(MainTest, experiment.client()));
    QVERIFY(experiment.material().canStartRun(Training, experiment.client()));
}

QTEST_GUILESS_MAIN(MaterialLoadingTest)
// The program's data lends one material to its run model: what the model reads goes into it, and
// the model's run draws from it; a model without an installation folder has no own-lists file.
void MaterialLoadingTest::lentMaterialIsTheOneTheModelDrawsFrom()
{
    Media media;
    media.addNames(QStringLiteral("Silben06"), materialTables(DE_DE).testNames);
    media.add(QStringLiteral("Silben81"), QStringLiteral("ba.wav"));
    SyllableMaterial material;
    // The experiment is built on the material it is lent, so everything it loads goes into
    // `material`, and the checks below read it directly.
    ORVA_Experiment experiment(material);
    experiment.setFolders(DataFolders(media.dir.path()));
    QCOMPARE(material.files().mediaFolder, media.dir.filePath(QStringLiteral("media")));
    QVERIFY(material.files().ownListsFile.startsWith(media.dir.path()));
    experiment.setLanguage(DE_DE, true, false);
    QCOMPARE(material.language(), int(DE_DE));
    QCOMPARE(material.testStock().size(), size_t(6));
    // Noise index 1 holds a recording with samples, and index 2 gives nothing.
    QVERIFY(material.noise(1) && material.noise(1)->sampleCount() > 0);
    QVERIFY(!material.noise(2));
    experiment.prepareRun(PreTest);
    SequenceFiller().fillRun(experiment);
    // Pointer equality shows the measurement's syllable is the element of this very material's
    // test stock, not a copy.
    QCOMPARE(experiment.syllableOfMeasurement(0),
             &material.testStock()[size_t(experiment.sequence().at(0).stockIndex)]);

    // A second model built on the same material without setFolders clears the own-lists path, so
    // reading and writing own lists both fail.
    ORVA_Experiment uninstalled(material);
    QVERIFY(material.files().ownListsFile.isEmpty());
    QVERIFY(!material.readUserDefinedTrainSyllableLists());
    QVERIFY(!material.writeUserDefinedTrainSyllableTrain().ok());
}

#include "MaterialLoadingTest.moc"
