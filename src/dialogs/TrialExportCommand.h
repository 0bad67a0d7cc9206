// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/TrialExport.h"

#include <functional>

class QWidget;

namespace orva {

class DialogRunner;
class StringTable;

/// "Exportieren …" of the client database: asks for the folder, asks before replacing an earlier
/// table there, writes the table with a progress bar that can cancel, and tells the operator
/// how it went, naming every run file that could not be read. UI thread only.
class TrialExportCommand
{
public:
    /// The folder the operator chose, or empty for none; the desktop's folder dialog by default.
    using FolderChooser = std::function<QString(const QString &title)>;

    TrialExportCommand(const StringTable &strings, DialogRunner &runner, QWidget *owner);
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    /// Exports `selection`; false when nothing was written (no folder, No, cancelled, failed).
    bool run(const TrialExport::Selection &selection, const TrialTable::Context &context);

private:
    const StringTable &m_strings;
    DialogRunner &m_runner;
    QWidget *m_owner = nullptr;
    FolderChooser m_chooseFolder;
};

} // namespace orva
