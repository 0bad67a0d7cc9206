// SPDX-License-Identifier: GPL-3.0-or-later
// The syllable material: the stocks read from the media folders and the lists built over them.
#include "engine/SyllableMaterial.h"

#include "audio/SoftwareMixer.h"
#include "support/DirectoryListing.h"
#include "support/Logger.h"

#include <algorithm>

namespace orva {

namespace {

// Only A to Z are folded, so names that differ in the case of a non-ASCII letter do not match.
char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Names match when they differ at most in the case of ASCII letters.
bool sameName(const QString &a, const QString &b)
{
    // Lengths are compared in UTF-16 code units before the code units are compared one by one:
    // "Ba" and "bA" match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    }
    return true;
}

// This returns the first matching index, or -1. When two stock names are equal up to case, the
// earlier one always wins.
int findIn(const std::vector<ORVA_Syllable> &stock, const QString &name)
{
    for (std::size_t i = 0; i < stock.size(); ++i) {
        if (sameName(stock[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

// Parts are read in a fixed order, stopping at the first failure: the training stock, the test
// stock, then the two noise recordings at noise(0) and noise(1). Parts read before a failure stay
// loaded.
bool SyllableMaterial::readAudioData()
{
    logMessage(5, "ORVA_Experiment::readAudioData 000, lang = %s\n",
               utf8(m_languageCode).constData());
    const QString media = m_files.mediaFolder + QLatin1Char('/');
    if (!readTrainSyllables(media + m_languageCode + QStringLiteral("/Silben81"))) {
        logMessage(5, "ORVA_Experiment::readAudioData 999 1\n");
        return false;
    }
    if (!readTestSyllables(media + m_languageCode + QStringLiteral("/Silben06"))) {
        logMessage(5, "ORVA_Experiment::readAudioData 999 2\n");
        return false;
    }
    if (!m_noise[0].loadFile(media + QStringLiteral("Noise/rausch02.wav"))) {
        logMessage(5, "ORVA_Experiment::readAudioData 999 3, No Noise 0\n");
        return false;
    }
    if (!m_noise[1].loadFile(media + QStringLiteral("Noise/voices04.wav"))) {
        logMessage(5, "ORVA_Experiment::readAudioData 999 4, No Noise 1\n");
        return false;
    }
    logMessage(5, "ORVA_Experiment::readAudioData 999 9\n");
    return true;
}

bool SyllableMaterial::readTrainSyllables(const QString &folder)
{
    return readSyllables(folder, m_trainStock, "readTrainSyllables");
}

bool SyllableMaterial::readTestSyllables(const QString &folder)
{
    return readSyllables(folder, m_testStock, "readTestSyllables");
}

bool SyllableMaterial::readSyllables(const QString &folder,
                                     std::vector<ORVA_Syllable> &stock,
                                     const char *what)
{
    logMessage(5, "ORVA_Experiment::%s 000, dir = %s\n", what, utf8(folder).constData());
    stock.clear();
    QStringList paths = listFiles(folder, QStringLiteral("*.wav"), true);
    // Lists store indices into the stock, so a sorted order keeps those indices the same for the
    // same folder contents. Comparing code units puts uppercase names before lowercase ones.
    std::sort(paths.begin(), paths.end()); // by UTF-16 code units
    // The stock is resized before the empty check, so a folder without recordings leaves it empty
    // and the read returns false.
    stock.resize(paths.size());
    if (&stock == &m_trainStock)
        logMessage(5, "ORVA_Experiment::%s 010\n", what);
    if (paths.isEmpty()) {
        logMessage(5, "ORVA_Experiment::%s 999 1, error no audio files\n", what);
        return false;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        ORVA_Syllable &syllable = stock[i];
        // A file that fails to load ends the read with false. The stock keeps one entry per path,
        // and the entries after the failed one are not loaded.
        if (!syllable.recording.loadFile(paths[i])) {
            logMessage(5, "ORVA_Experiment::%s 999 2, error with %s\n", what,
                       utf8(paths[i]).constData());
            return false;
        }
        syllable.playCopy = syllable.recording;
        syllable.name = syllableNameFromPath(paths[i]);
    }
    logMessage(5, "ORVA_Experiment::%s 999 9\n", what);
    return true;
}

// Stocks built here carry names only. noteIfUnplayable passes over such syllables because their
// recordings have no samples.
void SyllableMaterial::buildStocksFromNameTables()
{
    const MaterialTables &tables = materialTables(m_language);
    m_trainStock.clear();
    m_testStock.clear();
    logMessage(5, "***************** TRAIN STOCK ***************************************\n");
    for (const QString &name : tables.trainingNames) {
        logMessage(5, "TrainStock[%3d] = %s\n", int(m_trainStock.size()), utf8(name).constData());
        m_trainStock.emplace_back(name);
    }
    logMessage(5, "***************** TEST STOCK ***************************************\n");
    for (const QString &name : tables.testNames) {
        logMessage(5, "TestStock[%3d] = %s\n", int(m_testStock.size()), utf8(name).constData());
        m_testStock.emplace_back(name);
    }
}

// The built-in lists are made first, then the user-defined ones are read. The dump of every
// training list runs only at log level 5 or above.
void SyllableMaterial::createSyllableLists()
{
    m_trainSyllableList.clear();
    m_testSyllableList.clear();
    const MaterialTables &tables = materialTables(m_language);
    createTrainSyllableListFrom(tables.trainingGroups, m_language);
    createTestSyllableListFrom(tables.testGroups, m_language);
    readUserDefinedTrainSyllableLists();
    if (Logger::instance().level() < 5)
        return;
    for (const SyllableList &list : m_trainSyllableList.lists()) {
        QString line = QStringLiteral("\nList[%1] xxx\n").arg(list.id);
        for (const SyllableList::Entry &entry : list.entries)
            line +=
                QString::asprintf("[%3d]= ", entry.stockIndex) + entry.name + QStringLiteral("   ");
        logMessage(5, line);
    }
}

void SyllableMaterial::createTrainSyllableListFrom(const QList<SyllableGroup> &groups, int language)
{
    fillListSet(groups, language, m_trainStock, m_trainSyllableList, "Train", "train");
}

void SyllableMaterial::createTestSyllableListFrom(const QList<SyllableGroup> &groups, int language)
{
    fillListSet(groups, language, m_testStock, m_testSyllableList, "Test", "test");
}

void SyllableMaterial::fillListSet(const QList<SyllableGroup> &groups,
                                   int language,
                                   const std::vector<ORVA_Syllable> &stock,
                                   SyllableListSet &set,
                                   const char *which,
                                   const char *whichLower)
{
    logMessage(5, "ORVA_Experiment::create%sSyllableListFrom 000, lang = %s\n", which,
               utf8(upperLanguageCode(language)).constData());
    // The set is emptied first, so a second call replaces the lists rather than appending to them.
    set.clear();
    for (const SyllableGroup &group : groups) {
        SyllableList list;
        list.label = group.label;
        list.language = language;
        for (const QString &name : group.names)
            list.entries.append({ name, -1 });
        // A group whose names do not all resolve in the stock is dropped whole, and no error is
        // logged.
        resolveAndAdd(std::move(list), stock, set);
    }
    logMessage(5, "ORVA_Experiment::create%sSyllableListFrom 999, size of %sSyllableList=%d\n",
               which, whichLower, set.size());
}

bool SyllableMaterial::resolveAndAdd(SyllableList list,
                                     const std::vector<ORVA_Syllable> &stock,
                                     SyllableListSet &set)
{
    // The loop stops at the first name that is missing from the stock, and that list is not added.
    for (SyllableList::Entry &entry : list.entries) {
        entry.stockIndex = findIn(stock, entry.name);
        if (entry.stockIndex < 0)
            return false;
    }
    set.addList(std::move(list));
    return true;
}

bool SyllableMaterial::addOwnTrainList(SyllableList list)
{
    // The list is marked as own before it is resolved, so any list added through here carries the
    // flag.
    list.own = true;
    return resolveAndAdd(std::move(list), m_trainStock, m_trainSyllableList);
}

bool SyllableMaterial::deactivateOwnList(int id)
{
    return m_trainSyllableList.deactivateOwn(id);
}

int SyllableMaterial::findInTrainStock(const QString &name) const
{
    return findIn(m_trainStock, name);
}

int SyllableMaterial::findInTestStock(const QString &name) const
{
    return findIn(m_testStock, name);
}

void SyllableMaterial::setLanguage(int language)
{
    m_language = language;
    m_languageCode = orva::languageCode(language);
    // Changing the language rebuilds both stocks from the name tables, without recordings. The
    // lists are not rebuilt here.
    buildStocksFromNameTables();
}

void SyllableMaterial::clearLists()
{
    m_trainSyllableList.clear();
    m_testSyllableList.clear();
}

ORVA_Wave *SyllableMaterial::noise(int type)
{
    // Types outside the array give null instead of an element. readAudioData loads only types 0
    // and 1.
    if (type < 0 || type >= static_cast<int>(m_noise.size()))
        return nullptr;
    return &m_noise[size_t(type)];
}

namespace {

// Adds the syllable's name once when the player cannot play its recording. A stock built from
// the name tables alone has no recordings to check.
void noteIfUnplayable(const ORVA_Syllable &syllable, QStringList &names)
{
    if (syllable.recording.sampleCount() != 0
        && !SoftwareMixer::canPlay(syllable.recording.format()) && !names.contains(syllable.name))
        names << syllable.name;
}

} // namespace

QStringList SyllableMaterial::unplayableSyllables(RunMode mode, const SyllableList *list) const
{
    const std::vector<ORVA_Syllable> &from = stock(mode);
    QStringList names;
    if (list) {
        for (const SyllableList::Entry &entry : list->entries) {
            // Entries whose index does not fit the mode's stock are skipped.
            if (entry.stockIndex < 0 || entry.stockIndex >= qsizetype(from.size()))
                continue;
            noteIfUnplayable(from[size_t(entry.stockIndex)], names);
        }
    }
    return names;
}

QStringList SyllableMaterial::unplayableRecordings() const
{
    QStringList names;
    // The test stock comes first, so a name in both stocks is listed where the test stock puts it.
    for (const std::vector<ORVA_Syllable> *each : { &m_testStock, &m_trainStock }) {
        for (const ORVA_Syllable &syllable : *each)
            noteIfUnplayable(syllable, names);
    }
    return names;
}

ORVA_Syllable *SyllableMaterial::syllable(RunMode mode, int stockIndex)
{
    std::vector<ORVA_Syllable> &syllables = stock(mode);
    if (stockIndex < 0 || stockIndex >= static_cast<int>(syllables.size()))
        return nullptr;
    return &syllables[stockIndex];
}

const ORVA_Syllable *SyllableMaterial::syllable(RunMode mode, int stockIndex) const
{
    // The const overload reuses the non-const lookup, which changes nothing.
    return const_cast<SyllableMaterial *>(this)->syllable(mode, stockIndex);
}

const SyllableList *SyllableMaterial::runList(RunMode mode, const ORVA_Proband &client) const
{
    // Training takes the client's chosen list for the current language, by id. Every other mode
    // takes the first test list, or null when there is none.
    if (mode == Training)
        return m_trainSyllableList.byId(client.chosenList(m_language));
    return m_testSyllableList.size() > 0 ? &m_testSyllableList.at(0) : nullptr;
}

bool SyllableMaterial::canStartRun(RunMode mode, const ORVA_Proband &client) const
{
    const SyllableList *list = runList(mode, client);
    // A run needs a non-empty stock and a list with at least one entry. Training also needs a
    // positive repetition count, so training with 0 repetitions is refused even with a full list.
    if (stock(mode).empty() || !list || list->entries.isEmpty())
        return false;
    return mode != Training || client.repetitions() > 0;
}

} // namespace orva
