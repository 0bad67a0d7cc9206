// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ORVA_Experiment.h"

#include "records/ClientFiles.h"
#include "records/SyllableListFile.h"
#include "support/Logger.h"

#include <algorithm>

namespace orva {

ORVA_Experiment::ORVA_Experiment()
    : m_ownMaterial(std::make_unique<SyllableMaterial>())
    , m_material(m_ownMaterial.get())
{
    // The client has no name yet, so resetting saves no user log.
    (void)reset(true);
    updateMaterialFiles();
}

ORVA_Experiment::ORVA_Experiment(SyllableMaterial &material)
    : m_material(&material)
{
    (void)reset(true);
    updateMaterialFiles();
}

void ORVA_Experiment::setBaseDirectory(const QString &directory)
{
    m_baseDirectory = directory;
    updateMaterialFiles();
}

void ORVA_Experiment::setFileLocations(FileLocations locations)
{
    m_fileLocations = std::move(locations);
    updateMaterialFiles();
}

void ORVA_Experiment::updateMaterialFiles()
{
    // Without an installation folder the own-lists file would be at the root of the disk.
    m_material->setFiles({ mediaFolder(), m_baseDirectory.isEmpty() ? QString() : ownListsFile() });
}

int ORVA_Experiment::answerWindow() const
{
    return isTraining() ? m_client.answerWindow() : kTestAnswerWindowMs;
}

void ORVA_Experiment::setMeasurements(QList<Measurement> measurements)
{
    m_measurements = std::move(measurements);
    m_currentIndex = 0;
}

Measurement *ORVA_Experiment::currentMeasurement()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_measurements.size())
        return nullptr;
    return &m_measurements[m_currentIndex];
}

const Measurement *ORVA_Experiment::currentMeasurement() const
{
    return const_cast<ORVA_Experiment *>(this)->currentMeasurement();
}

int ORVA_Experiment::stockSize() const
{
    return static_cast<int>(currentStock().size());
}

ORVA_Syllable *ORVA_Experiment::syllable(int stockIndex)
{
    std::vector<ORVA_Syllable> &stock = currentStock();
    if (stockIndex < 0 || stockIndex >= static_cast<int>(stock.size()))
        return nullptr;
    return &stock[stockIndex];
}

const ORVA_Syllable *ORVA_Experiment::syllable(int stockIndex) const
{
    return const_cast<ORVA_Experiment *>(this)->syllable(stockIndex);
}

ORVA_Syllable *ORVA_Experiment::currentSyllable()
{
    const Measurement *current = currentMeasurement();
    return current ? syllable(current->stockIndex) : nullptr;
}

const ORVA_Syllable *ORVA_Experiment::syllableOfMeasurement(int i) const
{
    if (i < 0 || i >= m_measurements.size())
        return nullptr;
    return syllable(m_measurements[i].stockIndex);
}

const SyllableList *ORVA_Experiment::runList(RunMode mode) const
{
    if (mode == Training)
        return m_material->trainSyllableList().byId(m_client.chosenList(expLanguage()));
    const SyllableListSet &tests = m_material->testSyllableList();
    return tests.size() > 0 ? &tests.at(0) : nullptr;
}

bool ORVA_Experiment::canStartRun(RunMode mode) const
{
    const std::vector<ORVA_Syllable> &stock = m_material->stock(mode);
    const SyllableList *list = runList(mode);
    if (stock.empty() || !list || list->entries.isEmpty())
        return false;
    return mode != Training || m_client.repetitions() > 0;
}

QStringList ORVA_Experiment::unplayableSyllables(RunMode mode) const
{
    return m_material->unplayableSyllables(mode, runList(mode));
}

void ORVA_Experiment::prepareRun(RunMode mode)
{
    (void)reset(false); // keeps the client: saves nothing
    m_mode = mode;
    qint64 length = -1;
    switch (mode) {
    case PreTest:
        length = kPreTestLength;
        break;
    case MainTest:
        length = kMainTestLength;
        break;
    case Training:
        // Repetitions come from a file and are not range-checked there.
        length = qint64(m_material->trainSyllableList().sizeOf(m_client.chosenList(expLanguage())))
            * qBound(0, m_client.repetitions(), 1000);
        break;
    default:
        return;
    }
    m_measurements = QList<Measurement>(length, Measurement());
    m_currentIndex = 0;
}

ORVA_Syllable *ORVA_Experiment::firstSyllable()
{
    m_currentIndex = 0;
    return m_measurements.isEmpty() ? nullptr : currentSyllable();
}

ORVA_Syllable *ORVA_Experiment::nextSyllable()
{
    ++m_currentIndex;
    return m_measurements.isEmpty() ? nullptr : currentSyllable();
}

void ORVA_Experiment::rejectSyllable()
{
    if (Measurement *current = currentMeasurement()) {
        current->reactionTime = 0;
        current->result = Unjudged;
    }
    --m_currentIndex;
}

void ORVA_Experiment::setRight()
{
    if (Measurement *current = currentMeasurement())
        current->result = Right;
}

void ORVA_Experiment::setWrong()
{
    if (Measurement *current = currentMeasurement())
        current->result = Wrong;
}

void ORVA_Experiment::setNoAnswer()
{
    if (Measurement *current = currentMeasurement())
        current->result = NoAnswer;
}

void ORVA_Experiment::setReactionTime(int ms)
{
    if (Measurement *current = currentMeasurement())
        current->reactionTime = ms;
}

void ORVA_Experiment::calcStatistics()
{
    if (m_statistics.isEmpty())
        m_statistics.append(ORVA_Statistic());
    if (m_statistics[0].computed)
        return;
    for (const Measurement &measurement : std::as_const(m_measurements)) {
        if (measurement.result == Unjudged || measurement.reactionTime == 0)
            continue;
        auto element = std::find_if(m_statistics.begin() + 1, m_statistics.end(),
                                    [&](const ORVA_Statistic &statistic) {
                                        return statistic.stockIndex == measurement.stockIndex;
                                    });
        if (element == m_statistics.end()) {
            ORVA_Statistic statistic;
            statistic.stockIndex = measurement.stockIndex;
            if (const ORVA_Syllable *syllable = this->syllable(measurement.stockIndex))
                statistic.name = syllable->name;
            m_statistics.append(statistic);
            element = m_statistics.end() - 1;
        }
        element->add(measurement.reactionTime, measurement.result);
        m_statistics[0].add(measurement.reactionTime, measurement.result);
    }
    for (ORVA_Statistic &statistic : m_statistics)
        statistic.finish();
    std::stable_sort(m_statistics.begin() + 1, m_statistics.end(),
                     [](const ORVA_Statistic &a, const ORVA_Statistic &b) {
                         if (!a.name || !b.name)
                             return !a.name && b.name;
                         return *a.name < *b.name;
                     });
}

int ORVA_Experiment::createLogFileName(QString &out, bool withDataDirectory) const
{
    const std::optional<QString> &lastName = m_client.lastName();
    if (!lastName || lastName->isEmpty())
        return 1;
    // Without an installation folder the data folder would be one at the root of the disk.
    if (withDataDirectory && m_baseDirectory.isEmpty())
        return 1;
    QString path = withDataDirectory ? dataFolder() + QLatin1Char('/') : QString();
    // A pasted name must not lead out of the data folder.
    path += ClientFiles::safeFileNamePart(*lastName);
    const std::optional<QString> &firstName = m_client.firstName();
    if (firstName && !firstName->isEmpty())
        path += QLatin1Char('-') + ClientFiles::safeFileNamePart(*firstName);
    out = path + QStringLiteral(".orl");
    return withDataDirectory && !m_dataPathGuard.allows(out) ? 2 : 0;
}

QString ORVA_Experiment::mediaFolder() const
{
    return m_fileLocations.mediaFolder.isEmpty() ? m_baseDirectory + QStringLiteral("/media")
                                                 : m_fileLocations.mediaFolder;
}

QString ORVA_Experiment::dataFolder() const
{
    return m_fileLocations.dataFolder.isEmpty() ? m_baseDirectory + QStringLiteral("/data")
                                                : m_fileLocations.dataFolder;
}

QString ORVA_Experiment::ownListsFile() const
{
    return m_fileLocations.ownListsFile.isEmpty() ? SyllableListFile::filePath(m_baseDirectory)
                                                  : m_fileLocations.ownListsFile;
}

Status ORVA_Experiment::saveUserLog()
{
    QString path;
    if (createLogFileName(path, true) != 0)
        return Status::success();
    return m_userLog.save(path);
}

Status ORVA_Experiment::reset(bool resetClient)
{
    m_comment.clear();
    Status saved = Status::success();
    if (resetClient) {
        m_userLog.setClient(m_client);
        saved = saveUserLog();
        m_userLog.clear();
        m_client.setDefaults();
    } else {
        m_client.runDate().setNow();
    }
    m_selection = m_client.syllableSelection();
    m_measurements.clear();
    m_adaptiveNoise.clear();
    m_currentIndex = 0;
    m_statistics.clear();
    m_statistics.append(ORVA_Statistic());
    return saved;
}

void ORVA_Experiment::setLanguage(int language, bool loadAudio, bool resetClient)
{
    const Status saved = reset(resetClient);
    if (!saved.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(saved.error()));
    m_material->setLanguage(language);
    if (!loadAudio)
        return;
    if (m_material->readAudioData()) {
        m_material->createSyllableLists();
        if (!m_material->trainSyllableList().byId(m_client.chosenList(language)))
            m_client.setChosenList(language, 0);
    } else {
        // The lists of the previous language must not be drawn from the new stocks.
        m_material->clearLists();
    }
}

void ORVA_Experiment::setComment(const QString &comment)
{
    m_comment = comment.left(kMaxCommentChars);
}

} // namespace orva
