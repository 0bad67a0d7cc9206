// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated client of the noise-track benchmarks and what they print of its estimates.

#include <cmath>
#include <random>
#include <vector>

namespace orva::bench {

/// A client whose chance of a right answer at noise level L is p(L) = 1 / (1 + exp(s (L - T))),
/// T the level of 50 % right, s the slope per dB.
struct SimulatedListener
{
    double midpointDb = -12.0;
    double slopePerDb = 1.0;

    /// The level of 70.7 % right, which the two-down-one-up rule converges on.
    double pointOf707() const
    {
        return midpointDb + std::log(1.0 / std::sqrt(0.5) - 1.0) / slopePerDb;
    }
    /// One answer at `levelDb`: right with the chance p(L).
    bool answersRight(double levelDb, std::mt19937_64 &random) const
    {
        const double p = 1.0 / (1.0 + std::exp(slopePerDb * (levelDb - midpointDb)));
        return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
    }
};

/// Bias, standard deviation and root mean square of the errors of the estimates.
struct Spread
{
    double bias = 0;
    double sd = 0;
    double rms = 0;
};

inline Spread spreadOf(const std::vector<double> &errors)
{
    Spread spread;
    double sum = 0;
    double squares = 0;
    for (const double error : errors) {
        sum += error;
        squares += error * error;
    }
    const double n = static_cast<double>(errors.size());
    if (n > 0) {
        spread.bias = sum / n;
        spread.rms = std::sqrt(squares / n);
    }
    if (n > 1)
        spread.sd = std::sqrt((squares - n * spread.bias * spread.bias) / (n - 1));
    return spread;
}

} // namespace orva::bench
