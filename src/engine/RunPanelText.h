// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/RunMode.h"

#include <QString>

namespace orva {

class StringTable;

/// What the panels say of the run: the name of its kind ("Vortest", "Haupttest", "Training") and
/// its state ("ausgewählt", the countdown, "läuft", "komplett", "abgebrochen", "geladen"). The
/// file commands and the players clear or set it as they take the panels over.
class RunPanelText
{
public:
    explicit RunPanelText(const StringTable &strings)
        : m_strings(strings)
    { }

    const QString &modeLabel() const { return m_modeLabel; }
    const QString &stateText() const { return m_stateText; }
    void setModeLabel(const QString &text) { m_modeLabel = text; }
    void setStateText(const QString &text) { m_stateText = text; }

    /// The name of the kind `mode`, the state still to come.
    void showKind(RunMode mode);
    /// The state: "ausgewählt", "läuft" (with the kind's name again), or a countdown step.
    void showSelected();
    void showRunning(RunMode mode);
    void showCountdown(int step);
    /// The run ended, `aborted` or complete.
    void showEnd(bool aborted);
    /// A run read from a file of kind `mode`.
    void showLoaded(RunMode mode);

private:
    QString kindName(RunMode mode) const;

    const StringTable &m_strings;
    QString m_modeLabel;
    QString m_stateText;
};

} // namespace orva
