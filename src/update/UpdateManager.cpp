// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateManager.h"

#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/StringTable.h"
#include "support/TextIds.h"
#include "update/UpdateFolder.h"

#include <QDir>
#include <QProcess>

namespace orva {

namespace {

/// "3.1.31 debug build" → "3.1.31": a third piece with "debug" keeps what comes before its blank.
QByteArray cleanVersion(const QByteArray &version)
{
    // Splits on '.', so "3.1.31 debug build" gives "3", "1" and "31 debug build", and the third
    // piece is cut at its blank to "31". Any pieces after the third are dropped from the result. A
    // version whose third piece lacks "debug" comes back unchanged, suffix and all.
    QList<QByteArray> pieces = version.split('.');
    if (pieces.size() >= 3 && pieces[2].contains("debug")) {
        const qsizetype blank = pieces[2].indexOf(' ');
        // With no blank, as in "3.1.31debug", the third piece is kept whole, "debug" included.
        pieces[2] = blank < 0 ? pieces[2] : pieces[2].left(blank);
        return pieces[0] + '.' + pieces[1] + '.' + pieces[2];
    }
    return version;
}

} // namespace

// The expiry lambda captures this, so the timer must never fall due once the manager is gone; the
// destructor stops it for that reason.
UpdateManager::UpdateManager(Host &host,
                             TimerService &timers,
                             MessageBoxes &boxes,
                             const StringTable &strings)
    : m_host(host)
    , m_poll(timers.timer("update", [this] { onTimer(); }))
    , m_boxes(boxes)
    , m_strings(strings)
{ }

UpdateManager::~UpdateManager()
{
    // m_poll is destroyed only after this body runs, so the timer is stopped while the manager is
    // still whole.
    m_poll.stop();
}

QString UpdateManager::versionPath() const
{
    // Meaningful only after initialize has stored m_folder and UpdateFolder::check accepted it.
    return QDir(m_folder).filePath(QStringLiteral("version.ini"));
}

// Every path that ends polling comes through here, so a stopped timer and the state it leaves
// behind are set together.
void UpdateManager::stop(State state)
{
    m_state = state;
    m_poll.stop();
}

void UpdateManager::initialize(const QString &folder,
                               const QString &installedVersion,
                               const QString &language)
{
    logMessage(1, "UpdateManager::initialize 000\n");
    m_folder = folder;
    // Cleaned before any comparison, so a debug build's "3.1.31 debug build" is compared with the
    // file's values as "3.1.31".
    m_installed = cleanVersion(installedVersion.toLatin1());
    logMessage(1, QStringLiteral("UpdateManager::initialize 010 path=%1\n").arg(m_folder));
    logMessage(1,
               QStringLiteral("UpdateManager::initialize 011 installed version=%1\n")
                   .arg(QString::fromLatin1(m_installed)));
    // An empty or relative folder would put the file, and the cleaning, wherever the program
    // was started.
    const Status usable = UpdateFolder::check(m_folder);
    // Nothing is read or written, and m_firstStart stays true, so a later call with a usable
    // folder still does the first-start work.
    if (!usable.ok()) {
        logMessage(
            1,
            QStringLiteral("UpdateManager::initialize 015 : %1; no update\n").arg(usable.error()));
        stop(State::Idle);
        return;
    }
    // The reconciling of version.ini runs once per manager; a failed read returns with
    // m_firstStart still true, so the next initialize tries again.
    if (m_firstStart) {
        logMessage(1, "UpdateManager::initialize 020\n");
        const Status read = m_file.read(versionPath());
        if (!read.ok()) {
            logMessage(1, QStringLiteral("UpdateManager::initialize 021 : %1\n").arg(read.error()));
            stop(State::Idle);
            return;
        }
        const QByteArray current = m_file.value(VersionFile::kCurrentVersion);
        // The file's current version is replaced by the installed one unless it is equal or
        // isNewer reports it newer. With installed "3.1.31", a file "3.1.30" becomes "3.1.31",
        // while "3.1.32" is kept and offered for installation further down.
        if (current != m_installed && !VersionFile::isNewer(current, m_installed))
            m_file.set(VersionFile::kCurrentVersion, m_installed);
        m_file.set(VersionFile::kLang, language.toLatin1());
        const Status written = m_file.write(versionPath());
        // A failed write is only logged; the run goes on with what m_file holds in memory.
        if (!written.ok())
            logMessage(1, QStringLiteral("ERROR: %1\n").arg(written.error()));
        // Leftovers are cleaned only when no newer version is waiting, since a waiting one needs
        // its patch in "extract" for askInstall.
        if (m_file.value(VersionFile::kCurrentVersion) == m_installed) {
            UpdateFolder::clean(m_folder, UpdateFolder::kExtract);
            UpdateFolder::clean(m_folder, UpdateFolder::kDownload);
        }
        m_firstStart = false;
    }
    // Started or Downloading: a repeated call neither starts a second update program nor restarts
    // the timer.
    if (m_state != State::Idle)
        return;
    // A newer version already downloaded is offered at once instead of asking the update program
    // again; the timer is stopped so no tick reads the file meanwhile.
    if (VersionFile::isNewer(m_file.value(VersionFile::kCurrentVersion), m_installed)) {
        m_poll.stop();
        askInstall();
        return;
    }
    m_file.set(VersionFile::kProgramRuns, "true");
    // "unknown" matches none of kYes, kNo or kImpossible, so onTimer in Started keeps waiting
    // until the update program writes its own answer.
    m_file.set(VersionFile::kDownloading, "unknown");
    const Status written = m_file.write(versionPath());
    if (!written.ok())
        logMessage(1, QStringLiteral("ERROR: %1\n").arg(written.error()));
    if (!m_host.startUpdateProgram(m_folder)) {
        // Nobody would ever answer: no polling.
        logMessage(1, "UpdateManager::initialize 100 : the update program could not be started.\n");
        stop(State::Idle);
        return;
    }
    logMessage(1, "UpdateManager::initialize 100 : TrueUpdate.exe erfolgreich gestartet.\n");
    m_state = State::Started;
    // Polls every kPollMs (1000 ms) from here on, until a state change calls stop.
    m_poll.start(kPollMs);
}

void UpdateManager::onTimer()
{
    logMessage(1, "UpdateManager::onTimer 000\n");
    // A failed read is only logged; the tick then works on whatever values m_file gives.
    const Status read = m_file.read(versionPath());
    if (!read.ok())
        logMessage(1, QStringLiteral("UpdateManager::onTimer 005 : %1\n").arg(read.error()));
    const QByteArray downloading = m_file.value(VersionFile::kDownloading);
    // Started waits for one of three answers; any other value leaves state and timer as they are.
    // Downloading ends on a newer version or on kFailed. A tick that finds Idle only stops the
    // timer.
    switch (m_state) {
    case State::Started:
        logMessage(1, "UpdateManager::onTimer 010 : _state==1\n");
        if (downloading == kYes) {
            logMessage(1, "UpdateManager::onTimer 020 : downloading=yes\n");
            logMessage(1, "UpdateManager::onTimer 021 : TrueUpdate hat download gestartet!\n");
            m_state = State::Downloading;
        } else if (downloading == kNo) {
            logMessage(1, "UpdateManager::onTimer 30 : downloading=no\n");
            logMessage(1,
                       "UpdateManager::onTimer 31 : TrueUpdate sagt: Die Software ist auf dem "
                       "neuesten Stand.\n");
            stop(State::Idle);
        } else if (downloading == kImpossible) {
            logMessage(1, "UpdateManager::onTimer 040 : downloading=no\n");
            logMessage(1,
                       "UpdateManager::onTimer 041 : TrueUpdate sagt: Keine "
                       "Internetverbindung!\n");
            stop(State::Idle);
        }
        break;
    case State::Downloading:
        logMessage(1, "UpdateManager::onTimer 100 : _state==2\n");
        // The newer-version check comes first, so a file that names a newer version and also says
        // kFailed still offers the installation.
        if (VersionFile::isNewer(m_file.value(VersionFile::kCurrentVersion), m_installed)) {
            // Stopped before the question is shown, so no further tick reads the file while the
            // operator answers.
            stop(State::Idle);
            askInstall();
        } else if (downloading == kFailed) {
            // A download that failed its checks never becomes a newer version: stop waiting.
            logMessage(1, "UpdateManager::onTimer 110 : the download failed its checks\n");
            stop(State::Idle);
        }
        break;
    case State::Idle:
        m_poll.stop();
        break;
    }
}

void UpdateManager::askInstall()
{
    logMessage(1, "UpdateManager.ask_install 000\n");
    const MessageAnswer answer = m_boxes.show(m_strings.text(Text::kUpdateTitle),
                                              m_strings.text(Text::kInstallUpdateQuestion),
                                              MessageIcon::Question, MessageButtons::YesNo);
    // Any answer but Yes returns with nothing recorded, so patchToStart stays empty.
    if (answer == MessageAnswer::Yes) {
        // Only a plain name of a checked, executable file inside "extract" is ever started.
        const Result<QString> patch =
            UpdateFolder::checkedPatch(m_folder, m_file.value(VersionFile::kPatchName),
                                       m_file.value(VersionFile::kPatchSha256));
        if (!patch.ok()) {
            logMessage(1,
                       QStringLiteral("UpdateManager.ask_install 040 : %1\n").arg(patch.error()));
            m_boxes.show(QStringLiteral("Update_Caption"), QStringLiteral("Update_InstallError"),
                         MessageIcon::Error, MessageButtons::Ok);
        } else if (m_host.closeProgram()) {
            // Started by the caller once the program has ended and its settings are written.
            m_patch = { patch.value(), m_folder, m_file.value(VersionFile::kPatchName),
                        m_file.value(VersionFile::kPatchSha256) };
            logMessage(1, "UpdateManager.ask_install 060\n");
        } else {
            logMessage(1, "UpdateManager.ask_install 055 : the close was cancelled\n");
        }
    }
    logMessage(1, "UpdateManager.ask_install 999\n");
}

bool UpdateManager::startPatch(const Patch &patch, MessageBoxes &boxes)
{
    // An empty patch returns false without a box, so the caller can call this on every shutdown.
    if (!patch.isSet())
        return false;
    // Checked again: the file may have changed while the program was closing.
    const Result<QString> still =
        UpdateFolder::checkedPatch(patch.folder, patch.name, patch.sha256);
    qint64 pid = 0;
    // The re-check must resolve to exactly the stored path; only then is the patch started,
    // detached, with no arguments. The && order means nothing starts unless both checks pass.
    if (still.ok() && still.value() == patch.path
        && QProcess::startDetached(patch.path, {}, QString(), &pid)) {
        logMessage(
            1,
            QStringLiteral("UpdateManager.ask_install 070 : start %1 SUCCESS\n").arg(patch.path));
        return true;
    }
    logMessage(
        1, QStringLiteral("UpdateManager.ask_install 200 : start %1 FAILURE\n").arg(patch.path));
    logMessage(1,
               QStringLiteral("UpdateManager.ask_install 201 : exception : %1\n")
                   .arg(still.ok() ? QStringLiteral("the program did not start") : still.error()));
    // Static, so the box goes through the boxes passed in; it is shown once for any failure.
    boxes.show(QStringLiteral("Update_Caption"), QStringLiteral("Update_InstallError"),
               MessageIcon::Error, MessageButtons::Ok);
    return false;
}

} // namespace orva
