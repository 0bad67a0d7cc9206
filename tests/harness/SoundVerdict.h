// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ParecRecording.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <limits>
#include <vector>

namespace orva::test {

/// One measurement of a sound test on the program clock: from when its sound was handed to the
/// output to when the program's verdict on it was known, and whether the program flagged it.
struct TrialSpan
{
    qint64 fromUs = 0;
    qint64 toUs = 0;
    bool flagged = false;
};

/// How the program's flags agree with the disruptions that the reference recordings saw. A flag
/// has a cause when a disruption came within the measurement or in the time before it that the
/// program's clock models take to settle again, or when the test itself made the fault there.
struct FlagJudgement
{
    int measurements = 0;
    int flags = 0;
    int flagsByDisruption = 0;
    int flagsByTheTestsFault = 0;
    std::vector<int> flagsWithoutCause; ///< the measurements, by index
    int disruptions = 0;
    int keptThoughDisrupted = 0; ///< not flagged though a disruption touched them
    qint64 worstLateUs = 0;
    qint64 disruptedUs = 0; ///< the disruptions' time, added up
    /// For each flag without a cause: its span and the nearest disruption, in s from the first
    /// measurement, for whoever reads a failure.
    QStringList withoutCause;

    QString summary() const
    {
        QStringList without;
        for (int i : flagsWithoutCause)
            without << QString::number(i);
        return QStringLiteral("%1 measurements, %2 flagged (%3 at a disruption the reference saw, "
                              "%4 at the test's own fault, %5 without a cause%6); the reference "
                              "saw %7 disruptions (%8 ms in all, the worst %9 ms late), %10 "
                              "measurements kept though one touched them")
                   .arg(measurements)
                   .arg(flags)
                   .arg(flagsByDisruption)
                   .arg(flagsByTheTestsFault)
                   .arg(flagsWithoutCause.size())
                   .arg(without.isEmpty() ? QString() : QStringLiteral(": ") + without.join(u' '))
                   .arg(disruptions)
                   .arg(disruptedUs / 1000)
                   .arg(double(worstLateUs) / 1000, 0, 'f', 1)
                   .arg(keptThoughDisrupted)
            + (withoutCause.isEmpty()
                   ? QString()
                   : QStringLiteral("; ") + withoutCause.join(QStringLiteral("; ")));
    }
};

/// The time after a disruption in which the program may still flag a measurement: its clock
/// models fit their line through the reports of the last six seconds, and a disruption in them
/// can make a model settle again or re-anchor until it has left them; one more second for a host
/// that stalls again meanwhile.
constexpr qint64 kResettleUs = 7'000'000;

/// Whether `span` lies within or shortly after one of `disruptions`.
bool disruptedSpan(const TrialSpan &span, const std::vector<Disruption> &disruptions);

/// Judges every flagged span against the `disruptions` the reference saw and the faults the test
/// made itself (`testFaults`, from when each began to when it ended).
FlagJudgement judgeFlags(const std::vector<TrialSpan> &spans,
                         const std::vector<Disruption> &disruptions,
                         const std::vector<Disruption> &testFaults = {});

/// Prints `text`, what a test saw against its reference, and appends it with the test's name to
/// the file ORVA_SOUND_REPORT names, if any: the test command prints them all at its end, passed
/// or not.
void reportAgainstTheReference(const QString &text);

/// Sound tests that could not judge: too few measurements on a host that stalled too much. The
/// test's main then ends with kUndecidedExitCode, which ctest shows as skipped.
int &undecidedTests();
constexpr int kUndecidedExitCode = 77;

/// Whether this runs in CI, where a sound server that does not start is a failure.
bool inContinuousIntegration();

} // namespace orva::test

/// Ends the test function as undecided: printed as SKIP, and the test binary is shown skipped by
/// ctest unless another function failed.
#define ORVA_SOUND_UNDECIDED(reason)                                                               \
    do {                                                                                           \
        ++orva::test::undecidedTests();                                                            \
        QSKIP(qPrintable(reason));                                                                 \
    } while (false)

/// A sound server or a tool the test needs is missing: undecided on a developer's machine, a
/// failure in CI.
#define ORVA_REQUIRE_SOUND(condition, reason)                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (orva::test::inContinuousIntegration())                                             \
                QFAIL(qPrintable(reason));                                                         \
            ORVA_SOUND_UNDECIDED(reason);                                                          \
        }                                                                                          \
    } while (false)

/// The main of a sound test: as QTEST_GUILESS_MAIN, with an undecided test shown as skipped.
#define ORVA_SOUND_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        return failed == 0 && orva::test::undecidedTests() > 0 ? orva::test::kUndecidedExitCode    \
                                                               : failed;                           \
    }
