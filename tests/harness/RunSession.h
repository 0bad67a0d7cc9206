// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/ORVA_Wave.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "engine/RunSound.h"
#include "fakes/RecordingMessageBoxes.h"
#include "support/Clock.h"
#include "support/StringTable.h"
#include "support/TimerHost.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <QTimerEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orva::test {

/// One syllable as it was handed to the output: the measurement it was for and when it was to
/// leave, on the program clock.
struct Presentation
{
    int measurement = -1;
    qint64 dueUs = 0;
    /// Asked to leave at dueUs (the run's syllables after its first); else played at once.
    bool scheduled = false;
};

/// The run controller's world in real time, as the main window gives it: real timers, the run's
/// sound with its capture, nothing painted.
class RealTimeRunOutput final : public QObject, public RunControllerOutput
{
public:
    RealTimeRunOutput(RunSound &sound, const ORVA_Experiment &experiment, const Clock &clock)
        : m_sound(sound)
        , m_experiment(experiment)
        , m_clock(clock)
    { }

    /// Called after each syllable was handed to the output.
    std::function<void(const Presentation &)> onPresented;
    std::vector<Presentation> presentations;

    std::optional<qint64> play(ORVA_Wave &wave) override
    {
        return presented(m_sound.play(wave), m_clock.nowUs(), false);
    }
    std::optional<qint64> playAt(ORVA_Wave &wave, qint64 startUs) override
    {
        return presented(m_sound.playAt(wave, startUs), startUs, true);
    }
    bool isSoundSettled() const override { return m_sound.isSettled(); }
    bool isListening() const override { return m_sound.isListening(); }
    qint64 audioGlitchCount() const override { return m_sound.glitchCount(); }
    TimerService &timers() override { return m_timers; }
    bool saveRun() override { return false; }

private:
    std::optional<qint64> presented(std::optional<qint64> startUs, qint64 dueUs, bool scheduled)
    {
        presentations.push_back({ m_experiment.sequence().currentIndex(), dueUs, scheduled });
        if (onPresented)
            onPresented(presentations.back());
        return startUs;
    }

    TimerHost m_timers; ///< real Qt timers, as the window's
    RunSound &m_sound;
    const ORVA_Experiment &m_experiment;
    const Clock &m_clock;
};

/// A run controller in real time on the demo installation in German, as the main window drives
/// it: the run's sound on `session` with its onsets going to the controller, the output with
/// real timers, the boxes recorded.
struct RealTimeRun
{
    RealTimeRun(const Clock &clock, AudioSession &session, const QString &demo)
        : sound(clock, [this](qint64 onsetUs) { run.onAudioInput(onsetUs); })
        , output(sound, experiment, clock)
        , run(experiment, output, clock, boxes, StringTable::german())
    {
        experiment.setFolders(DataFolders(demo));
        experiment.setLanguage(DE_DE, true, false);
        sound.setSession(&session);
    }

    RecordingMessageBoxes boxes;
    ORVA_Experiment experiment;
    /// Its onsets reach the run only once the capture is started, after construction.
    RunSound sound;
    RealTimeRunOutput output;
    RunController run;
};

} // namespace orva::test
