// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs one made answer (OnsetCorpus.h) through the program's capture and onset finder, headless:
// the samples enter the real capture class as the sound server's thread hands them over, the
// voice key's onset comes back as the run controller takes it, and the answer recorder beside the
// voice key cuts the answer, with the syllable start and the voice key's trigger on its timeline.

#include "OnsetCorpus.h"
#include "audio/AnswerRecorder.h"
#include "audio/ORVA_WaveInDevice.h"
#include "audio/OnsetFinder.h"
#include "fakes/ExactAudioInput.h"
#include "fakes/ManualClock.h"

#include <QCoreApplication>

#include <chrono>
#include <optional>
#include <vector>

namespace orva::test {

struct TrialOutcome
{
    std::optional<qint64> triggerFrame; ///< the voice key's accepted onset, in input frames
    AcousticOnset onset; ///< the finder's, in the answer's samples
    qint64 answerFirstFrame = 0; ///< the input frame of the answer's sample 0
    double finderMs = 0; ///< the onset finder's time for the answer, for the benchmark's figures
};

/// The input frame that ExactAudioInput stamps with `us`.
inline qint64 frameOfStamp(const ExactAudioInput &input, qint64 us)
{
    qint64 frame = (us - input.startUs) * 44100 / 1'000'000;
    while (*input.frameTimeUs(frame) < us)
        ++frame;
    while (frame > 0 && *input.frameTimeUs(frame - 1) >= us)
        --frame;
    return frame;
}

/// The voice key's threshold is the program's default, -40 dBFS; the run controller takes the
/// first onset from 200 ms after the syllable start.
inline TrialOutcome runTrial(const Trial &trial)
{
    ManualClock clock;
    ExactAudioInput input;
    ORVA_WaveInDevice device(clock);
    AnswerRecorder recorder;
    TrialOutcome outcome;
    if (!device.startCapture(&input))
        return outcome;
    device.setTap(&recorder);
    const qint64 acceptFromUs = *input.frameTimeUs(trial.syllableStartFrame + 200 * 44100 / 1000);
    device.setOnsetHandler([&](qint64 us) {
        if (!outcome.triggerFrame && us >= acceptFromUs)
            outcome.triggerFrame = frameOfStamp(input, us);
    });
    // In the server's periods of 10 ms; the answer begins when its syllable has left.
    const qint64 period = 441;
    for (qint64 i = 0; i < qint64(trial.samples.size()); i += period) {
        if (trial.firstFrame + i >= trial.syllableStartFrame && !recorder.isAnswerOpen())
            recorder.beginAnswer(trial.syllableStartFrame);
        input.deliver(trial.firstFrame + i, trial.samples.data() + i,
                      std::min<qint64>(period, qint64(trial.samples.size()) - i));
    }
    QCoreApplication::processEvents();
    if (outcome.triggerFrame)
        recorder.markVoiceKey(*outcome.triggerFrame);
    recorder.endAnswer(trial.firstFrame + qint64(trial.samples.size()));
    device.setTap(nullptr);
    device.stopCapture();

    const std::optional<RecordedAnswer> answer = recorder.takeFinished();
    if (!answer || !answer->voiceKeyFrame)
        return outcome;
    outcome.answerFirstFrame = answer->firstFrame;
    const auto started = std::chrono::steady_clock::now();
    outcome.onset = OnsetFinder::find(answer->samples, answer->indexOf(answer->syllableStartFrame),
                                      answer->indexOf(*answer->voiceKeyFrame), 44100);
    outcome.finderMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    return outcome;
}

} // namespace orva::test
