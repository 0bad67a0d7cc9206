// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TrainingSettings.h"

#include "engine/SyllableList.h"
#include "records/ORVA_Proband.h"

namespace orva {

TrainingSettings TrainingSettings::fromClient(const ORVA_Proband &client, int language)
{
    TrainingSettings settings;
    settings.selection = client.syllableSelection();
    settings.repeat = client.repeat();
    settings.repetitions = client.repetitions();
    // The chosen list is kept per language; only the one for `language` is read and, in writeTo,
    // written.
    settings.chosenList = client.chosenList(language);
    // The record's boolean display mode becomes 1 (group) or 0 (single).
    settings.displayMode = client.displayMode() ? 1 : 0;
    settings.noiseOn = client.noiseOn();
    settings.noiseContinuous = client.noiseContinuous();
    settings.noiseType = client.noiseType();
    settings.noiseLevel = client.noiseLevel();
    settings.timeShift = client.timeShift();
    settings.adaptiveNoise = client.adaptiveNoise();
    return settings;
}

void TrainingSettings::writeTo(ORVA_Proband &client, int language) const
{
    client.setRepeat(repeat);
    client.setRepetitions(repetitions);
    client.setNoiseLevel(noiseLevel);
    client.setTimeShift(timeShift);
    client.setSyllableSelection(selection);
    client.setNoiseOn(noiseOn);
    client.setNoiseContinuous(noiseContinuous);
    client.setDisplayMode(displayMode != 0);
    client.setChosenList(language, chosenList);
    client.setNoiseType(noiseType);
    client.setAdaptiveNoise(adaptiveNoise);
}

int TrainingSettings::runLength(const ORVA_Proband &client,
                                const SyllableListSet &lists,
                                int language)
{
    // Repetitions are clamped to 0 … 1000 before multiplying: a 12-syllable list with 5
    // repetitions gives 60, and negative repetitions give 0.
    return lists.sizeOf(client.chosenList(language)) * qBound(0, client.repetitions(), 1000);
}

void TrainingListChoice::fill(const SyllableListSet &lists)
{
    m_texts.clear();
    m_ids.clear();
    for (const SyllableList &list : lists.lists()) {
        // Inactive lists get no entry, so entry indexes differ from set indexes; idAt and indexOf
        // translate between entries and list ids.
        if (!list.active)
            continue;
        m_texts << list.displayText();
        m_ids << list.id;
    }
}

int TrainingListChoice::idAt(int index) const
{
    // Any index outside the entries gives -1, the same value as "no list".
    return index < 0 || index >= m_ids.size() ? -1 : m_ids[index];
}

QStringList TrainingListChoice::multiples(int listSize)
{
    QStringList texts;
    // Ten entries: for a list of 12 they are "12", "24", … "120". With "%2d", sizes below 10 are
    // padded with one space, as in " 5".
    for (int multiple = 1; multiple <= 10; ++multiple)
        texts << QString::asprintf("%2d", listSize * multiple);
    return texts;
}

} // namespace orva
