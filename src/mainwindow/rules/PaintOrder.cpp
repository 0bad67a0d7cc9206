// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/rules/PaintOrder.h"

#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"
#include "support/SyllableSelection.h"

#include <QStringList>

#include <algorithm>

namespace orva {

PaintOrder getPaintOrder(const ORVA_Experiment &experiment)
{
    logMessage(1, "BEGIN: getPaintOrder\n");
    PaintOrder order;
    const int count = experiment.sequence().count();
    order.columns = QList<int>(count, 0);
    const ORVA_Proband &client = experiment.client();
    // Only a training run with a shuffled list takes that list's length (at least 1) as its block
    // size; every other run keeps 6.
    if (experiment.isTraining()
        && isSelection(client.syllableSelection(), SyllableSelection::ShuffledList)) {
        if (const SyllableList *list = experiment.material().runList(Training, experiment.client()))
            order.groupSize = std::max<int>(1, list->entries.size());
    }
    const int n = order.groupSize;
    // For an ordered training list, the columns follow the order in which the names first appear,
    // not alphabetical order.
    const bool inOrder = experiment.isTraining()
        && isSelection(client.syllableSelection(), SyllableSelection::OrderedList);
    const auto name = [&](int i) {
        const ORVA_Syllable *syllable = experiment.syllableOfMeasurement(i);
        return syllable ? syllable->name : QString();
    };
    int blockStart = 0;
    QStringList texts;
    // Every measurement of the block gets its name's index among the block's names; a name not
    // found there falls to column 0. Example: with n 3 and names B, A, C, the columns are 1, 0, 2.
    const auto finishBlock = [&] {
        if (!inOrder)
            std::sort(texts.begin(), texts.end()); // by UTF-16 code units
        for (int i = blockStart; i < std::min(blockStart + n, count); ++i) {
            const int column = texts.indexOf(name(i));
            order.columns[i] = column < 0 ? 0 : column;
        }
        blockStart += n;
        texts.clear();
    };
    // A block closes as soon as n distinct names are gathered; repeats of a name already held are
    // not counted again.
    for (int i = 0; i < count; ++i) {
        const QString text = name(i);
        if (!texts.contains(text))
            texts.append(text);
        if (texts.size() == n)
            finishBlock();
    }
    // Names left over at the end form a final, shorter block.
    if (!texts.isEmpty())
        finishBlock();
    logMessage(1, "END: getPaintOrder\n");
    return order;
}

} // namespace orva
