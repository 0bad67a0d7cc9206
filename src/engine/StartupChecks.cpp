// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StartupChecks.h"

#include "engine/ORVA_Experiment.h"
#include "records/Settings.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QDir>

namespace orva::StartupChecks {

bool materialComplete(const ORVA_Experiment &experiment,
                      MessageBoxes &boxes,
                      const StringTable &strings)
{
    // `missing` holds a text id, or 0 when the material is complete. The test-list count is
    // checked only when the stocks and the training list are present, so at most one box is shown.
    int missing = 0;
    if (experiment.material().trainStock().empty() || experiment.material().testStock().empty()
        || experiment.material().trainSyllableList().size() == 0)
        missing = Text::kMaterialMissing;
    else if (experiment.material().testSyllableList().size() != 1)
        missing = Text::kTestMaterialMissing;
    if (missing == 0)
        return true;
    boxes.show(strings.text(Text::kErrorTitle), strings.text(missing), MessageIcon::Error,
               MessageButtons::Ok);
    // The log line tells the two failures apart by the text id chosen above.
    logMessage(1, "END: On Create, %s\n",
               missing == Text::kMaterialMissing ? "no recordings" : "no test recordings");
    return false;
}

void reportUnplayableRecordings(const ORVA_Experiment &experiment,
                                MessageBoxes &boxes,
                                const StringTable &strings)
{
    // Both stocks are checked, and a name found in both appears only once.
    const QStringList names = experiment.material().unplayableRecordings();
    if (names.isEmpty())
        return;
    const QString text =
        strings.text(Text::kUnplayableRecordings).arg(names.join(QStringLiteral(", ")));
    logMessage(1, QStringLiteral("ERROR: %1\n").arg(text));
    boxes.show(strings.text(Text::kWarningTitle), text, MessageIcon::Warning, MessageButtons::Ok);
}

bool dataDirectory(Settings &settings,
                   const QString &defaultDirectory,
                   MessageBoxes &boxes,
                   const StringTable &strings)
{
    // An existing directory passes without any box.
    if (settings.hasDataDirectory())
        return true;
    // The message is the two texts joined around the missing path by single spaces.
    const QString text =
        QStringLiteral("%1 %2 %3")
            .arg(strings.text(Text::kDataFolderMissingBefore), settings.dataDirectory,
                 strings.text(Text::kDataFolderMissingAfter));
    const MessageAnswer answer = boxes.show(strings.text(Text::kErrorTitle), text,
                                            MessageIcon::Question, MessageButtons::YesNo);
    // Any answer but Yes keeps the missing directory, so the result is false. Yes still gives
    // false when `defaultDirectory` does not exist either.
    if (answer == MessageAnswer::Yes)
        settings.dataDirectory = defaultDirectory;
    return settings.hasDataDirectory();
}

} // namespace orva::StartupChecks
