// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ProgramData.h"

#include "engine/ScratchRunReader.h"
#include "records/ClientList.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/TextIds.h"

#include <QDir>
#include <QFileInfo>

namespace orva {

ProgramData::ProgramData(const QString &currentDirectory,
                         const Registry::Locations &registry,
                         MessageBoxes &boxes)
    : m_startup(StartupData::read(currentDirectory, registry))
{
    const InstallationLayout &layout = m_startup.layout;
    // The guarded folder set is built from the base directory with the media folder, the data
    // folder and the own-lists file of the installation.
    DataFolders folders(m_startup.baseDirectory,
                        { layout.mediaFolder, layout.dataFolder, layout.ownListsFile });
    // The reporter keeps references to this object and to boxes, so both must outlive every use of
    // the guard. An empty target is shown with the "leads nowhere" text.
    folders.guard().setReporter([this, &boxes](const QString &path, const QString &target) {
        const QString to = target.isEmpty() ? strings().text(Text::kLinkLeadsNowhere) : target;
        boxes.show(strings().text(Text::kWarningTitle),
                   strings().text(Text::kLinkOutOfDataFolder).arg(path, to), MessageIcon::Warning,
                   MessageButtons::Ok);
    });
    m_experiment.setFolders(std::move(folders));
    logMessage(1,
               QStringLiteral("Con MWC 10: Initial Directory %1\n").arg(m_startup.baseDirectory));

    m_settings.setDefaults(m_startup.baseDirectory);
    // The layout's data folder is set before the settings are read, so it stays in force when the
    // file cannot be read.
    m_settings.dataDirectory = layout.dataFolder;
    m_settingsMissing = !m_settings.read(layout.settingsFile);
    // Guarding after the read also admits the data directory that the settings name.
    guardDataFolders();
    // The client is taken from the settings before the log name is made.
    m_experiment.client() = m_settings.client;
    QString userLog;
    // A nonzero result from createLogFileName leaves the history unloaded.
    if (m_experiment.createLogFileName(userLog, true) == 0)
        (void)m_experiment.userLog().loadOrSetAside(userLog); // a missing history is an empty one
    (void)setMaterialLanguage(m_settings.materialLanguage(m_startup.uiLanguage), false);
}

RunFileRules ProgramData::fileRules() const
{
    RunFileRules rules;
    // Each rule set is given in the order pre-test, main test, training.
    rules.saveMode = { fileRuleFromNumber(m_settings.preTestSaveMode),
                       fileRuleFromNumber(m_settings.mainTestSaveMode),
                       fileRuleFromNumber(m_settings.trainSaveMode) };
    rules.printMode = { fileRuleFromNumber(m_settings.preTestPrintMode),
                        fileRuleFromNumber(m_settings.mainTestPrintMode),
                        fileRuleFromNumber(m_settings.trainPrintMode) };
    return rules;
}

QString ProgramData::unsavedRunPath() const
{
    // The unsaved run lives in the folder of the settings file, under a fixed name.
    return QFileInfo(m_startup.layout.settingsFile)
        .dir()
        .filePath(QStringLiteral("unsaved-run.orv"));
}

Status ProgramData::setMaterialLanguage(int language, bool writeOwnLists)
{
    // A number that names no language falls back to the user-interface language.
    if (!isLanguage(language))
        language = m_startup.uiLanguage;
    m_settings.expLanguage = language;
    // Own lists live in memory until written; the lists of the outgoing language go first.
    const Status written = writeOwnLists
        ? m_experiment.material().writeUserDefinedTrainSyllableTrain()
        : Status::success();
    m_experiment.setLanguage(language, true, false);
    return written;
}

void ProgramData::readClientList(ClientList &clients)
{
    logMessage(1, "BEGIN: getProbandList\n");
    // The data directory may have changed in the options dialog since the last time.
    guardDataFolders();
    const DataPathGuard &guard = m_experiment.folders().guard();
    const ScratchRunReader reader(m_startup.baseDirectory, m_experiment.expLanguage());
    clients.getProbandList(m_settings.dataDirectory, m_experiment.material().languageCode(),
                           [&guard, reader](const QString &path, ORVA_Proband &record) {
                               // The guard is checked first, so the reader is only called for
                               // paths inside the guarded folders.
                               return guard.allows(path) && reader(path, record);
                           });
}

void ProgramData::guardDataFolders()
{
    // Working on a copy keeps the base directory and the reporter set in the constructor, and only
    // the folder list is replaced.
    DataFolders folders = m_experiment.folders();
    folders.guard().setFolders({ m_startup.layout.dataFolder, m_settings.dataDirectory });
    m_experiment.setFolders(std::move(folders));
}

Status ProgramData::writeSettings()
{
    // The client is copied into the settings right before writing, so the file holds the client of
    // the current run model.
    m_settings.client = m_experiment.client();
    return m_settings.write(m_startup.layout.settingsFile);
}

} // namespace orva
