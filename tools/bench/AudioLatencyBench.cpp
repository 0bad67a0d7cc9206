// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly the program times a reaction, against recordings made by parec outside the
// program: sounds played through the program's output on a PulseAudio server of its own, whose
// listener repeats everything 300 ms late and never corrects its delay, and answered through the
// program's capture. Prints, for one set-up, the error of the reaction times (mean, SD, worst,
// drift a minute) beside the error of the sound start times and of the syllables' leaving
// against their scheduled times.
// The set-ups pipewire and pipewire-pulse run the one-device set-up on a PipeWire of their own
// (pipewire, wireplumber, pipewire-pulse), through the native backend or through libpulse.
//   orva_audio_latency_bench one-clock|one-clock-48k|two-devices|48k|pipewire|pipewire-pulse
//                            [seconds, default 600]
#include "PipeWireServer.h"
#include "ReferenceTrials.h"
#include "audio/backends/pipewire/PipeWireAudio.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace orva;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With no argument the one-clock set-up runs; any further arguments are read only when a
    // set-up name is given first.
    const char *name = argc > 1 ? argv[1] : "one-clock";
    test::PulseServer::Layout layout = test::PulseServer::Layout::OneClock;
    // These two flags are kept apart from the layout because they later choose the server that is
    // started and which audio backend the trials use, not only the layout.
    const bool pipeWire = std::strcmp(name, "pipewire") == 0;
    const bool pipeWirePulse = std::strcmp(name, "pipewire-pulse") == 0;
    if (pipeWire || pipeWirePulse)
        layout = test::PulseServer::Layout::OneClock;
    else if (std::strcmp(name, "two-devices") == 0)
        layout = test::PulseServer::Layout::TwoDevices;
    else if (std::strcmp(name, "48k") == 0)
        layout = test::PulseServer::Layout::Voice48k;
    else if (std::strcmp(name, "one-clock-48k") == 0)
        layout = test::PulseServer::Layout::OneClock48k;
    else if (std::strcmp(name, "one-clock") != 0) {
        std::fprintf(stderr,
                     "usage: %s one-clock|one-clock-48k|two-devices|48k|pipewire|pipewire-pulse "
                     "[seconds]\n",
                     argv[0]);
        return 2;
    }
    // The run time has a floor of 10 seconds. For example, "5" or a non-numeric argument (which
    // atoi reads as 0) both become 10.
    const int seconds = argc > 2 ? std::max(10, atoi(argv[2])) : 600;
    test::ReferenceResult result;
    if (pipeWire || pipeWirePulse) {
        // The server object lives until the end of this block, so its processes stay up for the
        // whole trial run. If it did not start, its error is printed and the program exits with 1
        // before any trial.
        test::PipeWireServer server(300);
        if (!server.isRunning()) {
            std::fprintf(stderr, "audio latency bench %s: %s\n", name, qPrintable(server.error()));
            return 1;
        }
        // The pulse factories are the default, so pipewire-pulse reaches the PipeWire server
        // through libpulse. Only "pipewire" swaps in factories that build the native PipeWire
        // input and output on the same clock and device name.
        test::TrialDevices devices = test::TrialDevices::pulse();
        if (pipeWire)
            devices = {
                [](const Clock &clock, const QString &device) -> std::unique_ptr<AudioOutput> {
                    return std::make_unique<PipeWireAudioOutput>(clock, device);
                },
                [](const Clock &clock, const QString &device) -> std::unique_ptr<AudioInput> {
                    return std::make_unique<PipeWireAudioInput>(clock, device);
                }
            };
        // The server type is given explicitly, and the trial layout is default-constructed,
        // whatever layout was picked above.
        result = test::runReferenceTrialsOn<test::PipeWireServer>(server, test::TrialLayout(),
                                                                  devices, seconds);
    } else {
        // For the other set-ups, the trials start their own PulseAudio server from the chosen
        // layout.
        result = test::runReferenceTrials(layout, seconds);
    }
    // When the trials report an error, no figures are printed at all.
    if (!result.error.isEmpty()) {
        std::fprintf(stderr, "audio latency bench %s: %s\n", name, qPrintable(result.error));
        return 1;
    }
    const std::vector<double> errors = result.errors();
    // Only the reaction-time errors are passed their trial minutes here, which is what lets
    // figuresOf give a drift per minute. The figures built on the next three lines print no drift.
    const test::Figures rt = test::figuresOf(errors, result.trialMinutes);
    const test::Figures residual = test::figuresOf(result.residuals());
    const test::Figures starts = test::figuresOf(result.startIntervalErrors);
    const test::Figures answers = test::figuresOf(result.answerIntervalErrors);
    // The sound count adds back the missed and flagged sounds, which are absent from the error
    // list. The minutes come from the last trial's minute, or 0 when there were no trials.
    std::printf("set-up %s: %d sounds in %.1f min, %d missed, %d flagged for a glitch (%lld "
                "glitches)\n",
                name, int(errors.size()) + result.flagged + result.missed,
                result.trialMinutes.empty() ? 0.0 : result.trialMinutes.back(), result.missed,
                result.flagged, static_cast<long long>(result.glitches));
    // The mean is printed only when the true timing is known. Otherwise only the spread and drift
    // are meaningful.
    if (result.truthKnown) {
        std::printf("  reaction time error:   mean %7.3f ms  SD %6.3f ms  worst %7.3f ms  drift "
                    "%7.3f ms/min\n",
                    rt.mean, rt.sd, rt.worst, rt.driftPerMinute);
    } else {
        // Two recordings that began at different moments know the truth up to a constant.
        std::printf("  reaction time error:   mean (unknown constant)  SD %6.3f ms  worst %7.3f ms "
                    "from the mean  drift %7.3f ms/min\n",
                    rt.sd, rt.worst, rt.driftPerMinute);
        // The aligned comparison is printed only when the trials produced aligned errors.
        if (!result.alignedErrors.empty()) {
            const test::Figures aligned = test::figuresOf(result.alignedErrors);
            std::printf("  against the recordings aligned by parec's arrivals less the sinks' "
                        "latencies: mean %7.3f ms  SD %6.3f ms  worst %7.3f ms\n",
                        aligned.mean, aligned.sd, aligned.worst);
        }
        std::printf("  the devices' rates by parec over the program clock: %.2f and %.2f frames/s; "
                    "the listener's delay drifts by %.3f ms/min\n",
                    result.recordedRates.first, result.recordedRates.second,
                    result.expectedDriftPerMinute());
    }
    std::printf("  error less drift:      SD %6.3f ms  worst %7.3f ms\n", residual.sd,
                residual.worst);
    std::printf("  sound start error (interval to the next, against the headphones' recording): "
                "mean %7.3f ms  SD %6.3f ms  worst %7.3f ms\n",
                starts.mean, starts.sd, starts.worst);
    std::printf("  answer time error (interval to the next, against the microphone's recording): "
                "mean %7.3f ms  SD %6.3f ms  worst %7.3f ms\n",
                answers.mean, answers.sd, answers.worst);
    const test::Figures schedule = test::figuresOf(result.scheduleErrors);
    // These are errors counted from the first sound. Passing trialMinutes gives their drift, which
    // the loop below uses.
    const test::Figures fromFirst =
        test::figuresOf(result.scheduleErrorsFromFirst, result.trialMinutes);
    std::printf("  syllable start against its schedule (interval to the one before, headphones' "
                "recording): mean %7.3f ms  SD %6.3f ms  worst %7.3f ms\n",
                schedule.mean, schedule.sd, schedule.worst);
    std::printf("  syllable start against its schedule (from the first sound): mean %7.3f ms  SD "
                "%6.3f ms  worst %7.3f ms  drift %7.3f ms/min\n",
                fromFirst.mean, fromFirst.sd, fromFirst.worst, fromFirst.driftPerMinute);
    std::vector<double> scheduleResiduals;
    // Adding t / n for every minute gives their mean. The max with 1 keeps an empty list from
    // dividing by zero, and the mean then stays 0.
    double meanMinute = 0;
    for (double t : result.trialMinutes)
        meanMinute += t / std::max<size_t>(1, result.trialMinutes.size());
    // This removes a straight line through the mean minute and mean error. For example, with mean
    // 1.0 ms, drift 0.2 ms/min and mean minute 5, an error of 1.5 ms at minute 7 leaves 1.5 − 1.0
    // − 0.4 = 0.1 ms. The loop reads trialMinutes at the same index, so every schedule error needs
    // a minute at its position.
    for (size_t i = 0; i < result.scheduleErrorsFromFirst.size(); ++i)
        scheduleResiduals.push_back(result.scheduleErrorsFromFirst[i] - fromFirst.mean
                                    - fromFirst.driftPerMinute
                                        * (result.trialMinutes[i] - meanMinute));
    const test::Figures scheduleResidual = test::figuresOf(scheduleResiduals);
    std::printf("  the same less a straight line: SD %6.3f ms  worst %7.3f ms\n",
                scheduleResidual.sd, scheduleResidual.worst);
    std::printf("  (recordings read at their devices' own rates on the program clock, from when "
                "parec's pieces arrived: headphones %.3f frames/s)\n",
                result.headphonesRate);
    // Even with all figures printed, a single missed sound makes the exit code 1.
    return result.missed == 0 ? 0 : 1;
}
