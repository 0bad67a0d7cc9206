// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TrialExportCommand.h"

#include "dialogs/DialogRunner.h"
#include "support/Logger.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>

namespace orva {

TrialExportCommand::TrialExportCommand(const StringTable &strings,
                                       DialogRunner &runner,
                                       QWidget *owner)
    : m_strings(strings)
    , m_runner(runner)
    , m_owner(owner)
    , m_chooseFolder([owner](const QString &title) {
        // The default chooser opens the desktop's folder dialog over the owner, starting in the
        // home folder; setFolderChooser can replace it.
        return QFileDialog::getExistingDirectory(owner, title, QDir::homePath());
    })
{ }

bool TrialExportCommand::run(const TrialExport::Selection &selection,
                             const TrialTable::Context &context)
{
    const QString folder = m_chooseFolder(m_strings.text(Text::kExportFolderTitle));
    // An empty result means the operator chose no folder, and nothing is written.
    if (folder.isEmpty())
        return false;
    // The operator is asked only when earlier export targets exist in the folder; any answer other
    // than Yes stops the export.
    if (!TrialExport::existingTargets(folder).isEmpty()
        && m_runner.show(
               m_strings.text(Text::kQuestionTitle),
               m_strings.text(Text::kExportReplaceQuestion).arg(QDir::toNativeSeparators(folder)),
               MessageIcon::Question, MessageButtons::YesNo)
            != MessageAnswer::Yes)
        return false;

    QProgressDialog progress(m_strings.text(Text::kExportRunning),
                             m_strings.text(Text::kExportCancel), 0, 100, m_owner);
    progress.setWindowModality(Qt::WindowModal);
    // A single run is written at once; a whole data folder shows its progress.
    progress.setMinimumDuration(300);
    const Result<TrialExport::Outcome> outcome = TrialExport::write(
        folder, selection, context, [&progress](qsizetype done, qsizetype total) {
            // The maximum is set on every call because the total comes from the writer as it goes.
            progress.setMaximum(int(total));
            progress.setValue(int(done));
            // Processing events here is what lets the Cancel button be pressed during the write.
            // Returning false tells the writer to stop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    if (!outcome.ok()) {
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(outcome.error()));
        // The failure is always logged, but the error box is skipped when the operator pressed
        // Cancel.
        if (!progress.wasCanceled())
            m_runner.show(m_strings.text(Text::kErrorTitle),
                          m_strings.text(Text::kExportFailed).arg(outcome.error()),
                          MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    QString text = m_strings.text(Text::kExportDone)
                       .arg(outcome.value().runs)
                       .arg(outcome.value().rows)
                       .arg(QDir::toNativeSeparators(folder));
    // Run files that could not be read are listed below the summary, and they turn the notice into
    // a warning.
    if (!outcome.value().unreadable.isEmpty())
        text += QStringLiteral("\n\n%1\n%2")
                    .arg(m_strings.text(Text::kExportUnreadable),
                         outcome.value().unreadable.join(u'\n'));
    m_runner.show(m_strings.text(Text::kNoticeTitle), text,
                  outcome.value().unreadable.isEmpty() ? MessageIcon::Information
                                                       : MessageIcon::Warning,
                  MessageButtons::Ok);
    return true;
}

} // namespace orva
