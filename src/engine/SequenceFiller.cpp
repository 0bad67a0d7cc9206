// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SequenceFiller.h"

#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"

namespace orva {

void SequenceFiller::fillRun(ORVA_Experiment &experiment)
{
    logMessage(1, "BEGIN: choose Syllable Mode\n");
    if (experiment.isTestMode()) {
        experiment.setSelection(int(SyllableSelection::ShuffledList));
        if (experiment.testSyllableList().size() > 0)
            experiment.fillShuffled(experiment.testSyllableList().at(0));
    } else {
        const ORVA_Proband &client = experiment.client();
        experiment.setSelection(client.syllableSelection());
        const SyllableList *list = experiment.runList(Training);
        switch (SyllableSelection(client.syllableSelection())) {
        case SyllableSelection::RandomFromAll:
            if (client.repeat()) {
                logMessage(1, "   CSM 10 : CreateRandomSyllableList 02\n");
                experiment.fillRandomWithRepetition();
            } else {
                logMessage(1, "   CSM 11 : CreateRandomSyllableList\n");
                experiment.fillRandomWithoutRepetition();
            }
            break;
        case SyllableSelection::ShuffledList:
        case SyllableSelection::OrderedList:
            logMessage(1, "   CSM 20 : CreateFixedSyllableList\n");
            if (list
                && SyllableSelection(client.syllableSelection()) == SyllableSelection::ShuffledList)
                experiment.fillShuffled(*list);
            else if (list)
                experiment.fillOrdered(*list);
            break;
        default:
            break;
        }
    }
    QString used = QStringLiteral("\nUSED SYLLABLES:\n");
    for (int i = 0; i < experiment.measurementCount(); ++i) {
        if (const ORVA_Syllable *syllable = experiment.syllableOfMeasurement(i))
            used += syllable->name + QStringLiteral("  ");
    }
    logMessage(1, used + QStringLiteral("\n\n"));
    logMessage(1, "END: choose Syllable Mode\n");
}

} // namespace orva
