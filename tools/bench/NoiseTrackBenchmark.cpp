// SPDX-License-Identifier: GPL-3.0-or-later
// How well the adaptive noise track finds a client's threshold: a simulated client whose chance of
// a right answer follows a logistic function of the noise level, p(L) = 1 / (1 + exp(s (L - T))),
// answers runs of 30 and 60 syllables. The track's threshold is compared with the level at which
// p = 70.7 %, L70 = T + ln(1 / 0.7071 - 1) / s, which the two-down-one-up rule converges on.
// Prints bias and spread of the estimates; asserts nothing.
//
//   orva_noise_track_benchmark [runs per row, default 5000] [seed, default 1]
#include "SimulatedListener.h"
#include "engine/AdaptiveNoiseTrack.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace orva;

namespace {

constexpr double kMidpointDb = -12.0; // T: the level of 50 % right

struct Row
{
    double slopePerDb = 0;
    int syllables = 0;
    int startOffsetDb = 0; // start relative to the 70.7 % point, rounded to whole dB
};

struct Figures
{
    double bias = 0;
    double sd = 0;
    double rms = 0;
    double noThreshold = 0; // share of runs without a threshold
    double reversals = 0; // mean per run
    double percentRight = 0;
};

double pointOf707(double slopePerDb)
{
    return bench::SimulatedListener { kMidpointDb, slopePerDb }.pointOf707();
}

Figures simulate(const Row &row, int runs, std::mt19937_64 &random)
{
    const double target = pointOf707(row.slopePerDb);
    const int start = static_cast<int>(std::lround(target)) + row.startOffsetDb;
    const bench::SimulatedListener client { kMidpointDb, row.slopePerDb };
    std::vector<double> estimates;
    int without = 0;
    long reversals = 0;
    long right = 0;
    for (int run = 0; run < runs; ++run) {
        AdaptiveNoiseTrack track(start);
        for (int k = 0; k < row.syllables; ++k) {
            const bool isRight = client.answersRight(track.levelDb(), random);
            right += isRight ? 1 : 0;
            track.record(isRight ? AdaptiveNoiseTrack::Answer::Right
                                 : AdaptiveNoiseTrack::Answer::Wrong);
        }
        reversals += track.reversals().size();
        if (const std::optional<double> threshold = track.thresholdDb())
            estimates.push_back(*threshold - target);
        else
            ++without;
    }
    Figures figures;
    const bench::Spread spread = bench::spreadOf(estimates);
    figures.bias = spread.bias;
    figures.sd = spread.sd;
    figures.rms = spread.rms;
    figures.noThreshold = double(without) / runs;
    figures.reversals = double(reversals) / runs;
    figures.percentRight = 100.0 * double(right) / (double(runs) * row.syllables);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? qMax(10, args[1].toInt()) : 5000;
    const unsigned seed = args.size() > 2 ? args[2].toUInt() : 1u;
    std::mt19937_64 random(seed);

    std::printf("Adaptive noise track: 2-down-1-up, 2 dB steps to the 4th reversal, then 1 dB;\n"
                "threshold = mean of an even number (>= 2) of reversals after the 4th.\n"
                "Simulated client p(L) = 1/(1+exp(s(L-T))), T = %.1f dB; %d runs per row, "
                "seed %u.\n"
                "Error = estimate - L70.7 (dB), over the runs that gave a threshold.\n\n",
                kMidpointDb, runs, seed);
    std::printf("%-9s %-9s %-9s %-7s %8s %8s %8s %11s %10s %8s\n", "s (1/dB)", "L70.7", "syllables",
                "start", "bias", "SD", "RMS", "no thresh.", "reversals", "% right");
    const std::vector<Row> rows = {
        { 0.4, 30, -4 },  { 0.4, 60, -4 },  { 1.0, 30, -4 },  { 1.0, 60, -4 },
        { 0.4, 30, -10 }, { 0.4, 60, -10 }, { 1.0, 30, -10 }, { 1.0, 60, -10 },
    };
    for (const Row &row : rows) {
        const Figures f = simulate(row, runs, random);
        std::printf("%-9.1f %-9.2f %-9d %+4d dB %8.2f %8.2f %8.2f %10.1f%% %10.1f %8.1f\n",
                    row.slopePerDb, pointOf707(row.slopePerDb), row.syllables, row.startOffsetDb,
                    f.bias, f.sd, f.rms, 100.0 * f.noThreshold, f.reversals, f.percentRight);
    }
    return 0;
}
