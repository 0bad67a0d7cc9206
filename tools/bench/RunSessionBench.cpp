// SPDX-License-Identifier: GPL-3.0-or-later
// The stored reaction times of a whole session, against recordings made by parec outside the
// program: pre-tests one after the other through the run controller, on the demo installation,
// on a PulseAudio server of its own whose listener repeats every syllable 300 ms late and never
// corrects its delay. Prints the error of the stored values (mean, SD, worst, drift a minute),
// the first syllable of the session and of each run beside the rest, and how exactly each
// syllable left at its scheduled time.
//   orva_run_session_bench one-clock|two-devices|48k [seconds, default 600] [--check]
// --check makes it a test: it fails unless every stored value is within 1 ms of the truth beside
// the 0.5 ms of its rounding to whole ms, the values do not drift (0.3 ms a minute at most),
// every syllable left within 1 ms of its schedule and, with two devices, the values' mean agrees
// as closely with the two recordings put side by side.
// The demo installation is read from ORVA_DEMO_DIR (default: the build tree's demo/).
#include "ReferenceTrials.h"
#include "RunSession.h"
#include "engine/ORVA_Experiment.h"
#include "engine/RunController.h"
#include "engine/RunSound.h"
#include "fakes/RecordingMessageBoxes.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace orva;

namespace {

/// One stored measurement with what the program was asked and what it stored.
struct Stored
{
    int run = 0;
    int measurement = 0;
    int reactionMs = 0; ///< as stored: whole ms
    double ownOnsetMs = 0; ///< the syllable's first sample at the threshold, from its start
    qint64 dueUs = 0; ///< when its syllable was to leave (its last presentation)
    bool scheduled = false;
    bool firstOfRun = false;
};

void printFigures(const char *what,
                  const std::vector<double> &values,
                  const std::vector<double> &minutes = {})
{
    const test::Figures f = test::figuresOf(values, minutes);
    std::printf("  %-52s n %4d  mean %7.3f  SD %6.3f  worst %7.3f ms", what, int(values.size()),
                f.mean, f.sd, f.worst);
    if (!minutes.empty())
        std::printf("  drift %7.3f ms/min", f.driftPerMinute);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const char *name = argc > 1 ? argv[1] : "one-clock";
    test::PulseServer::Layout layout = test::PulseServer::Layout::OneClock;
    if (std::strcmp(name, "two-devices") == 0)
        layout = test::PulseServer::Layout::TwoDevices;
    else if (std::strcmp(name, "48k") == 0)
        layout = test::PulseServer::Layout::Voice48k;
    else if (std::strcmp(name, "one-clock") != 0) {
        std::fprintf(stderr, "usage: %s one-clock|two-devices|48k [seconds] [--check]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::max(60, atoi(argv[2])) : 600;
    const bool check = argc > 3 && std::strcmp(argv[3], "--check") == 0;
    const QString demo = qEnvironmentVariableIsSet("ORVA_DEMO_DIR")
        ? qEnvironmentVariable("ORVA_DEMO_DIR")
        : QStringLiteral(ORVA_DEMO_DIR);
    if (!QFile::exists(demo + QStringLiteral("/media/de_de/Silben06/ba.wav"))) {
        std::fprintf(stderr, "run session bench: no demo installation in %s\n", qPrintable(demo));
        return 1;
    }
    const bool oneClock = layout == test::PulseServer::Layout::OneClock;
    const int voiceRate = layout == test::PulseServer::Layout::Voice48k ? 48000 : 44100;

    test::PulseServer server(layout, 300);
    if (!server.isRunning()) {
        std::fprintf(stderr, "run session bench %s: %s\n", name, qPrintable(server.error()));
        return 1;
    }
    std::unique_ptr<test::ParecRecording> ears, voice;
    if (oneClock) {
        ears = std::make_unique<test::ParecRecording>(QStringLiteral("room.monitor"), 44100, 2,
                                                      server.filePath(QStringLiteral("room.raw")));
    } else {
        ears = std::make_unique<test::ParecRecording>(QStringLiteral("headphones.monitor"), 44100,
                                                      2, server.filePath(QStringLiteral("e.raw")));
        voice = std::make_unique<test::ParecRecording>(QStringLiteral("voice.monitor"), voiceRate,
                                                       1, server.filePath(QStringLiteral("v.raw")));
    }
    if (!ears->isRunning() || (voice && !voice->isRunning())) {
        std::fprintf(stderr, "run session bench %s: parec did not start\n", name);
        return 1;
    }

    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(std::make_unique<PulseAudioOutput>(clock, QStringLiteral("headphones")));
    session.setInput(std::make_unique<PulseAudioInput>(clock, QStringLiteral("voice.monitor")));
    AudioSession::setCurrent(&session);
    test::RealTimeRun realTime(clock, session, demo);
    test::RecordingMessageBoxes &boxes = realTime.boxes;
    ORVA_Experiment &experiment = realTime.experiment;
    RunSound &sound = realTime.sound;
    test::RealTimeRunOutput &output = realTime.output;
    RunController &run = realTime.run;
    // Both streams run from the start, as at the program's start-up.
    if (!session.startOutput().isOk() || !sound.startCapture(-40)) {
        std::fprintf(stderr, "run session bench %s: the program's devices did not start\n", name);
        return 1;
    }
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, [&] { (void)sound.levelTick(false); });
    meter.start(32);
    QTest::qWait(2000);
    // A null sink's monitor delivers each sample when the sink renders it, its configured
    // latency before it plays it: two recordings put side by side by when parec's samples
    // arrived are as far apart as the two sinks' latencies, read here outside the program, at
    // the start and at the end (they must not change meanwhile).
    const qint64 apartUs = oneClock ? test::PulseServer::kUnknownUs : server.renderedApartUs();

    // Pre-tests one after the other, each left unsaved, until the time is up.
    std::vector<Stored> stored;
    int runs = 0;
    int notRight = 0;
    const qint64 sessionStartUs = clock.nowUs();
    const int trigger = ORVA_WaveInDevice::triggerMagnitude(-40);
    while (clock.nowUs() - sessionStartUs < qint64(seconds) * 1'000'000) {
        if (runs > 0)
            boxes.answers.append(MessageAnswer::No); // "save the run?"
        output.presentations.clear();
        run.onStartPreTest();
        const qint64 deadlineUs = clock.nowUs() + 180'000'000;
        while (run.runState() != RunState::Finished && run.runState() != RunState::Aborted
               && clock.nowUs() < deadlineUs)
            QTest::qWait(50);
        if (run.runState() != RunState::Finished) {
            std::fprintf(stderr, "run session bench %s: pre-test %d did not finish\n", name,
                         runs + 1);
            return 1;
        }
        std::vector<int> last(experiment.sequence().count(), -1);
        for (int p = 0; p < int(output.presentations.size()); ++p)
            last[output.presentations[p].measurement] = p;
        for (int i = 0; i < experiment.sequence().count(); ++i) {
            const Measurement &m = experiment.sequence().at(i);
            if (m.result != Right || last[i] < 0) {
                ++notRight;
                continue;
            }
            const ORVA_Wave &recording = experiment.syllableOfMeasurement(i)->recording;
            int ownOnset = 0;
            while (ownOnset < recording.sampleCount()
                   && std::abs(recording.getSample(ownOnset)) < trigger)
                ++ownOnset;
            const test::Presentation &p = output.presentations[size_t(last[i])];
            stored.push_back(
                { runs, i, m.reactionTime, ownOnset / 44.1, p.dueUs, p.scheduled, last[i] == 0 });
        }
        ++runs;
        QTest::qWait(1500); // the operator between two runs
    }
    QTest::qWait(1000); // the last answer reaches the recordings
    const bool alignable =
        apartUs != test::PulseServer::kUnknownUs && server.renderedApartUs() == apartUs;
    meter.stop();
    sound.stopCapture();
    session.stopDevices();
    AudioSession::setCurrent(nullptr);
    ears->terminate();
    if (voice)
        voice->terminate();
    ears->stop();
    if (voice)
        voice->stop();

    // The recordings: each syllable's onset on the headphones, its answer on the microphone.
    const double earsRate = ears->framesPerSecond() > 0 ? ears->framesPerSecond() : 44100;
    const double micRate = oneClock    ? earsRate
        : voice->framesPerSecond() > 0 ? voice->framesPerSecond()
                                       : voiceRate;
    const std::vector<qint64> heard = test::soundOnsets(ears->channel(0), trigger, 44100 / 4);
    const std::vector<qint64> spoken = oneClock
        ? test::soundOnsets(ears->channel(1), trigger, 44100 / 4)
        : test::soundOnsets(voice->channel(0), trigger, voiceRate / 4);
    const test::ParecRecording &mic = oneClock ? *ears : *voice;

    std::vector<double> errors, minutes, firstOfRun, others, scheduleErrors, aligned;
    double firstOfSession = 0;
    int unmatched = 0;
    std::optional<std::pair<qint64, qint64>> previous; // (due, heard) of the one before
    for (const Stored &s : stored) {
        // The syllable near its time in the headphones' recording, its answer after it in the
        // microphone's; both recordings' arrivals put them on the program clock to a few ms.
        std::optional<qint64> h, a;
        for (qint64 frame : heard) {
            const std::optional<qint64> atUs = ears->arrivalUs(frame);
            if (atUs && std::abs(*atUs - s.dueUs) < 200'000)
                h = frame;
        }
        if (h) {
            const qint64 heardUs = *ears->arrivalUs(*h);
            for (qint64 frame : spoken) {
                const std::optional<qint64> atUs = mic.arrivalUs(frame);
                if (atUs && *atUs > heardUs + 100'000 && *atUs < heardUs + 900'000) {
                    a = frame;
                    break;
                }
            }
        }
        if (!h || !a) {
            ++unmatched;
            continue;
        }
        const double truthMs = *a * 1000.0 / micRate - *h * 1000.0 / earsRate;
        const double error = s.reactionMs - s.ownOnsetMs - truthMs;
        errors.push_back(error);
        // The same against the two recordings put side by side by when parec's samples arrived,
        // each the same little after its sink delivered it, and the sinks' latencies apart.
        if (alignable)
            aligned.push_back(s.reactionMs - s.ownOnsetMs
                              - (*mic.arrivalUs(*a) - *ears->arrivalUs(*h) + apartUs) / 1000.0);
        minutes.push_back((s.dueUs - sessionStartUs) / 60e6);
        (s.firstOfRun ? firstOfRun : others).push_back(error);
        if (errors.size() == 1)
            firstOfSession = error;
        if (previous && s.scheduled && !s.firstOfRun)
            scheduleErrors.push_back((*h - previous->second) * 1000.0 / earsRate
                                     - (s.dueUs - previous->first) / 1000.0);
        previous = { s.dueUs, *h };
    }
    // Two recordings that began at different moments know the truth up to a constant.
    double constant = 0;
    if (!oneClock && !errors.empty()) {
        for (double e : errors)
            constant += e / errors.size();
        for (std::vector<double> *list : { &errors, &firstOfRun, &others })
            for (double &e : *list)
                e -= constant;
        firstOfSession -= constant;
    }
    std::printf("run session %s: %d pre-tests in %.1f min, %d right answers stored, %d measured "
                "otherwise, %d not found in the recordings\n",
                name, runs, (clock.nowUs() - sessionStartUs) / 60e6, int(stored.size()), notRight,
                unmatched);
    std::printf(
        "  stored values are whole ms, rounded: exact timing gives errors within 0.5 ms%s\n",
        oneClock ? ""
                 : "; two devices: less their mean, which is checked against the aligned "
                   "recordings below");
    printFigures("stored reaction time error, every syllable", errors, minutes);
    printFigures("  the first syllable of each run", firstOfRun);
    printFigures("  the others", others);
    std::printf("  %-52s %.3f ms\n", "the first syllable of the session", firstOfSession);
    if (alignable) {
        printFigures("two devices: error against their recordings aligned", aligned);
        std::printf(
            "    (by parec's arrivals, and their sinks' latencies %.3f ms apart by pactl)\n",
            apartUs / 1000.0);
    } else if (!oneClock) {
        std::printf("  two devices: the recordings cannot be aligned, the sinks' latencies are not "
                    "known or changed during the session\n");
    }
    printFigures("syllable leaving against its schedule (to the one before)", scheduleErrors);
    std::printf("  (recordings at their devices' own rates on the program clock: headphones %.3f, "
                "microphone %.3f frames/s)\n",
                earsRate, micRate);
    bool ok = unmatched == 0 && notRight == 0 && !errors.empty();
    if (check) {
        // A stored value is the measurement rounded to whole ms: 1 ms of timing and 0.5 of
        // rounding.
        const test::Figures f = test::figuresOf(errors, minutes);
        const test::Figures schedule = test::figuresOf(scheduleErrors);
        const bool exact = f.worst <= 1.5;
        const bool steady = std::abs(f.driftPerMinute) <= 0.3;
        const bool onTime = !scheduleErrors.empty() && schedule.worst <= 1.0;
        // With two devices, their mean against the recordings put side by side.
        const double alignedMean = test::figuresOf(aligned).mean;
        const bool aligns = oneClock || (alignable && std::abs(alignedMean) <= 1.5);
        if (!aligns)
            std::printf("  FAIL: two devices: the stored reaction times are %.3f ms off the "
                        "aligned recordings on average\n",
                        alignedMean);
        if (!exact)
            std::printf("  FAIL: a stored reaction time %.3f ms off the truth\n", f.worst);
        if (!steady)
            std::printf("  FAIL: the stored reaction times drift by %.3f ms a minute\n",
                        f.driftPerMinute);
        if (!onTime)
            std::printf("  FAIL: a syllable left %.3f ms off its schedule\n", schedule.worst);
        ok = ok && exact && steady && onTime && aligns;
    }
    if (unmatched != 0 || notRight != 0)
        std::printf("  FAIL: every syllable must be answered right and be found in the "
                    "recordings\n");
    return ok ? 0 : 1;
}
