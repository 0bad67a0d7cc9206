// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ORVA_Experiment.h"

#include "engine/TrainingSettings.h"
#include "support/Logger.h"

#include <algorithm>

namespace orva {

// m_ownMaterial is declared before m_material, so it is built first and m_material can take its
// pointer in the initialiser list.
ORVA_Experiment::ORVA_Experiment()
    : m_ownMaterial(std::make_unique<SyllableMaterial>())
    , m_material(m_ownMaterial.get())
{
    // The client has no name yet, so resetting saves no user log.
    (void)reset(true);
    // Tells the fresh material where its files are, using default folders.
    setFolders({});
}

// The model keeps only a pointer; m_ownMaterial stays empty, so the material is never destroyed
// here.
ORVA_Experiment::ORVA_Experiment(SyllableMaterial &material)
    : m_material(&material)
{
    (void)reset(true);
    setFolders({});
}

// The material gets the media folder and the own-lists file from the new folders each time they
// are set.
void ORVA_Experiment::setFolders(DataFolders folders)
{
    m_folders = std::move(folders);
    m_material->setFiles({ m_folders.mediaFolder(), m_folders.ownListsFile() });
}

int ORVA_Experiment::answerWindow() const
{
    // Training uses the client's own window; both test modes use the fixed kTestAnswerWindowMs of
    // 2000 ms.
    return isTraining() ? m_client.answerWindow() : kTestAnswerWindowMs;
}

ORVA_Syllable *ORVA_Experiment::currentSyllable()
{
    // current() is null when the sequence has no current measurement, for instance when it is
    // empty; the stock index then resolves through the current mode's stock.
    const Measurement *current = m_sequence.current();
    return current ? syllable(current->stockIndex) : nullptr;
}

const ORVA_Syllable *ORVA_Experiment::syllableOfMeasurement(int i) const
{
    // Out-of-range indices, negative ones included, give nullptr instead of reaching
    // RunSequence::at.
    if (i < 0 || i >= m_sequence.count())
        return nullptr;
    return m_material->syllable(m_mode, m_sequence.at(i).stockIndex);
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
        // The length the training panel announces; it limits the repetitions, which a file may
        // hold out of range.
        length =
            TrainingSettings::runLength(m_client, m_material->trainSyllableList(), expLanguage());
        break;
    default:
        return;
    }
    // Every measurement starts at stock index 0, reaction time 0 and Unjudged; an unknown mode
    // returned above with the sequence still empty from reset.
    m_sequence.assign(QList<Measurement>(length, Measurement()));
}

ORVA_Syllable *ORVA_Experiment::firstSyllable()
{
    m_sequence.rewind();
    // An empty sequence gives nullptr without asking for the current measurement.
    return m_sequence.count() == 0 ? nullptr : currentSyllable();
}

ORVA_Syllable *ORVA_Experiment::nextSyllable()
{
    m_sequence.advance();
    return m_sequence.count() == 0 ? nullptr : currentSyllable();
}

void ORVA_Experiment::calcStatistics()
{
    // Entry 0 is always the overall total; reset puts it back, and this covers a list that is
    // empty anyway.
    if (m_statistics.isEmpty())
        m_statistics.append(ORVA_Statistic());
    // Returns early once the total is marked computed, so only the first call per run does the
    // work.
    if (m_statistics[0].computed)
        return;
    for (const Measurement &measurement : m_sequence.measurements()) {
        // Measurements without a verdict or without a reaction time are left out of both the
        // per-syllable and the total figures.
        if (measurement.result == Unjudged || measurement.reactionTime == 0)
            continue;
        // Per-syllable entries start at index 1; entry 0 is the total and must not match a stock
        // index.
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
            // Taken from end() after the append, because append may reallocate and invalidate any
            // earlier iterator.
            element = m_statistics.end() - 1;
        }
        element->add(measurement.reactionTime, measurement.result);
        m_statistics[0].add(measurement.reactionTime, measurement.result);
    }
    for (ORVA_Statistic &statistic : m_statistics)
        statistic.finish();
    // Sorts the per-syllable entries by name and leaves the total at index 0. Entries without a
    // name go first, and stable_sort keeps the first-seen order among equal names.
    std::stable_sort(m_statistics.begin() + 1, m_statistics.end(),
                     [](const ORVA_Statistic &a, const ORVA_Statistic &b) {
                         if (!a.name || !b.name)
                             return !a.name && b.name;
                         return *a.name < *b.name;
                     });
}

Status ORVA_Experiment::saveUserLog()
{
    QString path;
    // A nonzero result (no last name, or the data path guard refused the path) means there is
    // nothing to save, which counts as success.
    if (createLogFileName(path, true) != 0)
        return Status::success();
    return m_userLog.save(path);
}

Status ORVA_Experiment::reset(bool resetClient)
{
    m_comment.clear();
    Status saved = Status::success();
    if (resetClient) {
        // The outgoing client is handed to the log and saved before setDefaults, so the log is
        // filed under that client's name and not under a blank record.
        m_userLog.setClient(m_client);
        saved = saveUserLog();
        m_userLog.clear();
        m_client.setDefaults();
    } else {
        m_client.runDate().setNow();
    }
    // Taken after the client change, so a reset client gives the default selection.
    m_selection = m_client.syllableSelection();
    m_sequence.assign({});
    m_adaptiveNoise.clear();
    m_statistics.clear();
    // Puts the total entry back so that calcStatistics always finds index 0.
    m_statistics.append(ORVA_Statistic());
    return saved;
}

void ORVA_Experiment::setLanguage(int language, bool loadAudio, bool resetClient)
{
    const Status saved = reset(resetClient);
    // A failed save is only logged; the language switch goes on.
    if (!saved.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(saved.error()));
    m_material->setLanguage(language);
    if (!loadAudio)
        return;
    if (m_material->readAudioData()) {
        m_material->createSyllableLists();
        // A chosen list id missing from the new training lists falls back to 0.
        if (!m_material->trainSyllableList().byId(m_client.chosenList(language)))
            m_client.setChosenList(language, 0);
    } else {
        // The lists of the previous language must not be drawn from the new stocks.
        m_material->clearLists();
    }
}

void ORVA_Experiment::setComment(const QString &comment)
{
    // Characters past kMaxCommentChars are dropped.
    m_comment = comment.left(kMaxCommentChars);
}

} // namespace orva
