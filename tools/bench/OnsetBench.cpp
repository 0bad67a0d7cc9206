// SPDX-License-Identifier: GPL-3.0-or-later
// The onset finder against answers whose onset is known by construction (tests/audio/
// OnsetCorpus.h): every clean syllable of a folder at voice levels from -6 to -36 dBFS, in room
// noise at 40, 30 and 20 dB SNR, and with a breath or a click before the voice, run through the
// capture class headless. Prints, per level and SNR, per syllable class, per detected kind, per
// level, SNR and kind and per syllable at each SNR, the error of the voice key and of the acoustic
// onset against the truth, and the onset finder's time per answer.
//   tools/bench/onset-corpus.sh <folder> && orva_onset_bench <folder>
// With ORVA_ONSET_BENCH_VERBOSE set, every answer the finder misses by more than 3 ms is listed;
// a second argument keeps the syllables whose name holds it.
//   orva_onset_bench --pulse <folder> [name]
// plays a handful of answers (three syllables of the first voice of each language, one for each
// level at 20 dB SNR, or those named) through the real capture path on a PulseAudio server of its
// own, against parec's recording of its one device (OnsetPulseRun.h of the test harness).
#include "OnsetTrialRun.h"
#ifdef ORVA_ONSET_BENCH_PULSE
#include "OnsetPulseRun.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

using namespace orva;
using namespace orva::test;

namespace {

/// Errors in ms of one group of answers.
struct Figures
{
    // Errors are in milliseconds, positive when late; the signed difference in frames is divided
    // by 44.1 frames per ms at 44,100 Hz.
    std::vector<double> voiceKey;
    std::vector<double> onset;
    // This counts every answer added, including those with no voice key trigger or no decided
    // onset. The printed percentages divide by this count.
    int answers = 0;
    int undecided = 0;
    int within3Ms = 0;

    void add(const Trial &trial, const TrialOutcome &outcome)
    {
        ++answers;
        // An answer without a trigger frame still counts in answers but adds nothing to voiceKey.
        if (outcome.triggerFrame)
            voiceKey.push_back(double(*outcome.triggerFrame - trial.truthFrame) / 44.1);
        // An undecided answer keeps its voice key error but adds no onset error and does not count
        // toward within3Ms.
        if (!outcome.onset.isDecided()) {
            ++undecided;
            return;
        }
        // The onset sample is counted from the answer's first frame. For example, a first frame of
        // 1000, an onset sample of 441 and truth at 1397 give (1441 − 1397) / 44.1 ≈ 1.0 ms late.
        const double error =
            double(outcome.answerFirstFrame + outcome.onset.onsetSample - trial.truthFrame) / 44.1;
        onset.push_back(error);
        within3Ms += std::abs(error) <= 3 ? 1 : 0;
    }
};

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    // An empty list gives NaN, so a group with no values prints nan instead of 0.
    return values.empty() ? NAN : sum / double(values.size());
}

double deviation(const std::vector<double> &values)
{
    const double m = mean(values);
    double sum = 0;
    for (double v : values)
        sum += (v - m) * (v - m);
    // This is the sample standard deviation, dividing by n − 1. It is NaN with fewer than two
    // values.
    return values.size() < 2 ? NAN : std::sqrt(sum / double(values.size() - 1));
}

void printHeader(const char *what)
{
    std::printf("\n%-28s %5s | %9s %8s | %9s %8s %7s %7s\n", what, "n", "key mean", "key sd",
                "onset mean", "onset sd", "<=3 ms", "undec.");
}

void printRow(const std::string &name, const Figures &f)
{
    std::printf("%-28s %5d | %9.2f %8.2f | %10.2f %8.2f %6.1f%% %6.1f%%\n", name.c_str(), f.answers,
                mean(f.voiceKey), deviation(f.voiceKey), mean(f.onset), deviation(f.onset),
                100.0 * f.within3Ms / std::max(1, f.answers),
                100.0 * f.undecided / std::max(1, f.answers));
}

#ifdef ORVA_ONSET_BENCH_PULSE
// Each selected syllable gives four trials, one per level, all at 20 dB SNR. The trials pass
// through the PulseAudio run first and then again headless, so each printed line sets the real
// capture path against the finder alone.
int runThroughPulse(const std::vector<CleanSyllable> &syllables, bool named)
{
    const double levels[] = { -6, -16, -26, -36 };
    std::vector<Trial> trials;
    std::vector<double> trialLevels;
    std::vector<QString> names;
    // As in the headless grid, setup.seed takes the value before the increment, while the delay
    // below uses the value after it. The first trial therefore gets seed 1 and a delay computed
    // from 2.
    unsigned seed = 1;
    for (const CleanSyllable &clean : syllables) {
        // Without a name: pa, ta and ga of the first voice of each language.
        if (!named
            && (!clean.name.contains(QStringLiteral("_m1_"))
                || !QStringList(
                        { QStringLiteral("pa"), QStringLiteral("ta"), QStringLiteral("ga") })
                        .contains(clean.syllable)))
            continue;
        for (double level : levels) {
            TrialSetup setup;
            setup.levelDb = level;
            setup.snrDb = 20;
            setup.seed = seed++;
            // For example, seed 2 gives 2 × 7919 % 13200 = 2638, so the delay is 15400 + 2638 =
            // 18038 frames, about 409 ms.
            setup.delayFrames = 350 * 44 + qint64(seed * 7919 % 13200);
            trials.push_back(makeTrial(clean, setup, 0));
            trialLevels.push_back(level);
            names.push_back(clean.name);
        }
    }
    // The estimate allows 2.7 s per answer plus 4 s, in integer arithmetic; 12 answers give 324 /
    // 10 + 4 = 36 s.
    std::printf("%zu answers at 20 dB SNR through a PulseAudio server of its own (about %zu s)\n",
                trials.size(), trials.size() * 27 / 10 + 4);
    const PulseOnsetRun run = runTrialsThroughPulse(trials);
    if (!run.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(run.error));
        return 1;
    }
    // Levels are keyed as integers, so the rows print from −36 up to −6 dBFS. The stored pointers
    // point into run.outcomes, which outlives the map.
    std::map<int, std::vector<std::pair<const PulseOnsetOutcome *, double>>> byLevel;
    for (size_t i = 0; i < run.outcomes.size(); ++i) {
        const PulseOnsetOutcome &o = run.outcomes[i];
        // The same answer headless: what the finder alone makes of it.
        const TrialOutcome headless = runTrial(trials[i]);
        // An undecided headless onset gives NaN here.
        const double headlessMs = headless.onset.isDecided()
            ? double(headless.answerFirstFrame + headless.onset.onsetSample - trials[i].truthFrame)
                / 44.1
            : NAN;
        std::printf("%-16s %4g dBFS: voice key %+8.2f ms, acoustic onset %+7.2f ms %s (headless "
                    "%+.2f ms)%s\n",
                    qPrintable(names[i]), trialLevels[i], o.keyErrorMs.value_or(NAN),
                    o.onsetErrorMs.value_or(NAN), qPrintable(onsetKindName(o.onset.kind)),
                    headlessMs, o.disrupted ? " (disrupted)" : "");
        byLevel[int(trialLevels[i])].push_back({ &o, headlessMs });
    }
    std::printf("\n%-10s %5s %9s | %9s %8s %7s %7s | %10s | %s\n", "level", "n", "key mean",
                "onset mean", "onset sd", "<=3 ms", "undec.", "|- headl.|", "disrupted");
    for (const auto &[level, outcomes] : byLevel) {
        std::vector<double> key, onset, apart;
        int within = 0, undecided = 0, disrupted = 0, judged = 0;
        for (const auto &[o, headlessMs] : outcomes) {
            // Disrupted answers are left out of every figure of the row and only counted, so
            // judged is the divisor for the percentages.
            if (o->disrupted) {
                ++disrupted;
                continue;
            }
            ++judged;
            if (o->keyErrorMs)
                key.push_back(*o->keyErrorMs);
            if (!o->onsetErrorMs) {
                ++undecided;
                continue;
            }
            onset.push_back(*o->onsetErrorMs);
            apart.push_back(std::abs(*o->onsetErrorMs - headlessMs));
            within += std::abs(*o->onsetErrorMs) <= 3 ? 1 : 0;
        }
        std::printf("%4d dBFS  %5d %9.2f | %10.2f %8.2f %6.1f%% %6.1f%% | %10.2f | %d\n", level,
                    judged, mean(key), mean(onset), deviation(onset),
                    100.0 * within / std::max(1, judged), 100.0 * undecided / std::max(1, judged),
                    mean(apart), disrupted);
    }
    return 0;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The option is removed by shifting argv, so the folder is argv[1] and the optional name is
    // argv[2] in both modes.
    const bool pulse = argc >= 2 && QByteArray(argv[1]) == "--pulse";
    if (pulse) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s [--pulse] <folder of clean syllables (onset-corpus.sh)> [name]\n",
                     argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<CleanSyllable> syllables;
    for (const QFileInfo &file : folder.entryInfoList({ QStringLiteral("*.wav") }, QDir::Files)) {
        // The syllable is the part of the base name after its last underscore; for example,
        // x_m1_pa gives pa.
        const QString syllable = file.completeBaseName().section(QLatin1Char('_'), -1);
        // A second argument keeps only files whose base name contains it as a substring.
        if (argc > 2 && !file.completeBaseName().contains(QString::fromLocal8Bit(argv[2])))
            continue;
        // Files for which readCleanSyllable returns nothing are skipped without a message.
        if (auto clean = readCleanSyllable(file.filePath(), file.completeBaseName(), syllable))
            syllables.push_back(std::move(*clean));
    }
    if (syllables.empty()) {
        std::fprintf(stderr, "no 44,100 Hz syllables in %s\n", argv[1]);
        return 1;
    }

    // The PulseAudio mode returns here and never runs the headless grid below.
    if (pulse) {
#ifdef ORVA_ONSET_BENCH_PULSE
        return runThroughPulse(syllables, argc > 2);
#else
        std::fprintf(stderr, "built without the PulseAudio backend\n");
        return 2;
#endif
    }

    const double levels[] = { -6, -16, -26, -36 };
    const double ratios[] = { 40, 30, 20 };
    // Negating both numbers makes the map print −6 dBFS first and, within a level, 40 dB SNR
    // before 20 dB.
    std::map<std::pair<int, int>, Figures> byLevel; // (-level, -snr)
    std::map<std::string, Figures> byClass, byKind, byExtra, bySyllable, byLevelKind;
    std::vector<double> finderMs;
    Figures atLeast20;
    unsigned seed = 1;
    const bool verbose = qEnvironmentVariableIsSet("ORVA_ONSET_BENCH_VERBOSE");
    // The lambda shares seed and finderMs with main by reference. Each call takes the next seed,
    // so every trial's seed and delay depend on the order of the loops below, and changing that
    // order changes all trials.
    auto run = [&](const CleanSyllable &clean, double level, double snr, Extra extra) {
        TrialSetup setup;
        setup.levelDb = level;
        setup.snrDb = snr;
        setup.extra = extra;
        setup.seed = seed++;
        // From 350 to 650 ms after the syllable start, at every sample position of a ms.
        setup.delayFrames = 350 * 44 + qint64(seed * 7919 % 13200);
        // The third argument grows by 1000 with each trial.
        const Trial trial = makeTrial(clean, setup, 60 * 44100 + qint64(seed) * 1000);
        const TrialOutcome outcome = runTrial(trial);
        finderMs.push_back(outcome.finderMs);
        if (verbose) {
            // The error is computed even for an undecided onset. Such an answer is listed whatever
            // that number is.
            const qint64 found = outcome.answerFirstFrame + outcome.onset.onsetSample;
            const double error = double(found - trial.truthFrame) / 44.1;
            if (!outcome.onset.isDecided() || std::abs(error) > 3)
                std::printf("%s %g dBFS %g dB %s: key %+.2f ms, onset %+.2f ms %s %s\n",
                            qPrintable(clean.name), level, snr, extraName(extra),
                            double(outcome.triggerFrame.value_or(0) - trial.truthFrame) / 44.1,
                            error, qPrintable(onsetKindName(outcome.onset.kind)),
                            qPrintable(outcome.onset.reason));
        }
        return std::make_pair(trial, outcome);
    };
    for (const CleanSyllable &clean : syllables) {
        // Syllables starting with p, t or k count as voiceless. Every other syllable is grouped
        // under "b d g".
        const bool voiceless = clean.syllable.startsWith(QLatin1Char('p'))
            || clean.syllable.startsWith(QLatin1Char('t'))
            || clean.syllable.startsWith(QLatin1Char('k'));
        for (double level : levels) {
            for (double snr : ratios) {
                // This grid is 4 levels × 3 SNRs = 12 trials per syllable, and each trial is added
                // to six groups.
                const auto [trial, outcome] = run(clean, level, snr, Extra::None);
                byLevel[{ int(-level), int(-snr) }].add(trial, outcome);
                byClass[std::string(voiceless ? "p t k" : "b d g") + " at "
                        + std::to_string(int(level)) + " dBFS"]
                    .add(trial, outcome);
                byKind[onsetKindName(outcome.onset.kind).toStdString()].add(trial, outcome);
                // Padding the level to three characters sorts " -6" before "-16", because a space
                // sorts before a minus sign. The rows of this map therefore follow the level
                // order.
                char levelKind[64];
                std::snprintf(levelKind, sizeof levelKind, "%3d dBFS, %d dB, %s", int(level),
                              int(snr), qPrintable(onsetKindName(outcome.onset.kind)));
                byLevelKind[levelKind].add(trial, outcome);
                // Putting the SNR first in the key groups the rows by SNR, from 20 to 40 dB.
                bySyllable[std::to_string(int(snr)) + " dB SNR, " + clean.syllable.toStdString()]
                    .add(trial, outcome);
                atLeast20.add(trial, outcome);
            }
        }
        // The breath and click trials (2 extras × 2 levels at 30 dB) go only into byExtra. "all at
        // 20 dB SNR or more" leaves them out.
        for (Extra extra : { Extra::Breath, Extra::Click }) {
            for (double level : { -6.0, -26.0 }) {
                const auto [trial, outcome] = run(clean, level, 30, extra);
                byExtra[std::string(extraName(extra)) + " at " + std::to_string(int(level))
                        + " dBFS"]
                    .add(trial, outcome);
            }
        }
    }

    std::printf("%zu clean syllables; errors in ms against the truth (+ late); the voice key at "
                "-40 dBFS\n",
                syllables.size());
    printHeader("level, SNR");
    for (const auto &[key, figures] : byLevel)
        printRow(std::to_string(-key.first) + " dBFS, " + std::to_string(-key.second) + " dB",
                 figures);
    printHeader("syllable class");
    for (const auto &[name, figures] : byClass)
        printRow(name, figures);
    printHeader("kind found");
    for (const auto &[name, figures] : byKind)
        printRow(name, figures);
    printHeader("level, SNR, kind found");
    for (const auto &[name, figures] : byLevelKind)
        printRow(name, figures);
    printHeader("SNR, syllable");
    for (const auto &[name, figures] : bySyllable)
        printRow(name, figures);
    printHeader("before the voice (30 dB)");
    for (const auto &[name, figures] : byExtra)
        printRow(name, figures);
    printHeader("all at 20 dB SNR or more");
    printRow("all", atLeast20);
    // For each SNR, the spread of the mean errors across the four levels shows how far voice level
    // alone moves the onset and the voice key.
    for (int snr : { 40, 30, 20 }) {
        double low = 1e9, high = -1e9, keyLow = 1e9, keyHigh = -1e9;
        for (double level : levels) {
            // Every level and SNR pair was filled above, so these lookups find existing groups.
            const Figures &f = byLevel[{ int(-level), -snr }];
            low = std::min(low, mean(f.onset));
            high = std::max(high, mean(f.onset));
            keyLow = std::min(keyLow, mean(f.voiceKey));
            keyHigh = std::max(keyHigh, mean(f.voiceKey));
        }
        std::printf("across 30 dB of voice level at %d dB SNR: the onset's mean moves %.2f ms, the "
                    "voice key's %.2f ms\n",
                    snr, high - low, keyHigh - keyLow);
    }
    // Sorting gives the median as the element at size / 2 (the upper one of two for an even
    // count). The list is never empty here, because at least one syllable passed the check above
    // and each syllable runs 16 trials.
    std::sort(finderMs.begin(), finderMs.end());
    std::printf("the onset finder's time per answer (1.5 to 1.9 s of sound): median %.2f ms, "
                "slowest %.2f ms\n",
                finderMs[finderMs.size() / 2], finderMs.back());
    return 0;
}
