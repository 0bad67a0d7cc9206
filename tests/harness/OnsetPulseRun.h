// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Made answers (OnsetCorpus.h) through the program's real capture path on a PulseAudio server of
// the test's own. Each answer is played on the headphones of the one-clock layout, and a listener
// who repeats everything a constant time late puts it into the microphone: the capture class over
// the PulseAudio backend, the answer recorder beside its voice key and the onset finder take it
// as a run does, with the syllable start (when the headphones play the answer's frame 300 ms plus
// the listener's delay) placed on the input's timeline by the program's clock models. The truth
// comes from parec's recording of the one device: where the answer lies in the headphones' channel
// and in the microphone's, found by its own samples, plus the true onset's place in the answer,
// known by construction.

#include "OnsetCorpus.h"
#include "ParecRecording.h"
#include "PulseServer.h"
#include "SoundVerdict.h"
#include "WavBytes.h"
#include "audio/AnswerRecorder.h"
#include "audio/AudioSession.h"
#include "audio/ORVA_Wave.h"
#include "audio/ORVA_WaveInDevice.h"
#include "audio/OnsetFinder.h"
#include "audio/backends/pulse/PulseAudio.h"
#include "support/Clock.h"

#include <QTest>

#include <cmath>
#include <optional>
#include <vector>

namespace orva::test {

struct PulseOnsetOutcome
{
    std::optional<double> keyErrorMs; ///< the voice key against the truth; nothing: it did not fire
    AcousticOnset onset;
    /// The acoustic onset against the truth; nothing when undecided or not measured.
    std::optional<double> onsetErrorMs;
    /// The host or the server held the sound up around this answer, or the capture lost frames
    /// of it: the figures above say nothing about the finder.
    bool disrupted = false;
    QString note; ///< why the answer was not measured, for the log
};

struct PulseOnsetRun
{
    QString error; ///< why nothing could be measured (no server, no parec); empty otherwise
    std::vector<PulseOnsetOutcome> outcomes; ///< one per trial, in order
};

/// Where frame 0 of `played` lies in `recorded`: the lag within `range` frames of `expected` at
/// which the samples `from` … `from + length` of `played` correlate best with the recording (a
/// normalised correlation of 0.99 or more); nothing when none does.
inline std::optional<qint64> locatePlayed(const std::vector<qint16> &recorded,
                                          const std::vector<qint16> &played,
                                          qint64 from,
                                          qint64 length,
                                          qint64 expected,
                                          qint64 range)
{
    double own = 0;
    for (qint64 i = from; i < from + length; ++i)
        own += double(played[size_t(i)]) * played[size_t(i)];
    double best = 0;
    std::optional<qint64> at;
    for (qint64 lag = expected - range; lag <= expected + range; ++lag) {
        if (lag + from < 0 || lag + from + length > qint64(recorded.size()))
            continue;
        double cross = 0, other = 0;
        for (qint64 i = from; i < from + length; ++i) {
            const double r = recorded[size_t(lag + i)];
            cross += r * played[size_t(i)];
            other += r * r;
        }
        const double correlation = own > 0 && other > 0 ? cross / std::sqrt(own * other) : 0;
        if (correlation > best) {
            best = correlation;
            at = lag;
        }
    }
    return best >= 0.99 ? at : std::nullopt;
}

/// Plays `trials` one after the other (made with makeTrial(), syllable start 300 ms in) through
/// a server of its own whose listener answers `listenerMs` late; see the top of this file.
inline PulseOnsetRun runTrialsThroughPulse(const std::vector<Trial> &trials, int listenerMs = 150)
{
    PulseOnsetRun run;
    PulseServer server(PulseServer::Layout::OneClock, listenerMs);
    if (!server.isRunning()) {
        run.error = server.error();
        return run;
    }
    HostHoldWatch hostHolds; // this process held up, which the recording cannot see
    ParecRecording room(QStringLiteral("room.monitor"), kCorpusRate, 2,
                        server.filePath(QStringLiteral("room.raw")));
    if (!room.isRunning()) {
        run.error = QStringLiteral("parec did not start");
        return run;
    }
    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, QStringLiteral("headphones")));
    AudioSession *previous = AudioSession::setCurrent(&session);
    PulseAudioInput input(clock, QStringLiteral("voice.monitor"));
    ORVA_WaveInDevice capture(clock);
    AnswerRecorder recorder;
    capture.addListener(&recorder);
    qint64 acceptFrom = std::numeric_limits<qint64>::max();
    std::optional<qint64> keyFrame;
    capture.setOnsetFrameHandler([&](qint64 frame) {
        if (!keyFrame && frame >= acceptFrom)
            keyFrame = frame;
    });
    if (!session.startOutput().isOk() || !capture.startCapture(&input)) {
        capture.removeListener(&recorder);
        AudioSession::setCurrent(previous);
        run.error = QStringLiteral("the program's devices did not start");
        return run;
    }
    QTest::qWait(2000); // both streams run and their clock models settle

    const qint64 ms = kCorpusRate / 1000;
    // The program's syllable starts when the headphones play the answer's frame 300 ms plus the
    // listener's delay: the microphone then hears the answer's frame 300 ms, as makeTrial() puts
    // the syllable start, and the answer's pre-roll holds the room's noise as in a run.
    const qint64 syllableAt = (300 + listenerMs) * ms;
    const qint64 heardLate = qint64(listenerMs) * ms;
    struct Played
    {
        std::optional<qint64> startUs;
        qint64 syllableStartFrame = 0; // on the input's timeline
        std::optional<RecordedAnswer> answer;
        TrialSpan span;
    };
    std::vector<Played> played(trials.size());
    for (size_t t = 0; t < trials.size(); ++t) {
        const Trial &trial = trials[t];
        Played &p = played[t];
        ORVA_Wave wave;
        (void)wave.setFormat(kCorpusRate, 16);
        wave.appendBlock(
            WavBytes::samples16(QList<qint16>(trial.samples.begin(), trial.samples.end())));
        p.span.fromUs = clock.nowUs();
        wave.playAt(clock.nowUs() + 150'000);
        p.startUs = wave.playStartUs();
        const std::optional<qint64> syllableFrame = p.startUs
            ? capture.inputFrameAt(*p.startUs + syllableAt * 1'000'000 / kCorpusRate)
            : std::nullopt;
        const qint64 lengthUs = qint64(trial.samples.size()) * 1'000'000 / kCorpusRate;
        if (syllableFrame) {
            p.syllableStartFrame = *syllableFrame;
            keyFrame.reset();
            acceptFrom = *syllableFrame + 200 * ms; // as the run controller takes the voice key
            recorder.beginAnswer(*syllableFrame);
        }
        // The whole answer has reached the microphone when the listener has repeated it.
        QTest::qWait(int((150'000 + lengthUs) / 1000) + listenerMs + 300);
        if (syllableFrame) {
            if (keyFrame)
                recorder.markVoiceKey(*keyFrame);
            recorder.endAnswer(*syllableFrame + qint64(trial.samples.size()) - syllableAt
                               + heardLate);
            for (int i = 0; i < 100 && !p.answer; ++i) {
                p.answer = recorder.takeFinished();
                if (!p.answer)
                    QTest::qWait(10);
            }
        }
        p.span.toUs = clock.nowUs();
        p.span.flagged = !p.startUs || !syllableFrame;
    }
    QTest::qWait(500); // the last answer reaches the recording
    capture.stopCapture();
    capture.removeListener(&recorder);
    session.stopDevices();
    AudioSession::setCurrent(previous);
    room.stop();
    hostHolds.stop();

    std::vector<Disruption> disruptions = room.disruptions();
    const std::vector<Disruption> held = hostHolds.disruptions();
    disruptions.insert(disruptions.end(), held.begin(), held.end());
    const std::vector<qint16> heard = room.channel(0);
    const std::vector<qint16> spoken = room.channel(1);
    // The headphones play nothing but the answers: the first sound in their channel is the first
    // answer's frame 0, and each later one lies about as much later as the program played it
    // (a device runs some tens of ppm off the program clock: well within the search).
    qint64 firstHeard = 0;
    while (firstHeard < qint64(heard.size()) && heard[size_t(firstHeard)] == 0)
        ++firstHeard;
    if (firstHeard == qint64(heard.size()))
        firstHeard = -1;
    std::optional<qint64> firstStartUs;
    for (const Played &p : played)
        if (!firstStartUs && p.startUs)
            firstStartUs = p.startUs;
    for (size_t t = 0; t < trials.size(); ++t) {
        const Trial &trial = trials[t];
        const Played &p = played[t];
        PulseOnsetOutcome outcome;
        outcome.disrupted = disruptedSpan(p.span, disruptions);
        if (!p.startUs || !p.answer || !firstStartUs || firstHeard < 0) {
            outcome.note = QStringLiteral("the program did not time or record the answer");
            outcome.disrupted = outcome.disrupted || p.span.flagged;
            run.outcomes.push_back(outcome);
            continue;
        }
        if (p.answer->missingFrames > 0) {
            outcome.disrupted = true;
            outcome.note = QStringLiteral("%1 frames missing").arg(p.answer->missingFrames);
        } else if (outcome.disrupted) {
            outcome.note = QStringLiteral("held up within 7 s before or during the answer");
        }
        // The answer in the recording: in the headphones' channel, and in the microphone's a
        // listener later.
        const qint64 truthAt = trial.truthFrame - trial.firstFrame;
        const qint64 partFrom = std::max<qint64>(0, truthAt - 20 * ms);
        const qint64 partLength =
            std::min<qint64>(200 * ms, qint64(trial.samples.size()) - partFrom);
        const qint64 expected = firstHeard + (*p.startUs - *firstStartUs) * kCorpusRate / 1'000'000;
        const std::optional<qint64> heardAt =
            locatePlayed(heard, trial.samples, partFrom, partLength, expected, 50 * ms);
        const std::optional<qint64> spokenAt = heardAt
            ? locatePlayed(spoken, trial.samples, partFrom, partLength, *heardAt + listenerMs * ms,
                           60 * ms)
            : std::nullopt;
        if (!heardAt || !spokenAt) {
            outcome.note = QStringLiteral("the recording does not hold the answer whole");
            outcome.disrupted = true;
            run.outcomes.push_back(outcome);
            continue;
        }
        // The true onset after the syllable start, in frames of the one device.
        const qint64 truth = *spokenAt + truthAt - (*heardAt + syllableAt);
        const RecordedAnswer &answer = *p.answer;
        if (answer.voiceKeyFrame)
            outcome.keyErrorMs =
                double(*answer.voiceKeyFrame - p.syllableStartFrame - truth) * 1000 / kCorpusRate;
        if (!answer.voiceKeyFrame) {
            outcome.note = QStringLiteral("the voice key did not fire");
            run.outcomes.push_back(outcome);
            continue;
        }
        outcome.onset = OnsetFinder::find(answer.samples, answer.indexOf(answer.syllableStartFrame),
                                          answer.indexOf(*answer.voiceKeyFrame), kCorpusRate);
        if (outcome.onset.isDecided())
            outcome.onsetErrorMs =
                double(answer.firstFrame + outcome.onset.onsetSample - p.syllableStartFrame - truth)
                * 1000 / kCorpusRate;
        run.outcomes.push_back(outcome);
    }
    return run;
}

} // namespace orva::test
