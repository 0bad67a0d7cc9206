// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundVerdict.h"

namespace orva::test {

// A disruption touches the span when it ends no earlier than kResettleUs before the span begins
// and starts no later than the span ends. For a span from 10 s to 11 s, a disruption from 3.5 to 4
// s counts, since 4 >= 10 − 7, but one ending at 2.9 s does not.
bool disruptedSpan(const TrialSpan &span, const std::vector<Disruption> &disruptions)
{
    return std::any_of(disruptions.begin(), disruptions.end(), [&](const Disruption &d) {
        return d.toUs >= span.fromUs - kResettleUs && d.fromUs <= span.toUs;
    });
}

// Each flagged span gets exactly one cause, checked in this order: the test's own fault first,
// then a disruption the reference saw. An unflagged span that a disruption touched counts only
// toward keptThoughDisrupted.
FlagJudgement judgeFlags(const std::vector<TrialSpan> &spans,
                         const std::vector<Disruption> &disruptions,
                         const std::vector<Disruption> &testFaults)
{
    FlagJudgement judgement;
    judgement.disruptions = int(disruptions.size());
    for (const Disruption &d : disruptions) {
        judgement.worstLateUs = std::max(judgement.worstLateUs, d.worstLateUs);
        judgement.disruptedUs += d.toUs - d.fromUs;
    }
    for (int i = 0; i < int(spans.size()); ++i) {
        const TrialSpan &span = spans[size_t(i)];
        ++judgement.measurements;
        if (!span.flagged) {
            judgement.keptThoughDisrupted += disruptedSpan(span, disruptions) ? 1 : 0;
            continue;
        }
        ++judgement.flags;
        if (disruptedSpan(span, testFaults))
            ++judgement.flagsByTheTestsFault;
        else if (disruptedSpan(span, disruptions))
            ++judgement.flagsByDisruption;
        else
            judgement.flagsWithoutCause.push_back(i);
        // Only a flag that was just added without a cause goes on to the description below.
        if (judgement.flagsWithoutCause.empty() || judgement.flagsWithoutCause.back() != i)
            continue;
        // Times are printed in seconds from the first span's start. spans is not empty here,
        // because the loop is inside it.
        const qint64 zeroUs = spans.front().fromUs;
        QString nearest = QStringLiteral("none");
        qint64 nearestUs = std::numeric_limits<qint64>::max();
        // The nearest disruption is measured from either of its ends to the span's start. A tie
        // keeps the earlier one, and "none" stays when there were no disruptions.
        for (const Disruption &d : disruptions) {
            const qint64 distanceUs =
                std::min(std::abs(d.fromUs - span.fromUs), std::abs(d.toUs - span.fromUs));
            if (distanceUs < nearestUs) {
                nearestUs = distanceUs;
                nearest = QStringLiteral("%1 to %2 s, %3 ms late")
                              .arg(double(d.fromUs - zeroUs) / 1e6, 0, 'f', 3)
                              .arg(double(d.toUs - zeroUs) / 1e6, 0, 'f', 3)
                              .arg(double(d.worstLateUs) / 1000, 0, 'f', 1);
            }
        }
        judgement.withoutCause << QStringLiteral("measurement %1 from %2 to %3 s, the nearest "
                                                 "disruption %4")
                                      .arg(i)
                                      .arg(double(span.fromUs - zeroUs) / 1e6, 0, 'f', 3)
                                      .arg(double(span.toUs - zeroUs) / 1e6, 0, 'f', 3)
                                      .arg(nearest);
    }
    return judgement;
}

void reportAgainstTheReference(const QString &text)
{
    qInfo("against the reference: %s", qPrintable(text));
    // The text is always printed, but it is appended only when the variable names a file that
    // opens. Otherwise nothing is reported.
    const QString path = qEnvironmentVariable("ORVA_SOUND_REPORT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    file.write(QStringLiteral("%1::%2%3: %4\n")
                   .arg(QCoreApplication::applicationName(),
                        QString::fromUtf8(QTest::currentTestFunction()),
                        tag.isEmpty() ? QString() : QStringLiteral("(%1)").arg(tag), text)
                   .toUtf8());
}

int &undecidedTests()
{
    // One count for the whole test binary, which the ORVA_SOUND_TEST_MAIN exit code reads after
    // every test has run.
    static int count = 0;
    return count;
}

bool inContinuousIntegration()
{
    // The variable only has to be set; an empty value still counts as CI.
    return qEnvironmentVariableIsSet("CI");
}

} // namespace orva::test
