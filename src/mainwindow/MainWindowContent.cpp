// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/MainWindowContent.h"

#include "dialogs/AnswerReviewDialog.h"
#include "dialogs/DesktopDialogs.h"
#include "dialogs/DialogLauncher.h"
#include "dialogs/ExternalPrograms.h"
#include "engine/LatencySelfTest.h"
#include "engine/StartupChecks.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/CanvasPainter.h"
#include "mainwindow/ChildWindows.h"
#include "mainwindow/MainToolTips.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SplashScreen.h"
#include "records/FolderLockCheck.h"
#include "records/LatencyCalibration.h"
#include "report/Palette.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/ProgramVersion.h"
#include "support/SaveFailure.h"
#include "support/TextIds.h"
#include "support/TimerHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

namespace orva {

// Members are built in dependency order. The data comes before the fields and the controller, the
// sound before the answer events, and the controller before the file commands and the update
// manager. No window exists yet.
MainWindowContent::MainWindowContent(StartupOptions options,
                                     const Clock &clock,
                                     MessageBoxes &boxes)
    : m_options(std::move(options))
    , m_clock(clock)
    , m_boxes(boxes)
{
    // An empty directory option means the process's current directory.
    if (m_options.currentDirectory.isEmpty())
        m_options.currentDirectory = QDir::currentPath();
    // The recordings are read below; a damaged one is reported in its own box before the
    // start-up ends, not only in the log.
    m_previousErrorBoxes = setErrorBoxes(&m_boxes);
    startProgramLog(m_options.logFile.isEmpty() ? QStringLiteral("log.txt") : m_options.logFile,
                    m_options.logToStderr);
    logMessage(1, "BEGIN: Constructor MainWindowContent\n");
    m_timerHost = std::make_unique<TimerHost>();
    // Timers given in the options replace the program's own host.
    m_timers = m_options.timers ? m_options.timers : m_timerHost.get();
    // Both timers are created idle. onCreate() starts the level meter and onShown() starts the
    // update.
    m_levelMeter = m_timers->timer("level meter", [this] { showInputLevel(); });
    m_updateStart = m_timers->timer("update start", [this] { startUpdate(); });
    m_data = std::make_unique<ProgramData>(m_options.currentDirectory, m_options.registry, m_boxes);
    m_fields = std::make_unique<ClientFields>(experiment());
    m_keeping = std::make_unique<AnswerKeeping>();
    m_keeping->setEnabled(settings().recordAnswers);
    m_sound = std::make_unique<RunSound>(m_clock, [this](qint64 us) { onAudioInput(us); });
    m_sound->addCaptureListener(&m_keeping->captureSink());
    m_controller =
        std::make_unique<RunController>(experiment(), *this, m_clock, m_boxes, strings());
    m_controller->setFileRules(m_data->fileRules());
    // The answer events sit between the controller and the view. They read the sound's input frame
    // and whether answers are recorded at the moment of each event.
    m_answerEvents = std::make_unique<AnswerRunEvents>(
        *m_keeping, *m_controller, experiment(), m_clock,
        [this](qint64 us) { return m_sound->inputFrameAt(us); },
        [this] { return settings().recordAnswers; });
    // Voice onsets detected by the sound reach the answer events as input frames.
    m_sound->setOnsetFrameHandler([this](qint64 frame) { m_answerEvents->voiceKeyHeard(frame); });
    m_files = std::make_unique<RunFileCommands>(
        experiment(), *m_controller, settings().dataDirectory, m_data->unsavedRunPath(), m_boxes,
        strings(), static_cast<RunFileView &>(*this));
    m_files->setAnswerKeeping(m_keeping.get());
    // The program begins idle, with no run.
    m_controller->setProgramState(ProgramState::Idle);
    m_controller->setRunState(RunState::Empty);
    // A change in the run folder reads the client list again.
    QObject::connect(&m_runFolderWatch, &RunFolderWatch::runFilesChanged, &m_runFolderWatch,
                     [this] { getProbandList(); });
    m_update = std::make_unique<UpdateManager>(static_cast<UpdateManager::Host &>(*this), *m_timers,
                                               m_boxes, strings());
    logMessage(1, "END: Constructor MainWindowContent\n");
}

// Capture stops first. The view goes before the timers stop, and the settings are written only
// after that. The update patch starts only after the settings are kept. The log closes last, so
// the messages above still reach it.
MainWindowContent::~MainWindowContent()
{
    m_sound->stopCapture();
    m_view.reset();
    stopOwnTimers();
    const Status written = m_data->writeSettings();
    // The window is gone by now; the box stands on its own, so the operator still learns that
    // the settings of this session were not kept.
    if (!written.ok())
        reportSaveFailure(m_boxes, strings(), kSettingsNotSaved, written);
    // The program has ended and its settings are kept: the update the operator chose may begin.
    if (m_update->patchToStart().isSet())
        (void)UpdateManager::startPatch(m_update->patchToStart(), m_boxes);
    setErrorBoxes(m_previousErrorBoxes);
    logMessage(1, "END: Destructor MainWindowContent\n");
    Logger::instance().close();
}

void MainWindowContent::changeLanguage(int language)
{
    // The new material language is set, and the flag is passed as true. A failure is reported in a
    // box, but the switch goes on.
    const Status written = m_data->setMaterialLanguage(language, true);
    if (!written.ok())
        reportSaveFailure(m_boxes, strings(), kOwnListsNotSaved, written);
    StartupChecks::reportUnplayableRecordings(experiment(), m_boxes, strings());
    getProbandList();
    // The run is reset but the client is kept, and both states return to idle and empty before the
    // view is told.
    resetRun(false);
    m_controller->setProgramState(ProgramState::Idle);
    m_controller->setRunState(RunState::Empty);
    stateChanged();
}

void MainWindowContent::stateChanged()
{
    if (m_view)
        m_view->stateChanged();
}

void MainWindowContent::getProbandList()
{
    // Watched from before the reading, so that a change made while it reads is not missed.
    m_runFolderWatch.watch(settings().dataDirectory + QLatin1Char('/')
                           + experiment().material().languageCode());
    m_data->readClientList(m_clients);
}

void MainWindowContent::dataFolderChanged()
{
    getProbandList();
    if (m_view) {
        m_view->menuSettings();
        m_view->repaint(Panel::MainWindow);
    }
}

QString MainWindowContent::commandText(int command) const
{
    return m_window ? m_window->commandText(command) : QString();
}

// This needs m_window, so it runs from onCreate(). The file commands get the save path chooser,
// and the dialog commands report back through this object's view interface.
void MainWindowContent::createDialogs()
{
    m_desktop = std::make_unique<DesktopDialogs>(
        m_window, startup(),
        DesktopDialogs::Parts { m_options.dialogRunner, m_options.dialogs, m_options.programs,
                                m_options.chooseSavePath });
    m_files->setSavePathChooser(&m_desktop->savePaths());
    m_dialogCommands = std::make_unique<DialogCommands>(
        m_desktop->dialogs(), m_desktop->programs(), *m_data, *m_controller, *m_files, m_boxes,
        m_clock, *m_timers, m_clients, static_cast<DialogCommands::View &>(*this));
}

bool MainWindowContent::onCreate(MainWindow *window)
{
    logMessage(1, "BEGIN: On Create -----------------------------------------\n");
    m_window = window;
    m_palette = std::make_unique<Palette>(QApplication::palette());
    createDialogs();

    auto *splash = new QS_SplashScreen(strings(), *m_palette, startup().uiLanguage);
    splash->show();

    // With incomplete material, start-up stops with exit code -1 before any view exists.
    if (!StartupChecks::materialComplete(experiment(), m_boxes, strings())) {
        m_exitCode = -1;
        return false;
    }
    StartupChecks::reportUnplayableRecordings(experiment(), m_boxes, strings());
    // Workstations share the data folder safely only where its locks work; the operator learns
    // which mount options are missing instead of working on unsafely.
    if (const QString noLocks =
            FolderLockCheck::check(settings().dataDirectory, m_options.lockProbeProgram);
        !noLocks.isEmpty())
        m_boxes.show(strings().text(Text::kWarningTitle),
                     strings()
                         .text(Text::kNoFileLocks)
                         .arg(QDir::toNativeSeparators(settings().dataDirectory), noLocks),
                     MessageIcon::Warning, MessageButtons::Ok);
    m_controller->waitAtStartup(1000);
    if (m_data->settingsMissing())
        m_boxes.show(strings().text(Text::kWarningTitle), strings().text(Text::kSettingsMissing),
                     MessageIcon::Warning, MessageButtons::Ok);
    StartupChecks::dataDirectory(settings(), startup().layout.dataFolder, m_boxes, strings());

    // The view is created only after every start-up check and box.
    createView();
    // The level meter starts only once the view exists to show its peaks.
    m_levelMeter.start(32);
    getProbandList();
    logMessage(1,
               QStringLiteral("   OC 90: update client for %1, version %2, language %3\n")
                   .arg(startup().trueUpdateDir, ProgramVersion::text(),
                        languageCode(startup().uiLanguage).left(2)));
    logMessage(1, "END: On Create -----------------------------------------\n");
    return true;
}

// At this point m_print does not exist, so the report hooks answer false or do nothing during the
// first layout in create(). PrintCommands is built after create() because it takes the child
// widgets. The event chain is controller, then answer events, then view.
void MainWindowContent::createView()
{
    MainView::Hooks hooks;
    hooks.command = [this](int command) { onCommand(command); };
    hooks.thresholdChanged = [this](int threshold) {
        // The threshold goes both into the settings and to the sound.
        settings().threshold = threshold;
        m_sound->setThreshold(threshold);
    };
    hooks.firstRunHelp = [this] {
        m_controller->endStartupWait();
        if (m_dialogCommands)
            m_dialogCommands->showFirstRunHelp();
    };
    hooks.paintReport = [this](DrawingSurface &s) { return m_print && m_print->paintReport(s); };
    hooks.laidOut = [this](bool reportView) {
        if (m_print)
            m_print->setReportShown(reportView);
    };
    m_view = std::make_unique<MainView>(*m_window, *m_data, *m_controller, *m_fields, *m_palette,
                                        *m_timers, m_clock, std::move(hooks));
    m_view->create();
    m_print = std::make_unique<PrintCommands>(PrintCommands::Parts {
        m_palette.get(), m_options.printers, &strings(), &m_boxes, &experiment(),
        m_controller.get(), startup().uiLanguage, m_window, m_window->canvas(), child(kChartId),
        child(kEvaluationId), static_cast<QScrollBar *>(child(kReportScrollBarId)),
        static_cast<QCheckBox *>(child(Command::ShowTests)),
        static_cast<QCheckBox *>(child(Command::ShowSyllables)), [this] { storeComment(); } });
    m_answerEvents->setNext(m_view.get());
    m_controller->setEvents(m_answerEvents.get());
    m_view->setRecordingQuery([this] { return m_keeping->isRecording(); });
    // Resetting shows the threshold on the slider and the client in the fields.
    resetRun(false);
    m_view->windowSettings();
    m_view->menuSettings();
}

bool MainWindowContent::closeProgram()
{
    // close() goes through closeEvent() and onExit(), so this is false when there is no window or
    // the exit is cancelled.
    return m_window && m_window->close();
}

bool MainWindowContent::startUpdateProgram(const QString &)
{
    return m_desktop && m_desktop->programs().start(ExternalProgram::UpdateProgram);
}

void MainWindowContent::onShown()
{
    if (m_view)
        m_view->focusMainWindow();
    m_files->offerUnsavedRun(startup().uiLanguage);
    (void)m_sound->startCapture(settings().threshold);
    m_sound->setLatencyCalibration(LatencyCalibration::read(Registry(m_options.registry)));
    // The update starts from the running event loop, so that its question may close the window.
    m_updateStart.start(1);
    logMessage(1, "InitInstance READY ***************************************************\n");
}

// A failure to save the user log during the reset is reported, and the reset continues. The panel
// texts become a single space. The slider and the fields are updated only once a window exists.
void MainWindowContent::resetRun(bool resetClient)
{
    logMessage(5, "BEGIN: Reset GUI -----------------------------------------\n");
    const Status saved = experiment().reset(resetClient);
    if (!saved.ok())
        reportSaveFailure(m_boxes, strings(), kUserLogNotSaved, saved);
    m_controller->panelText().setModeLabel(QStringLiteral(" "));
    m_controller->panelText().setStateText(QStringLiteral(" "));
    if (!m_window)
        return;
    if (m_view)
        m_view->showThreshold(settings().threshold);
    showClient();
}

void MainWindowContent::showClient()
{
    if (!m_window)
        return;
    m_fields->show(startup().uiLanguage);
    m_window->update();
}

void MainWindowContent::showReport()
{
    // The report opens only in a free program state and after the operator has settled any unsaved
    // run.
    if (!m_view || !isFree(m_controller->programState()) || !m_files->askToSaveUnsaved())
        return;
    logMessage(1, "START   OSRep\n");
    QString path;
    // The user log is loaded only when a file name could be created, which is a return value of 0.
    if (experiment().createLogFileName(path, true) == 0)
        (void)experiment().userLog().loadOrSetAside(path);
    m_view->setReportView(true);
    m_view->repaint(Panel::MainWindow);
}

// onExit(), onTerminate() and the destructor all call this.
void MainWindowContent::stopOwnTimers()
{
    m_levelMeter.stop();
    m_controller->endStartupWait();
    m_updateStart.stop();
    m_update->stopPolling();
}

void MainWindowContent::onCommand(int command)
{
    // F8 and the abort button close the training report.
    if ((command == Command::AbortRun || command == Command::AbortButton) && m_view
        && m_view->isReportView())
        return m_view->setReportView(false);
    // The run's commands, from the menu, the keys and the buttons.
    static const std::pair<int, void (RunController::*)()> runCommands[] = {
        { Command::StartPreTest, &RunController::onStartPreTest },
        { Command::StartMainTest, &RunController::onStartMainTest },
        { Command::StartTraining, &RunController::onStartTraining },
        { Command::StartButton, &RunController::onStart },
        { Command::MarkWrong, &RunController::onWrongReaction },
        { Command::Wrong, &RunController::onWrongReaction },
        { Command::RejectSyllable, &RunController::onReject },
        { Command::Reject, &RunController::onReject },
        { Command::AbortRun, &RunController::onAbort },
        { Command::AbortButton, &RunController::onAbort },
    };
    // Run commands go straight to their RunController member. Keys and buttons that share a
    // meaning share a handler.
    for (const auto &[id, handler] : runCommands) {
        if (id == command)
            return (m_controller.get()->*handler)();
    }
    switch (command) {
    case Command::MainView:
        if (m_view)
            m_view->setReportView(false);
        return;
    case Command::ReportView:
        return showReport();
    case Command::New:
        return m_files->newRun();
    case Command::Save:
        (void)m_files->save();
        return;
    case Command::SaveAs:
        (void)m_files->saveAs();
        return;
    case Command::Exit:
        if (m_window)
            m_window->close();
        return;
    case Command::LatencyTest:
        return runLatencyTest(false);
    case Command::ReviewAnswers:
        return reviewAnswers();
    case Command::Nothing:
        return;
    default:
        // Other commands are tried on the print commands first, then on the dialog commands. A
        // command neither handles is only logged.
        if (m_print && m_print->onCommand(command))
            return;
        if (!m_dialogCommands || !m_dialogCommands->onCommand(command))
            logMessage(1, "   command %d has no handler\n", command);
        return;
    }
}

void MainWindowContent::reviewAnswers()
{
    // Analyses still running must finish before the stored answers are read.
    m_keeping->waitForAnalyses();
    if (m_keeping->answers().answers.empty()) {
        m_boxes.show(strings().text(Text::kNoticeTitle),
                     strings().text(QStringLiteral("review.noRecordings")),
                     MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    const QList<Measurement> &measured = experiment().sequence().measurements();
    // The reviewer's name is the USER variable, or else the name of the home directory.
    QString who = qEnvironmentVariable("USER");
    if (who.isEmpty())
        who = QDir::home().dirName();
    AnswerReview review(std::vector<Measurement>(measured.begin(), measured.end()),
                        m_keeping->answers(), experiment().answerWindow(), who,
                        [] { return QDateTime::currentDateTimeUtc(); });
    // Playback starts at `from`, clamped to the sample count, and sends 16-bit samples, two bytes
    // each. For example, 48,000 samples from 12,000 sends 36,000 samples, or 72,000 bytes.
    const auto play = [this](const StoredAnswer &answer, qint64 from) {
        const qint64 start = std::clamp<qint64>(from, 0, qint64(answer.samples.size()));
        m_reviewPlayback.setFormat(quint32(answer.sampleRate), 16);
        m_reviewPlayback.appendBlock(
            QByteArray(reinterpret_cast<const char *>(answer.samples.data() + start),
                       qsizetype(answer.samples.size() - size_t(start)) * 2));
        (void)m_sound->play(m_reviewPlayback);
    };
    const auto help = [this] {
        if (m_desktop)
            (void)m_desktop->dialogs().openHelp();
    };
    AnswerReviewDialog dialog(review, strings(), play, help, m_window);
    dialog.exec();
    // Changes are applied only when the operator answers Yes.
    if (!review.hasChanges())
        return;
    const MessageAnswer keep = m_boxes.show(strings().text(Text::kQuestionTitle),
                                            strings().text(QStringLiteral("review.keep")),
                                            MessageIcon::Question, MessageButtons::YesNo);
    if (keep != MessageAnswer::Yes)
        return;
    // Measurements are copied back by their index in the sequence. The statistics are then
    // recomputed and the stored answers replaced.
    for (size_t i = 0; i < review.measurements().size(); ++i)
        experiment().sequence().at(int(i)) = review.measurements()[i];
    experiment().calcStatistics();
    m_keeping->setAnswers(review.set());
    // The corrected run is one to save: into the file it was opened from or saved to, or under a
    // name of its own when it has none yet, as a finished run is.
    m_controller->setProgramState(ProgramState::ExpCompleted);
    m_controller->setRunState(RunState::Finished);
    stateChanged();
}

void MainWindowContent::runLatencyTest(bool fromWizard)
{
    // The wizard counts as open only while it exists and has not ended.
    const bool wizardOpen =
        m_dialogCommands && m_dialogCommands->wizard() && !m_dialogCommands->wizard()->hasEnded();
    // The test needs the dialogs and an audio session. It runs in a free state, or during a run
    // only when it comes from an open wizard.
    if (!m_desktop || !m_sound->session()
        || !(isFree(m_controller->programState()) || (fromWizard && wizardOpen))) {
        logMessage(1, "   latency test: not now\n");
        return;
    }
    const Registry registry(m_options.registry);
    LatencySelfTest test(*m_sound->session(), *m_sound, registry);
    m_desktop->dialogs().runLatencyTest(test);
}

bool MainWindowContent::translateAccelerator(QKeyEvent *event)
{
    logMessage(1, "BEGIN : translateAccelerator\n");
    // The fields mark their input before the key map decides. Only a consumed key clears that
    // input.
    m_fields->markInput();
    const KeyAction action = orva::translateAccelerator(
        event->key(), event->modifiers() & Qt::ShiftModifier, m_controller->programState());
    // A negative tab value moves the focus backward and a positive one moves it forward.
    if (action.tab != 0)
        moveFocus(action.tab < 0);
    if (action.focusMainWindow && m_view)
        m_view->focusMainWindow();
    if (action.command != 0)
        onCommand(action.command);
    if (action.consumed)
        m_fields->clearInput();
    return action.consumed;
}

bool MainWindowContent::onExit()
{
    logMessage(1, "BEGIN: On Exit\n");
    // The timers stop only if the file commands let the program close.
    const bool closing = m_files->closeForExit();
    if (closing)
        stopOwnTimers();
    logMessage(1, closing ? "END: On Exit\n" : "END: On Exit, cancelled\n");
    return closing;
}

void MainWindowContent::onTerminate()
{
    logMessage(1, "BEGIN: On Terminate\n");
    // Termination cannot be refused, so the timers always stop.
    m_files->closeForTermination();
    stopOwnTimers();
    logMessage(1, "END: On Terminate\n");
}

void MainWindowContent::showInputLevel()
{
    // This is the level meter's timer callback. The input counts as listened to only while waiting
    // for audio.
    const bool listening = m_controller->inState(ProgramState::WaitForAudio);
    const double peak = m_sound->levelTick(listening);
    if (m_view)
        m_view->showInputPeak(peak, listening);
}

void MainWindowContent::startUpdate()
{
    // Stopping itself makes this timer fire once.
    m_updateStart.stop();
    m_update->initialize(startup().trueUpdateDir, ProgramVersion::text(),
                         languageCode(startup().uiLanguage).left(2));
}

void MainWindowContent::onAudioEnd()
{
    // Before createDialogs() there are no dialog commands, and the end of audio is ignored.
    if (m_dialogCommands)
        m_dialogCommands->onAudioEnd();
}

} // namespace orva
