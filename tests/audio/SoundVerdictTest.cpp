// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundVerdict.h"

#include "ParecRecording.h"

#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orva;
using test::Disruption;
using test::TrialSpan;

namespace {

using Arrivals = std::vector<std::pair<qint64, qint64>>;

/// parec's pieces of 10 ms (441 frames of 4 bytes) for `seconds`, each arriving 3 ms after its
/// last frame; `hold(us)` says how much later than that a piece due at `us` comes, and `lost`
/// frames go missing from the piece at `lostAtUs` on.
Arrivals pieces(int seconds,
                const std::function<qint64(qint64)> &hold = {},
                qint64 lostAtUs = -1,
                qint64 lost = 0)
{
    Arrivals arrivals;
    for (qint64 frames = 441; frames <= 44100 * seconds; frames += 441) {
        const qint64 dueUs = frames * 1'000'000 / 44100 + 3'000;
        const qint64 recorded = lostAtUs >= 0 && dueUs >= lostAtUs ? frames - lost : frames;
        arrivals.push_back({ dueUs + (hold ? hold(dueUs) : 0), recorded * 4 });
    }
    // A host that holds the recorder up hands the pieces over together afterwards.
    for (size_t i = 1; i < arrivals.size(); ++i)
        arrivals[i].first = std::max(arrivals[i].first, arrivals[i - 1].first);
    return arrivals;
}

} // namespace

/// The reference recorders' record of a held-up host, and the judgement of the program's flags
/// by it: built from arrivals made by hand, so that what a disruption is stays fixed.
class SoundVerdictTest : public QObject
{
    Q_OBJECT

private slots:
    void disruptionsInARecording_data();
    void disruptionsInARecording();
    void flagsAreJudgedByTheirCause_data();
    void flagsAreJudgedByTheirCause();
    void hostHoldingThisProcessIsSeen();
};

void SoundVerdictTest::disruptionsInARecording_data()
{
    QTest::addColumn<int>("holdMs"); // a hold at 5 s, 0 for none
    QTest::addColumn<int>("lostFrames"); // frames lost at 5 s
    QTest::addColumn<int>("jitterMs"); // every piece up to this much late, at random
    QTest::addColumn<int>("expected");
    QTest::newRow("steady") << 0 << 0 << 0 << 0;
    QTest::newRow("an idle host's jitter") << 0 << 0 << 8 << 0;
    QTest::newRow("held 20 ms") << 20 << 0 << 0 << 1;
    QTest::newRow("held 130 ms") << 130 << 0 << 0 << 1;
    QTest::newRow("held 5 s") << 5000 << 0 << 0 << 1;
    QTest::newRow("frames lost once") << 0 << 4410 << 0 << 1;
    // A null sink that skips a little after a hold moves every later sound; the program's clock
    // models notice 2 ms, and so must the reference.
    QTest::newRow("2 ms of frames lost, with jitter") << 0 << 88 << 8 << 1;
}

void SoundVerdictTest::disruptionsInARecording()
{
    QFETCH(int, holdMs);
    QFETCH(int, lostFrames);
    QFETCH(int, jitterMs);
    QFETCH(int, expected);
    std::srand(7);
    const auto hold = [&](qint64 dueUs) -> qint64 {
        qint64 late = jitterMs ? std::rand() % (jitterMs * 1000) : 0;
        if (holdMs && dueUs >= 5'000'000 && dueUs < 5'000'000 + holdMs * 1000)
            late += 5'000'000 + holdMs * 1000 - dueUs;
        return late;
    };
    const std::vector<Disruption> found =
        test::findDisruptions(pieces(12, hold, lostFrames ? 5'000'000 : -1, lostFrames), 44100, 4);
    QCOMPARE(int(found.size()), expected);
    if (expected == 0)
        return;
    // Where it happened, and for a step in the position only there, not for the rest.
    QVERIFY2(
        found.front().fromUs <= 5'010'000 && found.front().toUs >= 5'000'000,
        qPrintable(QStringLiteral("%1 to %2").arg(found.front().fromUs).arg(found.front().toUs)));
    QVERIFY(found.front().toUs - found.front().fromUs < holdMs * 1000 + 2'300'000);
}

void SoundVerdictTest::flagsAreJudgedByTheirCause_data()
{
    QTest::addColumn<qint64>("disruptionUs"); // a disruption of 50 ms from then; -1 for none
    QTest::addColumn<qint64>("testFaultUs"); // the test's own fault from then; -1 for none
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<QString>("verdict");
    // The measurement spans 10.0 to 11.1 s.
    QTest::newRow("flag, disruption within") << 10'400'000LL << -1LL << true << "disruption";
    QTest::newRow("flag, disruption 2 s before") << 8'000'000LL << -1LL << true << "disruption";
    QTest::newRow("flag, disruption 6 s before") << 4'000'000LL << -1LL << true << "disruption";
    QTest::newRow("flag, disruption 8 s before") << 2'000'000LL << -1LL << true << "no cause";
    QTest::newRow("flag, disruption after it") << 12'000'000LL << -1LL << true << "no cause";
    QTest::newRow("flag, none") << -1LL << -1LL << true << "no cause";
    QTest::newRow("flag, the test's fault") << -1LL << 10'300'000LL << true << "test";
    QTest::newRow("kept, disruption within") << 10'400'000LL << -1LL << false << "kept, touched";
    QTest::newRow("kept, none") << -1LL << -1LL << false << "kept";
}

void SoundVerdictTest::flagsAreJudgedByTheirCause()
{
    QFETCH(qint64, disruptionUs);
    QFETCH(qint64, testFaultUs);
    QFETCH(bool, flagged);
    QFETCH(QString, verdict);
    std::vector<Disruption> disruptions, faults;
    if (disruptionUs >= 0)
        disruptions.push_back({ disruptionUs, disruptionUs + 50'000, 50'000 });
    if (testFaultUs >= 0)
        faults.push_back({ testFaultUs, testFaultUs + 1'000'000, 0 });
    const std::vector<TrialSpan> spans { { 10'000'000, 11'100'000, flagged } };
    const test::FlagJudgement j = test::judgeFlags(spans, disruptions, faults);
    const QString got = !flagged ? (j.keptThoughDisrupted ? "kept, touched" : "kept")
        : j.flagsByTheTestsFault ? "test"
        : j.flagsByDisruption    ? "disruption"
                                 : "no cause";
    QCOMPARE(got, verdict);
    QCOMPARE(int(j.flagsWithoutCause.size()), verdict == "no cause" ? 1 : 0);
}

void SoundVerdictTest::hostHoldingThisProcessIsSeen()
{
    // The whole process stopped for 150 ms by a child of its own, exact by construction.
    test::HostHoldWatch watch;
    QTest::qWait(50);
    const qint64 beforeUs = SteadyClock().nowUs();
    const pid_t self = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::kill(self, SIGSTOP);
        ::usleep(150'000);
        ::kill(self, SIGCONT);
        ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QTest::qWait(50);
    watch.stop();
    // The stop is among what it saw (a busy host may add holds of its own).
    const std::vector<test::Disruption> seen = watch.disruptions();
    QVERIFY(std::any_of(seen.begin(), seen.end(), [beforeUs](const test::Disruption &d) {
        return d.toUs > beforeUs && d.worstLateUs >= 130'000;
    }));
}

QTEST_GUILESS_MAIN(SoundVerdictTest)
#include "SoundVerdictTest.moc"
