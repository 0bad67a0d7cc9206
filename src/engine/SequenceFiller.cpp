// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SequenceFiller.h"

#include "engine/ORVA_Experiment.h"
#include "support/Logger.h"

#include <QDateTime>
#include <QList>

namespace orva {

namespace {

// The stock the run draws from.
std::vector<ORVA_Syllable> &stockOf(ORVA_Experiment &experiment)
{
    // Both overloads pick the stock by the experiment's current mode, so the draw helpers below
    // work on whichever stock the prepared run uses.
    return experiment.material().stock(experiment.mode());
}

const std::vector<ORVA_Syllable> &stockOf(const ORVA_Experiment &experiment)
{
    return experiment.material().stock(experiment.mode());
}

// Clears the bookkeeping of the draw from all syllables once every syllable was drawn.
void startNewPass(ORVA_Experiment &experiment, int &usedCount)
{
    // The count and every used flag are reset together. The draw relies on the count matching the
    // number of flagged syllables.
    usedCount = 0;
    for (ORVA_Syllable &syllable : stockOf(experiment))
        syllable.used = false;
}

} // namespace

// The seed is the seconds since the epoch modulo 32767, so it lies in 0..32766.
SequenceFiller::SequenceFiller()
    : m_random(static_cast<quint32>(QDateTime::currentSecsSinceEpoch() % 32767))
{ }

void SequenceFiller::fillRun(ORVA_Experiment &experiment)
{
    logMessage(1, "BEGIN: choose Syllable Mode\n");
    // A test always uses the shuffled selection over the first test list. With no test list, the
    // sequence is left as it was.
    if (experiment.isTestMode()) {
        experiment.setSelection(int(SyllableSelection::ShuffledList));
        if (experiment.material().testSyllableList().size() > 0)
            fillShuffled(experiment, experiment.material().testSyllableList().at(0));
    } else {
        const ORVA_Proband &client = experiment.client();
        experiment.setSelection(client.syllableSelection());
        // This is looked up even for the random selections, which do not read it. A null list
        // leaves the sequence unfilled for the two list selections.
        const SyllableList *list = experiment.material().runList(Training, experiment.client());
        switch (SyllableSelection(client.syllableSelection())) {
        case SyllableSelection::RandomFromAll:
            if (client.repeat()) {
                logMessage(1, "   CSM 10 : CreateRandomSyllableList 02\n");
                fillRandomWithRepetition(experiment);
            } else {
                logMessage(1, "   CSM 11 : CreateRandomSyllableList\n");
                fillRandomWithoutRepetition(experiment);
            }
            break;
        case SyllableSelection::ShuffledList:
            logMessage(1, "   CSM 20 : CreateFixedSyllableList\n");
            if (list)
                fillShuffled(experiment, *list);
            break;
        case SyllableSelection::OrderedList:
            logMessage(1, "   CSM 20 : CreateFixedSyllableList\n");
            if (list)
                fillOrdered(experiment, *list);
            break;
        }
    }
    // Measurements whose stock index resolves to no syllable are left out of this log line.
    QString used = QStringLiteral("\nUSED SYLLABLES:\n");
    for (int i = 0; i < experiment.sequence().count(); ++i) {
        if (const ORVA_Syllable *syllable = experiment.syllableOfMeasurement(i))
            used += syllable->name + QStringLiteral("  ");
    }
    logMessage(1, used + QStringLiteral("\n\n"));
    logMessage(1, "END: choose Syllable Mode\n");
}

void SequenceFiller::fillShuffled(ORVA_Experiment &experiment, const SyllableList &list)
{
    const int n = static_cast<int>(list.entries.size());
    const int count = experiment.sequence().count();
    if (n == 0)
        return;
    // `last` starts at 0, so with more than one entry the first block never opens with entry 0.
    int last = 0;
    int i = 0;
    QList<bool> drawn(n);
    while (i < count) {
        // Each block draws every entry at most once and ends after n draws or when the sequence is
        // full. For example, n = 3 and count = 7 give blocks of 3, 3 and 1.
        drawn.fill(false);
        for (int k = 0; k < n && i < count;) {
            const int d = m_random.randInt(n);
            // With a single entry the check is skipped, because entry 0 would otherwise always
            // equal `last` and the loop could never draw.
            if (n != 1 && (drawn[d] || d == last))
                continue;
            drawn[d] = true;
            last = d;
            experiment.sequence().at(i++).stockIndex = list.entries[d].stockIndex;
            ++k;
        }
    }
}

void SequenceFiller::fillOrdered(ORVA_Experiment &experiment, const SyllableList &list)
{
    const int n = static_cast<int>(list.entries.size());
    if (n == 0)
        return;
    int j = 0;
    for (int i = 0; i < experiment.sequence().count(); ++i) {
        experiment.sequence().at(i).stockIndex = list.entries[j].stockIndex;
        // The index wraps to 0 after the last entry, so n = 3 and count = 5 give entries 0, 1, 2,
        // 0, 1.
        j = j < n - 1 ? j + 1 : 0;
    }
}

int SequenceFiller::drawUnused(const ORVA_Experiment &experiment, int last)
{
    // When at most one unused syllable remains and `last` is itself unused, `last` may be drawn.
    // Otherwise it is always rejected. Callers reach this only while m_usedCount < n, so an unused
    // syllable exists for the loop to find.
    const int n = static_cast<int>(stockOf(experiment).size());
    // With one syllable left to draw and that one just drawn, the draw could never end.
    const bool lastIsOnlyChoice =
        m_usedCount >= n - 1 && last >= 0 && last < n && !stockOf(experiment)[last].used;
    for (;;) {
        const int b = m_random.randInt(n);
        if (stockOf(experiment)[b].used || (b == last && !lastIsOnlyChoice))
            continue;
        return b;
    }
}

void SequenceFiller::fillRandomWithoutRepetition(ORVA_Experiment &experiment)
{
    const int n = static_cast<int>(stockOf(experiment).size());
    const int count = experiment.sequence().count();
    if (n == 0)
        return;
    // Unlike m_lastDrawn, `last` is not kept across calls, so a run's first draw avoids stock
    // index 0 unless it is the only one left.
    int last = 0;
    int i = 0;
    while (i < count) {
        // This stops when every syllable of the pass is used or the sequence is full. The used
        // flags and count stay as they are for the next run.
        while (m_usedCount < n && i < count) {
            const int b = drawUnused(experiment, last);
            stockOf(experiment)[b].used = true;
            last = b;
            experiment.sequence().at(i++).stockIndex = b;
            ++m_usedCount;
        }
        // A full pass clears all flags, so later draws may repeat syllables of the earlier pass.
        if (m_usedCount >= n)
            startNewPass(experiment, m_usedCount);
    }
}

void SequenceFiller::fillRandomWithRepetition(ORVA_Experiment &experiment)
{
    const int n = static_cast<int>(stockOf(experiment).size());
    if (n == 0)
        return;
    // Six stock indices are drawn with the same pass bookkeeping as the draw without repetition.
    // Across a pass boundary an index may recur. fillShuffled then repeats them in blocks over the
    // whole sequence.
    constexpr int kDrawn = 6;
    SyllableList drawn;
    while (drawn.entries.size() < kDrawn) {
        while (m_usedCount < n && drawn.entries.size() < kDrawn) {
            // m_lastDrawn persists across runs, so a run's first draw avoids the syllable the
            // previous run drew last.
            const int b = drawUnused(experiment, m_lastDrawn);
            stockOf(experiment)[b].used = true;
            m_lastDrawn = b;
            // The entry gets no name. fillShuffled reads only its stock index.
            drawn.entries.append({ QString(), b });
            ++m_usedCount;
        }
        if (m_usedCount >= n)
            startNewPass(experiment, m_usedCount);
    }
    fillShuffled(experiment, drawn);
}

} // namespace orva
