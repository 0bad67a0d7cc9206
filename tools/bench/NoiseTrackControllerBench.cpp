// SPDX-License-Identifier: GPL-3.0-or-later
// The adaptive noise track as a run presents it: a simulated client drives the run controller
// headless (a manual clock, recorded outputs, the name tables as material) through training runs
// of 30 and 60 syllables. Its chance of a right answer at the level of each presentation is
// p(L) = 1 / (1 + exp(s (L - T))); a right answer is a voice onset after 600 ms, a wrong one the
// operator's Space on it. Prints bias and spread of the runs' thresholds (from the run model, as
// the run file stores them) against the 70.7 % point; asserts nothing.
//
//   orva_noise_track_controller_bench [runs per row, default 300] [seed, default 1]
#include "SimulatedListener.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "fakes/ManualClock.h"
#include "fakes/RecordingMessageBoxes.h"
#include "fakes/ScriptedRunOutput.h"
#include "support/StringTable.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace orva;
using namespace orva::test;

namespace {

constexpr double kMidpointDb = -12.0;

struct Figures
{
    double bias = 0;
    double sd = 0;
    double noThreshold = 0;
    double percentRight = 0;
    int syllables = 0;
};

double pointOf707(double slopePerDb)
{
    return bench::SimulatedListener { kMidpointDb, slopePerDb }.pointOf707();
}

Figures simulate(double slopePerDb, int repetitions, int runs, std::mt19937_64 &random)
{
    const double target = pointOf707(slopePerDb);
    const bench::SimulatedListener listener { kMidpointDb, slopePerDb };
    ManualClock clock;
    ScriptedRunOutput output { clock };
    RecordingMessageBoxes boxes;
    ORVA_Experiment experiment;
    RunController controller { experiment, output, clock, boxes, StringTable::german() };
    controller.setEvents(&output);
    RunFileRules rules;
    rules.saveMode = { FileRule::Never, FileRule::Never, FileRule::Never }; // nothing to ask
    controller.setFileRules(rules);
    experiment.setLanguage(DE_DE, false, false);
    experiment.material().createSyllableLists();
    ORVA_Proband &client = experiment.client();
    client.setNoiseOn(true);
    client.setAdaptiveNoise(true);
    client.setRepetitions(repetitions);
    // Each run starts where the next training of this client would: 4 dB below the 70.7 % point.
    client.setNoiseLevel(int(std::lround(target)) - AdaptiveNoiseTrack::kStartBelowThresholdDb);

    std::vector<double> errors;
    int without = 0;
    long right = 0;
    long presented = 0;
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        controller.onStartTraining();
        output.advanceMs(2250);
        figures.syllables = experiment.sequence().count();
        while (controller.programState() == ProgramState::WaitForAudio) {
            const double level = experiment.adaptiveNoise().levelDb().value_or(0);
            const bool isRight = listener.answersRight(level, random);
            clock.setUs(controller.syllableStartUs() + 600'000);
            controller.onAudioInput(clock.nowUs());
            if (!isRight)
                controller.onWrongReaction();
            right += isRight ? 1 : 0;
            ++presented;
            output.advanceMs(output.msUntil("wait"));
        }
        if (const std::optional<double> threshold = experiment.adaptiveNoise().thresholdDb())
            errors.push_back(*threshold - target);
        else
            ++without;
    }
    const bench::Spread spread = bench::spreadOf(errors);
    figures.bias = spread.bias;
    figures.sd = spread.sd;
    figures.noThreshold = double(without) / runs;
    figures.percentRight = presented ? 100.0 * double(right) / double(presented) : 0;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? qMax(10, args[1].toInt()) : 300;
    const unsigned seed = args.size() > 2 ? args[2].toUInt() : 1u;
    std::mt19937_64 random(seed);
    std::printf("Adaptive noise track through the run controller (headless, simulated client\n"
                "p(L) = 1/(1+exp(s(L-T))), T = %.1f dB, start 4 dB below L70.7); %d runs per row,"
                " seed %u.\n\n",
                kMidpointDb, runs, seed);
    std::printf("%-9s %-9s %-9s %8s %8s %11s %8s\n", "s (1/dB)", "L70.7", "syllables", "bias", "SD",
                "no thresh.", "% right");
    for (const double slope : { 0.4, 1.0 }) {
        for (const int repetitions : { 5, 10 }) {
            const Figures f = simulate(slope, repetitions, runs, random);
            std::printf("%-9.1f %-9.2f %-9d %8.2f %8.2f %10.1f%% %8.1f\n", slope, pointOf707(slope),
                        f.syllables, f.bias, f.sd, 100.0 * f.noThreshold, f.percentRight);
        }
    }
    return 0;
}
