// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AudioOutPlayback.h"

#include "audio/ORVA_Wave.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "records/ORVA_Date.h"
#include "records/StartupData.h"
#include "support/Clock.h"
#include "support/Languages.h"
#include "support/Logger.h"
#include "support/MessageBoxes.h"
#include "support/StringTable.h"
#include "support/TextIds.h"
#include "support/TimerService.h"

#include <algorithm>

namespace orva {

AudioOutPlayback::AudioOutPlayback(const StartupData &startup,
                                   const ORVA_Experiment &experiment,
                                   RunController &controller,
                                   const Clock &clock,
                                   MessageBoxes &boxes,
                                   TimerService &timers,
                                   View &view)
    : m_startup(startup)
    , m_experiment(experiment)
    , m_controller(controller)
    , m_clock(clock)
    , m_boxes(boxes)
    , m_hearingCheckTimer(timers.timer("hearing check",
                                       [this] {
                                           // The timer is stopped here as well as in onAudioEnd,
                                           // because onAudioEnd only stops it while the program
                                           // state counts as busy, and the tone is meant to end
                                           // the check once.
                                           m_hearingCheckTimer.stop();
                                           onAudioEnd();
                                       }))
    , m_view(view)
{ }

// A wave that still sounds is stopped before the unique pointer releases it with the object.
AudioOutPlayback::~AudioOutPlayback()
{
    if (m_wave)
        m_wave->stop();
}

std::optional<int> AudioOutPlayback::ageInYears(const ORVA_Date &birthday, const ORVA_Date &runDate)
{
    // A birth year of 0 says that no birthday was entered. Any other date counts by its numbers,
    // whether or not it is a day of the calendar (the default 0.0.1990 among them).
    if (birthday.year == 0)
        return std::nullopt;
    // For example, birthday 15.6.2000 and run date 14.6.2015 give 2015 − 2000 = 15; the month is
    // equal and day 14 < 15, so the birthday is not yet reached and the age is 14.
    int age = runDate.year - birthday.year;
    if (runDate.month < birthday.month
        || (runDate.month == birthday.month && runDate.day < birthday.day))
        --age;
    return age;
}

bool AudioOutPlayback::hearsAdultInstruction(const ORVA_Date &birthday, const ORVA_Date &runDate)
{
    const std::optional<int> age = ageInYears(birthday, runDate);
    // No birth year gives nothing, which counts as a child here; the age 14 from the example above
    // also gets the child's recording, since kAdultAge is 15.
    return age && *age >= kAdultAge;
}

QString AudioOutPlayback::instructionPath(const QString &mediaFolder, int language, bool adult)
{
    // For example, media folder M and an adult client give "M/<code>/adult_in.wav", where the code
    // comes from languageCode for the user-interface language.
    return QStringLiteral("%1/%2/%3")
        .arg(mediaFolder, languageCode(language),
             adult ? QStringLiteral("adult_in.wav") : QStringLiteral("child_in.wav"));
}

QString AudioOutPlayback::hearingCheckPath(const QString &mediaFolder)
{
    return mediaFolder + QStringLiteral("/Hoertest01.wav");
}

QString AudioOutPlayback::testTonePath(const QString &mediaFolder)
{
    return mediaFolder + QStringLiteral("/500Hz.wav");
}

double AudioOutPlayback::progressFraction(qint64 nowUs) const
{
    // A duration of 0, whether nothing was started, the file failed to load or the recording has
    // no samples, would divide by zero, so it counts as fully played.
    if (m_durationMs <= 0)
        return 1.0;
    // For example, a start at 1 000 000 µs, now 1 500 000 µs and a duration of 2000 ms give 500 ms
    // / 2000 ms = 0.25; the clamp keeps times before the start or after the end within 0 … 1.
    const double fraction = double(nowUs - m_startUs) / 1000.0 / double(m_durationMs);
    return std::clamp(fraction, 0.0, 1.0);
}

double AudioOutPlayback::progressFraction() const
{
    return progressFraction(m_clock.nowUs());
}

bool AudioOutPlayback::mayStart(const char *refusal) const
{
    // The program state alone decides; when it is not free, the caller's refusal text goes to the
    // log and nothing starts.
    if (isFree(m_controller.programState()))
        return true;
    logMessage(1, "%s", refusal);
    return false;
}

bool AudioOutPlayback::startPlaying(const QString &path, int missingText)
{
    // OtherAudio is set before the file is read; the failure branch below puts the state back to
    // Idle.
    m_controller.setProgramState(ProgramState::OtherAudio);
    // Assigning a new wave releases any previous one.
    m_wave = std::make_unique<ORVA_Wave>();
    if (!m_wave->loadFile(path)) {
        const StringTable &strings = m_startup.strings;
        m_boxes.show(strings.text(Text::kErrorTitle), strings.text(missingText), MessageIcon::Error,
                     MessageButtons::Ok);
        // Nothing would ever end this playback: no dialog is open and no timer runs. The empty
        // wave goes and the program is usable again.
        m_wave.reset();
        m_durationMs = 0;
        m_controller.setProgramState(ProgramState::Idle);
        m_view.stateChanged();
        return false;
    }
    // The duration and the start time feed progressFraction, and the duration also sets the
    // hearing check's timer.
    m_durationMs = m_wave->durationMs();
    m_startUs = m_clock.nowUs();
    (void)m_wave->play(false, false);
    return true;
}

void AudioOutPlayback::onStartInstruction()
{
    logMessage(1, "BEGIN: On Start Instruction\n");
    if (!mayStart("Exp is running; END\n"))
        return;
    // The comment typed so far is stored in the run's comment before the instruction dialog opens.
    m_view.storeComment();
    const ORVA_Proband &client = m_experiment.client();
    const QString path =
        instructionPath(m_experiment.folders().mediaFolder(), m_startup.uiLanguage,
                        hearsAdultInstruction(client.birthday(), client.runDate()));
    logMessage(1, QStringLiteral("Start Instruction %1\n").arg(path));
    // On failure, startPlaying has already shown the error and put the program back to idle, so
    // only the log line is left to write.
    if (!startPlaying(path, Text::kInstructionFileMissing)) {
        logMessage(1, "END  : On Start Instruction, no recording\n");
        return;
    }
    // The instruction has no timer; it plays until closing its dialog leads to onAudioEnd.
    m_view.openInstructionDialog();
    m_controller.panelText().setStateText(QString());
    m_view.stateChanged();
    logMessage(1, "END  : On Start Instruction\n");
}

void AudioOutPlayback::onStartAuditionTest()
{
    logMessage(1, "BEGIN: On Start Audition Test\n");
    if (!mayStart("   OSAT 10: Exp or AudioOut is running; END\n"))
        return;
    // Both notices are modal, so the tone starts only after the operator has closed them.
    m_view.showNotice(Text::kHearingAdvice);
    m_view.showNotice(Text::kHearingCheckAnnouncement);
    const QString path = hearingCheckPath(m_experiment.folders().mediaFolder());
    logMessage(1, QStringLiteral("   OSAT 20: Start Audition Test %1\n").arg(path));
    if (!startPlaying(path, Text::kHearingCheckFileMissing)) {
        logMessage(1, "END  : On Start Audition Test, no recording\n");
        return;
    }
    // A recording without samples still ends, at the next turn of the event loop.
    m_hearingCheckTimer.start(std::max<qint32>(1, m_durationMs));
    m_controller.panelText().setStateText(QString());
    m_view.stateChanged();
    logMessage(1, "END  : On Start Audition Test\n");
}

bool AudioOutPlayback::onStartAudioSetup()
{
    logMessage(1, "START: onSettingsAudioDialog\n");
    // Unlike the other two starts, this plays nothing; it only claims the TestAudio state, which
    // playTestTone requires.
    const bool free = mayStart("   Exp or AudioOut is running; END\n");
    if (free) {
        m_controller.setProgramState(ProgramState::TestAudio);
        m_view.stateChanged();
    }
    logMessage(1, "END: onSettingsAudioDialog\n");
    return free;
}

void AudioOutPlayback::playTestTone()
{
    if (m_controller.programState() != ProgramState::TestAudio)
        return;
    if (!m_wave) {
        // Kept even when the file could not be read: its messages come once per opening, and
        // an empty wave plays nothing.
        m_wave = std::make_unique<ORVA_Wave>();
        const QString path = testTonePath(m_experiment.folders().mediaFolder());
        if (!m_wave->loadFile(path))
            logMessage(1, QStringLiteral("   Audio set-up: no test tone in %1\n").arg(path));
        m_durationMs = m_wave->durationMs();
    }
    // Each call restarts the tone from its start and resets m_startUs, so progressFraction counts
    // from this click.
    m_wave->stop();
    m_startUs = m_clock.nowUs();
    (void)m_wave->play(false, false);
}

void AudioOutPlayback::onAudioEnd()
{
    // The state, the timer and the wave are touched only while audio output is busy; when nothing
    // plays, only the dialog is closed.
    if (isAudioOutputBusy(m_controller.programState())) {
        // Whatever ended it, the hearing check's timer must not end the next playback early.
        m_hearingCheckTimer.stop();
        if (m_wave) {
            m_wave->stop();
            // The wave is dropped, so wave() returns nullptr afterwards and the next start loads
            // its file again.
            m_wave.reset();
        }
        m_controller.setProgramState(ProgramState::Idle);
        m_view.menuSettings();
    }
    // This runs in every case, so the modeless dialog also goes when the playback had already
    // ended.
    m_view.closeModelessDialog();
}

} // namespace orva
