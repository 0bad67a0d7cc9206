// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/ORVA_Wave.h"
#include "engine/MaterialTables.h"
#include "engine/ORVA_Syllable.h"
#include "engine/SyllableList.h"
#include "records/ORVA_Proband.h"
#include "records/SyllableListFile.h"
#include "support/Languages.h"
#include "support/RunMode.h"
#include "support/Status.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace orva {

/// The syllable material of one language: the training and the test stock, the lists built over
/// them (the built-in groups and the operator's own lists) and the two noise recordings, with how
/// they are read and checked for playability. The program's data owns it and lends it to the run
/// model. UI thread only.
class SyllableMaterial
{
public:
    /// Where the material is read from: the media folder and the operator's own-lists file. An
    /// empty own-lists file means none (no installation folder).
    struct Files
    {
        QString mediaFolder;
        QString ownListsFile;
    };

    void setFiles(Files files) { m_files = std::move(files); }
    const Files &files() const { return m_files; }

    int language() const { return m_language; }
    const QString &languageCode() const { return m_languageCode; }
    /// Switches to `language`: both stocks hold the names of its tables, without sound.
    void setLanguage(int language);

    std::vector<ORVA_Syllable> &trainStock() { return m_trainStock; }
    const std::vector<ORVA_Syllable> &trainStock() const { return m_trainStock; }
    std::vector<ORVA_Syllable> &testStock() { return m_testStock; }
    const std::vector<ORVA_Syllable> &testStock() const { return m_testStock; }
    /// The stock a run of `mode` draws from.
    std::vector<ORVA_Syllable> &stock(RunMode mode)
    {
        return mode == Training ? m_trainStock : m_testStock;
    }
    const std::vector<ORVA_Syllable> &stock(RunMode mode) const
    {
        return mode == Training ? m_trainStock : m_testStock;
    }
    /// Syllable `stockIndex` of the stock of `mode`, or nullptr.
    ORVA_Syllable *syllable(RunMode mode, int stockIndex);
    const ORVA_Syllable *syllable(RunMode mode, int stockIndex) const;
    SyllableListSet &trainSyllableList() { return m_trainSyllableList; }
    const SyllableListSet &trainSyllableList() const { return m_trainSyllableList; }
    SyllableListSet &testSyllableList() { return m_testSyllableList; }
    const SyllableListSet &testSyllableList() const { return m_testSyllableList; }
    /// Noise recording `type` (0 noise, 1 voices), or nullptr.
    ORVA_Wave *noise(int type);

    /// Reads both stocks and the noise recordings of the current language from the media folder.
    bool readAudioData();
    /// Reads every "*.wav" below `folder` (sorted by path) into the training or the test stock.
    bool readTrainSyllables(const QString &folder);
    bool readTestSyllables(const QString &folder);
    /// Fills both stocks with the names of the language's tables, without sound.
    void buildStocksFromNameTables();
    /// Rebuilds both list sets: the built-in groups, then the operator's own lists.
    void createSyllableLists();
    /// Empties both list sets, so that no list of another language is drawn from these stocks.
    void clearLists();
    /// Adds each group whose syllables are all in the training (test) stock, as a built-in list.
    void createTrainSyllableListFrom(const QList<SyllableGroup> &groups, int language);
    void createTestSyllableListFrom(const QList<SyllableGroup> &groups, int language);
    /// The operator's own lists of the current language, read from the own-lists file and
    /// added to the training lists; false when the file cannot be read.
    bool readUserDefinedTrainSyllableLists();
    /// Writes the own lists of the current language to the own-lists file, keeping the lists of
    /// the other languages that the file holds; a failure leaves the file as it was.
    Status writeUserDefinedTrainSyllableTrain() const;
    /// Resolves an own list against the training stock and adds it; false when a syllable of it
    /// is not in the stock.
    bool addOwnTrainList(SyllableList list);
    /// Clears the active flag of the own list with `id`; false when there is no such own list.
    bool deactivateOwnList(int id);
    /// Stock index of the first syllable named `name` (ASCII letters in any case), or -1.
    int findInTrainStock(const QString &name) const;
    int findInTestStock(const QString &name) const;

    /// The list a run of `mode` draws from: the client's chosen training list, or the test list.
    const SyllableList *runList(RunMode mode, const ORVA_Proband &client) const;
    /// Whether a run of `mode` has what it needs: a non-empty stock and, for training, the
    /// client's chosen list with at least one syllable and repetition.
    bool canStartRun(RunMode mode, const ORVA_Proband &client) const;
    /// The names of the syllables of `list` in the stock of `mode` whose recording the player
    /// cannot play.
    QStringList unplayableSyllables(RunMode mode, const SyllableList *list) const;
    /// The names of every recording of the material that the player cannot play.
    QStringList unplayableRecordings() const;

private:
    bool readSyllables(const QString &folder, std::vector<ORVA_Syllable> &stock, const char *what);
    /// Rebuilds `set` from the groups whose syllables are all in `stock`; `which` names the
    /// set in the log ("Train", "train").
    static void fillListSet(const QList<SyllableGroup> &groups,
                            int language,
                            const std::vector<ORVA_Syllable> &stock,
                            SyllableListSet &set,
                            const char *which,
                            const char *whichLower);
    /// Resolves every entry of `list` in `stock` and adds it to `set` when all are found.
    static bool
    resolveAndAdd(SyllableList list, const std::vector<ORVA_Syllable> &stock, SyllableListSet &set);

    Files m_files;
    int m_language = NoLanguage;
    QString m_languageCode;
    std::vector<ORVA_Syllable> m_trainStock;
    std::vector<ORVA_Syllable> m_testStock;
    SyllableListSet m_trainSyllableList;
    SyllableListSet m_testSyllableList;
    /// Own lists of the current language whose syllables have no recording now: not offered,
    /// but written back as they were, so that they are there again once the recordings are.
    QList<SyllableListFile::OwnList> m_unresolvedOwnLists;
    std::array<ORVA_Wave, 2> m_noise;
};

} // namespace orva
