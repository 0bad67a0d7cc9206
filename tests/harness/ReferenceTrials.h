// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ParecRecording.h"
#include "PulseServer.h"
#include "SoundVerdict.h"
#include "WavBytes.h"
#include "audio/AudioSession.h"
#include "audio/ORVA_Wave.h"
#include "audio/ORVA_WaveInDevice.h"
#include "audio/backends/pulse/PulseAudio.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace orva::test {

/// The sample indices where a sound begins: the first sample whose magnitude reaches `magnitude`
/// after at least `quietFrames` below it.
std::vector<qint64>
soundOnsets(const std::vector<qint16> &samples, int magnitude, qint64 quietFrames);

/// What one session of trials measured beside what the recordings say, in ms. Index i is the
/// i-th sound; every list has one entry per sound that was both measured and recorded.
struct ReferenceResult
{
    QString error; ///< why nothing could be measured; empty when the trials ran
    int missed = 0; ///< sounds without an answer or without a start time from the program
    int flagged = 0; ///< measurements flagged for a glitch, left out of the lists below
    /// The sounds flagged: their measurement was touched by a fault the program noticed.
    std::vector<int> flaggedSounds;
    /// Of those, the ones flagged too (a fault the program noticed, not the listener).
    int missedAndFlagged = 0;
    qint64 glitches = 0;
    std::vector<double> trialMinutes; ///< when each sound started, from the first
    /// Reaction time by the program less the sound's own onset, and the truth beside it: the
    /// distance of the sound and its answer in the recordings, each read at its device's own rate
    /// on the program clock. Only one-clock set-ups know the truth absolutely; with two devices it
    /// is known up to a constant (two recordings that started at different moments), and
    /// `truthKnown` is false. A listener between two devices that never corrects itself makes its
    /// delay longer or shorter by their rates' difference: that is in the truth, and the errors
    /// must not drift.
    std::vector<double> measured;
    /// The sound of each entry of `measured`, by its index in `spans`.
    std::vector<int> measuredSounds;
    std::vector<double> truth;
    bool truthKnown = false;
    /// With two devices: the error of each against the two recordings put side by side by when
    /// parec's samples arrived, less the two sinks' configured latencies (a null sink's monitor
    /// delivers each sample that long before the sink plays it); empty when those are not known
    /// or changed during the trials. Their mean is the constant the lists above leave out.
    std::vector<double> alignedErrors;
    /// The time between one sound's start and the next by the program, less that between their
    /// onsets in the headphones' recording: how exactly each sound's start time is known.
    std::vector<double> startIntervalErrors;
    /// The same for the answers: the program's onset times against the microphone's recording.
    std::vector<double> answerIntervalErrors;
    /// When each sound left against when it was asked to leave: the interval between two sounds'
    /// scheduled times less that between their onsets in the headphones' recording (one entry
    /// per sound after the first), and the same from the first sound (one entry per sound,
    /// showing a drift over the session).
    std::vector<double> scheduleErrors;
    std::vector<double> scheduleErrorsFromFirst;
    /// The headphones' frames per second of the program clock, by parec's recording of them.
    double headphonesRate = 0;
    /// Frames in the two recordings of a two-device set-up (started and stopped together).
    std::pair<qint64, qint64> recordedFrames;
    /// Their frames per second of the program clock, by when parec's pieces arrived.
    std::pair<double, double> recordedRates;
    /// Every sound played, flagged or not, on the program clock; the disruptions that the
    /// recordings saw; the faults the test made itself; the median and longest time between two
    /// pieces of a recording (µs).
    std::vector<TrialSpan> spans;
    std::vector<Disruption> disruptions;
    std::vector<Disruption> testFaults;
    std::pair<qint64, qint64> pieceIntervalsUs;

    FlagJudgement judgement() const { return judgeFlags(spans, disruptions, testFaults); }

    /// The drift of the reaction times (ms a minute) that the devices' rates make real: with two
    /// devices a listener that never corrects itself shortens or lengthens its delay by their
    /// difference, which the recordings, read at their nominal rates, do not show. From when
    /// parec's pieces arrived, to a few hundredths of a ms a minute.
    double expectedDriftPerMinute() const
    {
        if (truthKnown || recordedRates.first <= 0 || recordedRates.second <= 0)
            return 0;
        const double nominalVoice = recordedRates.second > 46000 ? 48000 : 44100;
        return -(recordedRates.second / nominalVoice - recordedRates.first / 44100) * 60'000;
    }

    /// What is left of the errors after a straight line through them: jumps, wander, a first
    /// sound timed differently from the rest.
    std::vector<double> residuals() const
    {
        const std::vector<double> e = errors();
        double mt = 0, me = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            mt += trialMinutes[i] / e.size();
            me += e[i] / e.size();
        }
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            sxy += (trialMinutes[i] - mt) * (e[i] - me);
            sxx += (trialMinutes[i] - mt) * (trialMinutes[i] - mt);
        }
        const double slope = sxx > 0 ? sxy / sxx : 0;
        std::vector<double> r;
        for (size_t i = 0; i < e.size(); ++i)
            r.push_back(e[i] - me - slope * (trialMinutes[i] - mt));
        return r;
    }

    /// Error of each reaction time against the truth (up to the constant when it is not known,
    /// the constant then taken as the mean).
    std::vector<double> errors() const
    {
        std::vector<double> e;
        for (size_t i = 0; i < measured.size(); ++i)
            e.push_back(measured[i] - truth[i]);
        if (!truthKnown && !e.empty()) {
            double mean = 0;
            for (double v : e)
                mean += v / e.size();
            for (double &v : e)
                v -= mean;
        }
        return e;
    }
};

/// Prints how the program's flags agree with the disruptions that the recordings saw, with the
/// recordings' own pace, and returns the judgement.
FlagJudgement reportFlags(const ReferenceResult &result);

struct Figures
{
    double mean = 0;
    double sd = 0;
    double worst = 0; ///< largest magnitude
    double driftPerMinute = 0; ///< slope of a straight line through the values over time
    /// The median of the slopes between every two values at least three seconds apart: a drift
    /// that one value off the line (a flag a busy host made the program leave out next to it)
    /// does not tilt over a short session.
    double robustDriftPerMinute = 0;
    /// The standard error of the straight line's slope: how far the scatter of the values alone
    /// may tilt a drift over the time the values span (wide over a few seconds of a busy host).
    double driftStandardError = 0;
};

Figures figuresOf(const std::vector<double> &values, const std::vector<double> &minutes = {});

/// The program's devices of a trial: an output on the headphones and an input on the
/// microphone, by their device names.
struct TrialDevices
{
    std::function<std::unique_ptr<AudioOutput>(const Clock &, const QString &)> output;
    std::function<std::unique_ptr<AudioInput>(const Clock &, const QString &)> input;

    static TrialDevices pulse()
    {
        return { [](const Clock &clock, const QString &name) -> std::unique_ptr<AudioOutput> {
                    return std::make_unique<PulseAudioOutput>(clock, name);
                },
                 [](const Clock &clock, const QString &name) -> std::unique_ptr<AudioInput> {
                     return std::make_unique<PulseAudioInput>(clock, name);
                 } };
    }
};

/// The set-up of a server for runReferenceTrialsOn(): whether headphones and microphone share
/// one device clock (`room`), and the devices' rates.
struct TrialLayout
{
    bool oneClock = true;
    int earsRate = 44100;
    int voiceRate = 44100;
    /// The microphone listens to the headphones themselves (their monitor): the truth is 0.
    bool identity = false;
    /// Measurements the program kept that the trials go on for, past their time, when a busy
    /// host made it flag many: three times that time at the most.
    int wantedMeasurements = 0;
};

/// The trials of runReferenceTrials() on a server already set up as `layout` says, with the
/// program's devices made by `devices`; for PulseServer and PipeWireServer.
template<typename Server>
ReferenceResult runReferenceTrialsOn(Server &server,
                                     TrialLayout layout,
                                     const TrialDevices &devices,
                                     int seconds,
                                     int periodMs = 1100,
                                     int leadMs = 150,
                                     int faultSound = -1,
                                     int faultAfterMs = 150,
                                     const std::function<void(Server &)> &fault = {});

/// Sounds played through the program's output on a server of the given layout and answered by
/// its listener `listenerMs` late, timed by the program's capture, for `seconds`; beside them,
/// `parec` records the devices. A sound is scheduled to leave every `periodMs` and handed to the
/// output `leadMs` before its time, as the run controller does. `fault`, when given, is called
/// `faultAfterMs` after sound number `faultSound` (from 0) left, in its answer window. The
/// trials go on past `seconds` while fewer than `wantedMeasurements` were kept.
ReferenceResult runReferenceTrials(PulseServer::Layout layout,
                                   int seconds,
                                   int listenerMs = 300,
                                   int periodMs = 1100,
                                   int leadMs = 150,
                                   int faultSound = -1,
                                   int faultAfterMs = 150,
                                   const std::function<void(PulseServer &)> &fault = {},
                                   int wantedMeasurements = 0);

} // namespace orva::test
