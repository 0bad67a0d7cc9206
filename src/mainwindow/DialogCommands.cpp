// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/DialogCommands.h"

#include "dialogs/AudioSetupDialog.h"
#include "dialogs/DialogLauncher.h"
#include "dialogs/ExternalPrograms.h"
#include "dialogs/InstructionDialog.h"
#include "dialogs/ModelessSlot.h"
#include "engine/ClientDatabase.h"
#include "engine/ProgramData.h"
#include "engine/RunController.h"
#include "engine/RunFileCommands.h"
#include "engine/StartupChecks.h"
#include "mainwindow/rules/CommandRules.h"
#include "records/RunFileRemoval.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/ProgramVersion.h"
#include "support/TextIds.h"
#include "support/TimerHost.h"

#include <QFileInfo>

namespace orva {

// Members are built in declaration order, so every reference is set before m_playback is made.
// m_playback gets this object as its View, so its requests for notices, dialogs and state changes
// come back through the private overrides.
DialogCommands::DialogCommands(DialogLauncher &dialogs,
                               ExternalPrograms &programs,
                               ProgramData &data,
                               RunController &controller,
                               RunFileCommands &files,
                               MessageBoxes &boxes,
                               const Clock &clock,
                               TimerService &timers,
                               const ClientList &clients,
                               View &view)
    : m_dialogs(dialogs)
    , m_programs(programs)
    , m_data(data)
    , m_controller(controller)
    , m_files(files)
    , m_boxes(boxes)
    , m_timers(timers)
    , m_clients(clients)
    , m_view(view)
    , m_playback(std::make_unique<AudioOutPlayback>(data.startup(),
                                                    data.experiment(),
                                                    controller,
                                                    clock,
                                                    boxes,
                                                    timers,
                                                    static_cast<AudioOutPlayback::View &>(*this)))
{ }

// The members, m_playback among them, are destroyed only after this body, so the dialog is closed
// while the playback still exists.
DialogCommands::~DialogCommands()
{
    // The dialog asks the playback for its progress: it goes first.
    closeModelessDialog();
}

bool DialogCommands::isFree() const
{
    // Qualified with the namespace so that the free function is called, not this member.
    return orva::isFree(m_controller.programState());
}

// Returns true for every command listed here, even when its handler stops early (for example, when
// the program is not free).
bool DialogCommands::onCommand(int command)
{
    switch (command) {
    case Command::Language:
        onLanguage();
        return true;
    case Command::Options:
        onOptions();
        return true;
    case Command::About:
        m_dialogs.showAbout();
        m_view.focusMainWindow();
        return true;
    case Command::Help:
        logMessage(1, "BEGIN : OnHelp\n");
        // If help cannot be opened, the only result is the error box; the closing log line follows
        // either way.
        if (!m_dialogs.openHelp())
            m_boxes.show(m_data.strings().text(Text::kErrorTitle),
                         m_data.strings().text(Text::kCannotOpenFile), MessageIcon::Error,
                         MessageButtons::Ok);
        logMessage(1, "END : OnHelp\n");
        return true;
    case Command::PlaybackVolume:
    case Command::RecordingVolume:
    case Command::AudioDevices:
        startProgram(command);
        return true;
    case Command::Instruction:
        m_playback->onStartInstruction();
        return true;
    case Command::HearingCheck:
        m_playback->onStartAuditionTest();
        return true;
    case Command::AudioSetup:
        (void)onSettingsAudioDialog();
        return true;
    case Command::TrainingSettings:
        onTrainingSettings();
        return true;
    case Command::OpenDatabase:
        onOpenDatabase();
        return true;
    default:
        return false;
    }
}

void DialogCommands::onLanguage()
{
    // An unsaved finished run is offered for saving before its material goes.
    if (m_controller.programState() == ProgramState::ExpCompleted && !m_files.askToSaveUnsaved())
        return;
    if (!isFree())
        return;
    const int current = m_data.experiment().expLanguage();
    const LanguageChoice choice = m_dialogs.chooseLanguage(current);
    // Abbrechen keeps the language, which is applied again all the same.
    m_view.changeLanguage(choice.accepted ? choice.language : current);
}

void DialogCommands::onOptions()
{
    if (!isFree())
        return;
    Settings &settings = m_data.settings();
    // The dialog edits values taken from the settings. Only on acceptance are they written back
    // and the file rules handed to the controller.
    const OptionsChoice choice = m_dialogs.editOptions(OptionValues::fromSettings(settings));
    if (choice.accepted) {
        choice.values.applyTo(settings);
        m_controller.setFileRules(choice.values.fileRules());
    }
    // Whichever button closed it: the folder is checked, then the client list read from it.
    StartupChecks::dataDirectory(settings, m_data.startup().layout.dataFolder, m_boxes,
                                 m_data.strings());
    m_view.dataFolderChanged();
}

void DialogCommands::onTrainingSettings()
{
    logMessage(1, "BEGIN: onSettingsTraining\n");
    // The method stops either when the program is busy or when the operator turns down saving; the
    // end is logged in both cases.
    if (!isFree() || !m_files.askToSaveUnsaved()) {
        logMessage(1, "END: onSettingsTraining\n");
        return;
    }
    m_dialogs.editTrainingSettings(m_data.experiment());
    // Whichever button closed it: own lists may have changed, and the window starts afresh.
    m_view.storeComment();
    m_view.resetRun(false);
    // The states are set before stateChanged so that the children and menus are redrawn for Idle
    // and Empty.
    m_controller.setProgramState(ProgramState::Idle);
    m_controller.setRunState(RunState::Empty);
    m_view.stateChanged();
    logMessage(1, "END: onSettingsTraining\n");
}

void DialogCommands::onOpenDatabase()
{
    // When the program is busy, the window is only brought forward; no save is offered.
    if (!isFree()) {
        m_view.focusMainWindow();
        return;
    }
    if (!m_files.askToSaveUnsaved())
        return;
    ORVA_Experiment &experiment = m_data.experiment();
    // A copy of the current client. It is restored on every outcome other than opening a run or
    // continuing with a chosen record, including a result that comes without a chosen record.
    const ORVA_Proband kept = experiment.client();
    ClientDatabase database(m_clients, m_data.strings(), m_data.startup().uiLanguage);
    // An export from the dialog records the data directory, the program version text and the
    // threshold.
    database.setExportSource(m_data.settings().dataDirectory,
                             { ProgramVersion::text(), m_data.settings().threshold });
    // Deletions made in the dialog go through deleteRun, with its check of the folder and its
    // message boxes.
    const int result = m_dialogs.openClientDatabase(
        database, [this](const ORVA_Proband &run) { return deleteRun(run); });
    if (result == ClientDatabase::kOpenRun && database.chosen()) {
        openRun(*database.chosen());
    } else if (result == ClientDatabase::kContinueWithClient && database.chosen()) {
        takeOverClient(*database.chosen());
        m_controller.setProgramState(ProgramState::Idle);
        m_controller.setRunState(RunState::Empty);
        // resetRun(false) keeps the client that takeOverClient has just set.
        m_view.resetRun(false);
        m_view.stateChanged();
    } else {
        experiment.client() = kept;
        m_view.focusMainWindow();
    }
    logMessage(1, "END  : On OptionsDataBase\n");
}

QString DialogCommands::languageFolder() const
{
    // The data directory plus the material's language code; for example, "data" and "en" give
    // "data/en".
    return m_data.settings().dataDirectory + QLatin1Char('/')
        + m_data.experiment().material().languageCode();
}

void DialogCommands::takeOverClient(const ORVA_Proband &record)
{
    ORVA_Experiment &experiment = m_data.experiment();
    // A failed reset is only logged, and the takeover goes on.
    const Status saved = experiment.reset(true);
    if (!saved.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(saved.error()));
    experiment.client() = record;
    QString logPath;
    // The user log is loaded only when the log file name was made with result 0.
    if (experiment.createLogFileName(logPath, true) == 0)
        (void)experiment.userLog().loadOrSetAside(logPath); // no history yet is fine
}

void DialogCommands::openRun(const ORVA_Proband &run)
{
    const StringTable &strings = m_data.strings();
    // Exactly the file the list was read from: another run of the same minute, or a file a
    // pattern would match, is never opened in its place.
    if (runGoneMeanwhile(run))
        return;
    const Status inside = RunFileRemoval::checkInside(run.runFile(), languageFolder());
    // A file outside the language folder is not read: read becomes -1.
    const int read = inside.ok() ? m_data.experiment().read(run.runFile()) : -1;
    if (read != 0) {
        if (!inside.ok())
            logMessage(1, QStringLiteral("ERROR: %1\n").arg(inside.error()));
        // A read result of 1 shows the wrong-language text. Any other non-zero result, including
        // -1 from the folder check, shows cannot-open.
        logMessage(1, read == 1 ? "   OFO 45; END\n" : "   OFO 40; END\n");
        m_boxes.show(strings.text(Text::kErrorTitle),
                     strings.text(read == 1 ? Text::kWrongLanguage : Text::kCannotOpenFile),
                     MessageIcon::Error, MessageButtons::Ok);
        m_view.stateChanged();
        return;
    }
    const ORVA_Experiment &experiment = m_data.experiment();
    // On success the panel text, the two states and the opened file name are set before the view
    // shows the client and the bars.
    m_controller.panelText().showLoaded(experiment.mode());
    m_controller.setProgramState(ProgramState::DataLoaded);
    m_controller.setRunState(RunState::Loaded);
    m_files.openedFromFile(run.runFile());
    logMessage(1, QStringLiteral("   OFO 50: opened %1\n").arg(run.runFile()));
    m_view.showClient();
    m_view.runOpened();
}

bool DialogCommands::runGoneMeanwhile(const ORVA_Proband &run)
{
    // Another workstation on the shared data folder may have deleted it since the list was read.
    if (run.runFile().isEmpty() || QFileInfo::exists(run.runFile()))
        return false;
    logMessage(1, QStringLiteral("   %1 was deleted meanwhile\n").arg(run.runFile()));
    m_boxes.show(m_data.strings().text(Text::kNoticeTitle),
                 m_data.strings().text(Text::kRunGoneMeanwhile), MessageIcon::Information,
                 MessageButtons::Ok);
    m_view.dataFolderChanged(); // reads the client list again
    m_view.stateChanged();
    return true;
}

bool DialogCommands::deleteRun(const ORVA_Proband &run)
{
    const StringTable &strings = m_data.strings();
    if (runGoneMeanwhile(run))
        return true; // gone all the same; the database shows the list read again
    // Removal is checked against the current language folder.
    const Status removed = RunFileRemoval::remove(run.runFile(), languageFolder());
    if (!removed.ok()) {
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(removed.error()));
        m_boxes.show(strings.text(Text::kErrorTitle), strings.text(Text::kRunNotDeleted),
                     MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    m_boxes.show(strings.text(Text::kNoticeTitle), strings.text(Text::kRunDeleted),
                 MessageIcon::Information, MessageButtons::Ok);
    m_view.dataFolderChanged(); // reads the client list again
    return true;
}

void DialogCommands::startProgram(int command)
{
    if (!isFree())
        return;
    // PlaybackVolume gives the playback mixer, RecordingVolume the recording mixer, and any other
    // command (AudioDevices) the sound settings.
    const ExternalProgram program = command == Command::PlaybackVolume
        ? ExternalProgram::PlaybackMixer
        : command == Command::RecordingVolume ? ExternalProgram::RecordingMixer
                                              : ExternalProgram::SoundSettings;
    // The error box names the command by its menu text, taken from the view.
    if (!m_programs.start(program))
        m_boxes.show(
            m_data.strings().text(Text::kErrorTitle),
            m_data.strings().text(Text::kProgramNotStarted).arg(m_view.commandText(command)),
            MessageIcon::Error, MessageButtons::Ok);
}

void DialogCommands::showNotice(int textId)
{
    m_dialogs.showNotice(textId);
}

void DialogCommands::openInstructionDialog()
{
    ModelessSlot &slot = m_dialogs.modeless();
    // Only one modeless dialog is open at a time; if one is already open, this call does nothing.
    if (slot.isOpen())
        return;
    auto *dialog = new InstructionDialog( // the slot owns it from open() on
        m_data.strings(), [this] { return m_playback->progressFraction(); }, m_dialogs.owner());
    // Closing the dialog ends the instruction as the window ends it.
    dialog->setEndHandler([this] { m_view.onAudioEnd(); });
    slot.open(dialog);
}

void DialogCommands::closeModelessDialog()
{
    ModelessSlot &slot = m_dialogs.modeless();
    // The slot holds either kind of dialog, so both casts are tried; the one that matches is
    // detached before the slot closes it.
    if (auto *instruction = dynamic_cast<InstructionDialog *>(slot.dialog()))
        instruction->detach();
    if (auto *wizard = dynamic_cast<AudioSetupDialog *>(slot.dialog()))
        wizard->detach();
    slot.close();
    // Its mixer goes with it, however the wizard was closed.
    m_wizard.reset();
}

bool DialogCommands::onSettingsAudioDialog()
{
    ModelessSlot &slot = m_dialogs.modeless();
    if (slot.isOpen()) {
        logMessage(1, "   Audio set-up: a modeless dialog is open already\n");
        return false;
    }
    // The playback must agree to start the set-up first; if it refuses, no wizard or dialog is
    // made.
    if (!m_playback->onStartAudioSetup())
        return false;
    // The wizard is made before the dialog, because the handlers call it and start needs it.
    m_wizard = std::make_unique<AudioSetupWizard>(static_cast<AudioSetupWizard::Output &>(*this));
    AudioSetupDialog::Handlers handlers;
    handlers.next = [this] { m_wizard->next(); };
    handlers.back = [this] { m_wizard->back(); };
    handlers.play = [this] { m_wizard->play(); };
    handlers.latencyTest = [this] { m_view.runLatencyTest(true); };
    handlers.ended = [this] {
        // The window's end of the sound closes the dialog and deletes the wizard.
        if (m_wizard && m_wizard->finish())
            m_view.onAudioEnd();
    };
    auto *dialog = new AudioSetupDialog( // the slot owns it from open() on
        m_data.strings(), m_data.startup().uiLanguage, std::move(handlers), m_dialogs.owner());
    dialog->move(0, 0);
    slot.open(dialog);
    // start comes after open, because stepShown finds the dialog through the slot.
    m_wizard->start();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

bool DialogCommands::startMixer(AudioSetupWizard::Mixer mixer)
{
    // Recording gives the recording mixer; any other mixer gives the playback mixer.
    const ExternalProgram program = mixer == AudioSetupWizard::Mixer::Recording
        ? ExternalProgram::RecordingMixer
        : ExternalProgram::PlaybackMixer;
    // A mixer that cannot be started is no reason to stop the wizard; the log says which.
    if (m_programs.start(program))
        return true;
    logMessage(1, "   Audio set-up: the mixer could not be started\n");
    return false;
}

void DialogCommands::endMixer(AudioSetupWizard::Mixer mixer)
{
    // Uses the same mapping as startMixer.
    m_programs.terminate(mixer == AudioSetupWizard::Mixer::Recording
                             ? ExternalProgram::RecordingMixer
                             : ExternalProgram::PlaybackMixer);
}

void DialogCommands::stepShown(int, const AudioSetupWizard::Step &step)
{
    // The index is not used. The step is shown only while the slot holds the set-up dialog.
    if (auto *dialog = dynamic_cast<AudioSetupDialog *>(m_dialogs.modeless().dialog()))
        dialog->showStep(step);
}

void DialogCommands::showFirstRunHelp()
{
    Settings &settings = m_data.settings();
    if (settings.doAudioIntro) {
        // The setting goes off only once the wizard has really been shown; with another
        // modeless dialog open it stays on for the next start.
        if (onSettingsAudioDialog())
            settings.doAudioIntro = false;
    } else if (settings.doIntro) {
        // doIntro takes the dialog's return value, so the dialog decides whether it is shown at
        // the next start.
        settings.doIntro = m_dialogs.showFirstSteps();
    }
}

} // namespace orva
