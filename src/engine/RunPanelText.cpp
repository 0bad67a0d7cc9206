// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunPanelText.h"

#include "support/StringTable.h"
#include "support/TextIds.h"

namespace orva {

QString RunPanelText::kindName(RunMode mode) const
{
    // Any kind that is neither training nor pre-test is named as the main test.
    return m_strings.text(mode == Training      ? Text::kTrainingName
                              : mode == PreTest ? Text::kPreTestName
                                                : Text::kMainTestName);
}

void RunPanelText::showKind(RunMode mode)
{
    m_modeLabel = kindName(mode);
    // The state of an earlier run is cleared, so it is not shown beside the new kind.
    m_stateText.clear();
}

void RunPanelText::showSelected()
{
    m_stateText = m_strings.text(Text::kRunSelected);
}

void RunPanelText::showRunning(RunMode mode)
{
    m_modeLabel = kindName(mode);
    m_stateText = m_strings.text(Text::kRunRunning);
}

void RunPanelText::showCountdown(int step)
{
    // Three leading spaces, then the step: step 3 shows as "   3".
    m_stateText = QString::asprintf("   %d", step);
}

void RunPanelText::showEnd(bool aborted)
{
    // An aborted run reads as aborted, any other end as complete.
    m_stateText = m_strings.text(aborted ? Text::kRunAborted : Text::kRunComplete);
}

void RunPanelText::showLoaded(RunMode mode)
{
    m_modeLabel = kindName(mode);
    m_stateText = m_strings.text(Text::kRunLoaded);
}

} // namespace orva
