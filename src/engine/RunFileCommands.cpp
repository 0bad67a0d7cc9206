// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunFileCommands.h"

#include "engine/AnswerKeeping.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "records/AnswerRecordings.h"
#include "records/RunFile.h"
#include "records/RunFileRemoval.h"
#include "support/AtomicFileWriter.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/SaveFailure.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orva {

namespace {

/// Beside the run kept at termination: the path of the run file it belongs to, when it has one.
QString runFileNote(const QString &keptRunPath)
{
    // The note sits beside the kept run under its path plus ".runfile". closeForTermination writes
    // it, keptRunFile reads it, and offerUnsavedRun removes it.
    return keptRunPath + QStringLiteral(".runfile");
}

} // namespace

RunFileCommands::RunFileCommands(ORVA_Experiment &experiment,
                                 RunController &controller,
                                 const QString &dataDirectory,
                                 QString unsavedRunPath,
                                 MessageBoxes &boxes,
                                 const StringTable &strings,
                                 RunFileView &view)
    : m_experiment(experiment)
    , m_controller(controller)
    , m_dataDirectory(dataDirectory)
    , m_unsavedRunPath(std::move(unsavedRunPath))
    , m_boxes(boxes)
    , m_strings(strings)
    , m_view(view)
{ }

// Nothing happens while a run is active. A Cancel on the save question, or a save that fails,
// stops the new run. On the same-client question, only No resets the client; Yes and Cancel both
// call resetRun(false).
void RunFileCommands::newRun()
{
    logMessage(1, "BEGIN: On File New\n");
    if (m_controller.isRunActive())
        return;
    m_controller.panelText().setStateText(QString());
    if (!askToSaveUnsaved())
        return;
    const MessageAnswer sameClient =
        m_boxes.show(m_strings.text(Text::kQuestionTitle), m_strings.text(Text::kSameClient),
                     MessageIcon::Question, MessageButtons::YesNoCancel);
    m_view.resetRun(sameClient == MessageAnswer::No);
    // Answer keeping is optional; when present it begins an empty run alongside the reset model.
    if (m_keeping)
        m_keeping->startRun();
    // Both states are reset before the view is told, so the view reads the new Idle/Empty state.
    m_controller.setProgramState(ProgramState::Idle);
    m_controller.setRunState(RunState::Empty);
    m_view.stateChanged();
}

// Saving requires both that no run is going on and that the run kind's save rule allows the
// current run.
bool RunFileCommands::maySave() const
{
    return !m_controller.isRunActive() && m_controller.maySave();
}

// Despite its name, this returns true for a usable name. Otherwise it shows the name's refusal
// text as an error and returns false.
bool RunFileCommands::refuseUnnamed(const ClientFiles::FileName &name) const
{
    if (name.ok())
        return true;
    m_boxes.show(m_strings.text(Text::kErrorTitle), m_strings.text(name.refusal),
                 MessageIcon::Error, MessageButtons::Ok);
    return false;
}

bool RunFileCommands::save()
{
    logMessage(1, "BEGIN: On File Save\n");
    // A run that is already saved is not written again by Save; Save As can still write it.
    if (!maySave() || m_controller.runState() == RunState::Saved)
        return false;
    m_controller.panelText().setStateText(QString());
    // The comment is stored first so that the written file holds the comment as it was last
    // edited.
    m_view.storeComment();
    bool written = false;
    // The ClientFiles helpers return only the status of naming and placing the path, so whether
    // the file was actually written is captured separately through this flag.
    const auto write = [&](const QString &path) { written = writeRun(path); };
    const QString runFile = m_keeping ? m_keeping->runFile() : QString();
    Status named = Status::success();
    if (!runFile.isEmpty() && QFileInfo::exists(runFile)) {
        // The run's own file, not a second one beside it: a corrected copy under a new name
        // would leave the file the database lists uncorrected.
        named = ClientFiles::withRunPath(runFile, write);
    } else {
        // A run without a file of its own gets a constructed name; Save As passes false where this
        // passes true.
        const ClientFiles::FileName name = ClientFiles::constructFileName(
            true, m_experiment.client(), runForFileName(), m_strings);
        if (!refuseUnnamed(name))
            return false;
        named = ClientFiles::withFreeRunPath(name.path, write);
    }
    // Naming failures are reported here. writeRun reports its own write failure, so a false
    // `written` returns without a second box.
    if (!named.ok()) {
        reportSaveFailure(m_boxes, m_strings, kRunNotSaved, named);
        return false;
    }
    if (!written)
        return false;
    m_boxes.show(m_strings.text(Text::kNoticeTitle), m_strings.text(Text::kFileSaved),
                 MessageIcon::Information, MessageButtons::Ok);
    // The run becomes Saved only after the run file and its answers were both written.
    m_controller.setRunState(RunState::Saved);
    m_view.runFilesChanged();
    m_view.stateChanged();
    return true;
}

bool RunFileCommands::saveAs()
{
    logMessage(1, "BEGIN: On File SaveAs\n");
    // Without a chooser, Save As silently returns false.
    if (!maySave() || !m_chooser)
        return false;
    m_controller.panelText().setStateText(QString());
    m_view.storeComment();
    const ClientFiles::FileName name =
        ClientFiles::constructFileName(false, m_experiment.client(), runForFileName(), m_strings);
    if (!refuseUnnamed(name))
        return false;
    const QString &proposed = name.path;
    // The proposed folder is the data directory plus the material's language code, for example
    // "data/de".
    const QString folder =
        QStringLiteral("%1/%2").arg(m_dataDirectory, m_experiment.material().languageCode());
    const QString title = QStringLiteral("Speichere %1-Datei").arg(QStringLiteral("orv"));
    const QString filters =
        QStringLiteral("%1-Datei (*.%1);;Alle Dateien (*.*)").arg(QStringLiteral("orv"));
    QString path = m_chooser->choosePath(folder, proposed, title, filters);
    if (path.isEmpty())
        return false;
    // A name chosen without a dot gets the extension: "run7" becomes "run7.orv", while "run7.txt"
    // is kept as given.
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".orv");
    // An existing file is replaced only on Yes; No or closing the box abandons the save.
    if (QFileInfo::exists(path)) {
        const MessageAnswer replace =
            m_boxes.show(m_strings.text(Text::kQuestionTitle),
                         m_strings.text(Text::kReplaceFile).arg(QDir::toNativeSeparators(path)),
                         MessageIcon::Question, MessageButtons::YesNo);
        if (replace != MessageAnswer::Yes)
            return false;
    }
    // Unlike Save, a successful Save As shows no confirmation box.
    if (!writeRun(path))
        return false;
    m_controller.setRunState(RunState::Saved);
    m_view.runFilesChanged();
    m_view.stateChanged();
    return true;
}

// Returns true when the caller may go on: nothing needed asking, the operator said No, or the save
// succeeded. Cancel or a failed save returns false.
bool RunFileCommands::askToSaveUnsaved()
{
    if (!m_controller.mustAskToSave())
        return true;
    const MessageAnswer answer =
        m_boxes.show(m_strings.text(Text::kQuestionTitle), m_strings.text(Text::kAskToSave),
                     MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Cancel)
        return false;
    return answer == MessageAnswer::No || save();
}

// These fields feed the constructed file name; currentIndex is the position reached in the
// syllable sequence.
ClientFiles::Run RunFileCommands::runForFileName() const
{
    ClientFiles::Run run;
    run.mode = m_experiment.mode();
    run.currentIndex = m_experiment.sequence().currentIndex();
    run.dataDirectory = m_dataDirectory;
    run.languageCode = m_experiment.material().languageCode();
    return run;
}

// Answers are written only after the run file succeeded, and the path becomes the run's own file
// only when both succeed, so a later Save does not target a half-written file.
bool RunFileCommands::writeRun(const QString &path)
{
    Status written = m_experiment.write(path);
    if (written.ok())
        written = writeAnswers(path);
    if (written.ok()) {
        if (m_keeping)
            m_keeping->setRunFile(path);
        return true;
    }
    // The run stays unsaved, so that it can be saved again once there is room.
    reportSaveFailure(m_boxes, m_strings, kRunNotSaved, written);
    return false;
}

// Without answer keeping there is nothing to write, and the result is success.
Status RunFileCommands::writeAnswers(const QString &path)
{
    if (!m_keeping)
        return Status::success();
    // Waiting for the analyses first means the recordings saved are complete.
    m_keeping->waitForAnalyses();
    // A file replaced under the same name loses the recordings of the run it held.
    if (m_keeping->answers().answers.empty() && m_keeping->answers().corrections.empty())
        return AnswerRecordings::remove(path);
    return AnswerRecordings::save(path, m_keeping->answers());
}

// On a read failure the error is logged and keeping starts afresh instead of holding answers of
// another run.
void RunFileCommands::openAnswers(const QString &runPath)
{
    if (!m_keeping)
        return;
    Result<AnswerSet> read = AnswerRecordings::load(runPath);
    if (!read.ok()) {
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(read.error()));
        m_keeping->startRun();
        return;
    }
    m_keeping->setAnswers(std::move(read.value()));
}

// Recording the path makes a later Save write back into this same file, through the branch that
// checks the run's own file.
void RunFileCommands::openedFromFile(const QString &runPath)
{
    openAnswers(runPath);
    if (m_keeping)
        m_keeping->setRunFile(runPath);
}

// An active run is aborted before the question. Cancel keeps the program open. A failure to write
// the own syllable lists is shown, but the exit still goes ahead.
bool RunFileCommands::closeForExit()
{
    if (m_controller.isRunActive())
        m_controller.onAbort();
    if (!askToSaveUnsaved())
        return false;
    m_view.storeComment();
    m_controller.setRunState(RunState::Empty);
    const Status written = m_experiment.material().writeUserDefinedTrainSyllableTrain();
    if (!written.ok())
        reportSaveFailure(m_boxes, m_strings, kOwnListsNotSaved, written);
    return true;
}

// No question is asked here. An unsaved run is kept in m_unsavedRunPath together with its answers
// and a note naming its own file.
void RunFileCommands::closeForTermination()
{
    if (m_controller.isRunActive())
        m_controller.onAbort();
    m_view.storeComment();
    if (m_controller.mustAskToSave()) {
        Status kept = m_experiment.write(m_unsavedRunPath);
        if (kept.ok())
            kept = writeAnswers(m_unsavedRunPath);
        // A run opened or saved before goes back into its own file when it is saved at last.
        const QString runFile = m_keeping ? m_keeping->runFile() : QString();
        // The note is written only when the run and its answers were kept and the run has a file.
        // Otherwise any older note is removed so that it cannot be paired with this run.
        if (kept.ok() && !runFile.isEmpty())
            kept = AtomicFileWriter::write(runFileNote(m_unsavedRunPath), runFile.toUtf8());
        else
            QFile::remove(runFileNote(m_unsavedRunPath));
        logMessage(1,
                   kept.ok()
                       ? QStringLiteral("   OTE 10: unsaved run kept in %1\n").arg(m_unsavedRunPath)
                       : QStringLiteral("ERROR: %1\n").arg(kept.error()));
    }
    m_controller.setRunState(RunState::Empty);
    // Nobody is there to answer a box any more.
    const Status written = m_experiment.material().writeUserDefinedTrainSyllableTrain();
    if (!written.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(written.error()));
}

void RunFileCommands::offerUnsavedRun(int uiLanguage)
{
    const QString &path = m_unsavedRunPath;
    if (!QFileInfo::exists(path))
        return;
    RunFileContent run;
    // A return value of 0 means the read succeeded. This read only fills the client text; the run
    // is loaded into the experiment only after a Yes.
    const int read = RunFile::read(path, m_experiment.expLanguage(), run);
    const QString client = run.client.lastName().value_or(QString()) + QLatin1String(", ")
        + run.client.firstName().value_or(QString()) + QLatin1Char(' ')
        + run.client.runDate().displayText(uiLanguage) + QLatin1Char(' ')
        + run.client.runDate().timeText();
    // A file that cannot be read asks nothing and counts as No, then takes the logged-error path
    // below.
    const MessageAnswer answer = read == 0
        ? m_boxes.show(m_strings.text(Text::kQuestionTitle),
                       m_strings.text(Text::kOpenUnsavedRun).arg(client), MessageIcon::Question,
                       MessageButtons::YesNo)
        : MessageAnswer::No;
    // This return comes before the removals, so the files stay on disk.
    if (read != 0 || (answer == MessageAnswer::Yes && m_experiment.read(path) != 0)) {
        // Left for a person to look at: nothing that could not be opened is thrown away.
        logMessage(1, QStringLiteral("ERROR: the kept unsaved run %1 cannot be read\n").arg(path));
        return;
    }
    if (answer == MessageAnswer::Yes) {
        // `judged` counts the leading syllables with a result. With 10 syllables and the first 4
        // judged, the index becomes 3 and the run Aborted; with all 10 judged, the index is 9 and
        // the run Finished.
        int judged = 0;
        while (judged < m_experiment.sequence().count()
               && m_experiment.sequence().at(judged).result != Unjudged)
            ++judged;
        const bool complete = judged == m_experiment.sequence().count();
        // The file name counts the syllables presented, as at the end of the run.
        m_experiment.sequence().setCurrentIndex(judged - 1);
        m_controller.setProgramState(ProgramState::ExpCompleted);
        m_controller.setRunState(complete ? RunState::Finished : RunState::Aborted);
        openAnswers(path);
        // The run's own file comes from the note, when the note names a file inside the data
        // folder.
        if (m_keeping)
            m_keeping->setRunFile(keptRunFile());
        m_view.showClient();
        m_view.runOpened();
    }
    // Opened or declined: the run is the program's again, or the operator let it go.
    const Status removed = AnswerRecordings::remove(path);
    if (!removed.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(removed.error()));
    QFile::remove(path);
    QFile::remove(runFileNote(path));
    m_view.stateChanged();
}

// A missing or unreadable note yields an empty path, so the run is saved under a new name.
QString RunFileCommands::keptRunFile() const
{
    QFile note(runFileNote(m_unsavedRunPath));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    const QString runFile = QString::fromUtf8(note.readAll());
    // Only a run file of the data folder is written back to; otherwise the run gets a new one.
    const Status inside = RunFileRemoval::checkInside(
        runFile,
        QStringLiteral("%1/%2").arg(m_dataDirectory, m_experiment.material().languageCode()));
    if (!inside.ok()) {
        logMessage(1, QStringLiteral("   the kept run is saved anew: %1\n").arg(inside.error()));
        return QString();
    }
    return runFile;
}

} // namespace orva
