// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferenceTrials.h"

#include "PipeWireServer.h"

namespace orva::test {

std::vector<qint64>
soundOnsets(const std::vector<qint16> &samples, int magnitude, qint64 quietFrames)
{
    std::vector<qint64> onsets;
    qint64 quiet = quietFrames;
    for (qint64 i = 0; i < qint64(samples.size()); ++i) {
        if (std::abs(int(samples[i])) >= magnitude) {
            if (quiet >= quietFrames)
                onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

FlagJudgement reportFlags(const ReferenceResult &result)
{
    const FlagJudgement judgement = result.judgement();
    test::reportAgainstTheReference(
        QStringLiteral("%1; parec's pieces came every %2 ms (the longest pause %3 ms)")
            .arg(judgement.summary())
            .arg(double(result.pieceIntervalsUs.first) / 1000, 0, 'f', 1)
            .arg(double(result.pieceIntervalsUs.second) / 1000, 0, 'f', 1));
    return judgement;
}

Figures figuresOf(const std::vector<double> &values, const std::vector<double> &minutes)
{
    Figures f;
    if (values.empty())
        return f;
    for (double v : values)
        f.mean += v / values.size();
    for (double v : values) {
        f.sd += (v - f.mean) * (v - f.mean) / std::max<size_t>(1, values.size() - 1);
        f.worst = std::max(f.worst, std::abs(v));
    }
    f.sd = std::sqrt(f.sd);
    if (minutes.size() == values.size() && values.size() > 1) {
        double mt = 0;
        for (double t : minutes)
            mt += t / minutes.size();
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            sxy += (minutes[i] - mt) * (values[i] - f.mean);
            sxx += (minutes[i] - mt) * (minutes[i] - mt);
        }
        f.driftPerMinute = sxx > 0 ? sxy / sxx : 0;
        if (sxx > 0 && values.size() > 2) {
            double residuals = 0;
            for (size_t i = 0; i < values.size(); ++i) {
                const double r = values[i] - f.mean - f.driftPerMinute * (minutes[i] - mt);
                residuals += r * r;
            }
            f.driftStandardError = std::sqrt(residuals / double(values.size() - 2) / sxx);
        }
        std::vector<double> slopes;
        for (size_t i = 0; i < values.size(); ++i) {
            for (size_t j = i + 1; j < values.size(); ++j) {
                if (std::abs(minutes[j] - minutes[i]) >= 0.05)
                    slopes.push_back((values[j] - values[i]) / (minutes[j] - minutes[i]));
            }
        }
        if (!slopes.empty()) {
            std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2, slopes.end());
            f.robustDriftPerMinute = slopes[slopes.size() / 2];
        }
    }
    return f;
}

ReferenceResult runReferenceTrials(PulseServer::Layout layout,
                                   int seconds,
                                   int listenerMs,
                                   int periodMs,
                                   int leadMs,
                                   int faultSound,
                                   int faultAfterMs,
                                   const std::function<void(PulseServer &)> &fault,
                                   int wantedMeasurements)
{
    PulseServer server(layout, listenerMs);
    if (!server.isRunning()) {
        ReferenceResult result;
        result.error = server.error();
        return result;
    }
    TrialLayout trial;
    trial.oneClock =
        layout == PulseServer::Layout::OneClock || layout == PulseServer::Layout::OneClock48k;
    trial.voiceRate =
        layout == PulseServer::Layout::Voice48k || layout == PulseServer::Layout::OneClock48k
        ? 48000
        : 44100;
    trial.earsRate = layout == PulseServer::Layout::OneClock48k ? 48000 : 44100;
    trial.wantedMeasurements = wantedMeasurements;
    return runReferenceTrialsOn<PulseServer>(server, trial, TrialDevices::pulse(), seconds,
                                             periodMs, leadMs, faultSound, faultAfterMs, fault);
}

template<typename Server>
ReferenceResult runReferenceTrialsOn(Server &server,
                                     TrialLayout layout,
                                     const TrialDevices &devices,
                                     int seconds,
                                     int periodMs,
                                     int leadMs,
                                     int faultSound,
                                     int faultAfterMs,
                                     const std::function<void(Server &)> &fault)
{
    ReferenceResult result;
    HostHoldWatch hostHolds; // this process held up, which the recordings cannot see
    const bool oneClock = layout.oneClock;
    const int voiceRate = layout.voiceRate;
    const int earsRate = layout.earsRate;
    std::unique_ptr<ParecRecording> room, ears, voice;
    if (oneClock) {
        room = std::make_unique<ParecRecording>(QStringLiteral("room.monitor"), earsRate, 2,
                                                server.filePath(QStringLiteral("room.raw")));
    } else {
        ears = std::make_unique<ParecRecording>(QStringLiteral("headphones.monitor"), 44100, 2,
                                                server.filePath(QStringLiteral("ears.raw")));
        voice = std::make_unique<ParecRecording>(QStringLiteral("voice.monitor"), voiceRate, 1,
                                                 server.filePath(QStringLiteral("voice.raw")));
    }
    if ((room && !room->isRunning()) || (ears && (!ears->isRunning() || !voice->isRunning()))) {
        result.error = QStringLiteral("parec did not start");
        return result;
    }

    SteadyClock clock;
    AudioSession session(clock);
    session.setOutput(devices.output(clock, QStringLiteral("headphones")));
    AudioSession *previous = AudioSession::setCurrent(&session);
    const std::unique_ptr<AudioInput> inputDevice = devices.input(
        clock,
        layout.identity ? QStringLiteral("headphones.monitor") : QStringLiteral("voice.monitor"));
    AudioInput &input = *inputDevice;
    ORVA_WaveInDevice capture(clock);
    std::optional<qint64> onsetUs;
    capture.setOnsetHandler([&](qint64 us) {
        if (!onsetUs)
            onsetUs = us;
    });
    if (!session.startOutput().isOk() || !capture.startCapture(&input)) {
        AudioSession::setCurrent(previous);
        result.error = QStringLiteral("the program's devices did not start");
        return result;
    }
    QTest::qWait(3000); // both streams run and their clock models settle
    qint64 apartUs = PulseServer::kUnknownUs;
    if constexpr (requires { server.renderedApartUs(); }) {
        if (!oneClock)
            apartUs = server.renderedApartUs();
    }

    // A tone of 100 ms after 10 ms of silence; its onset (the first sample at the threshold) is
    // its second tone sample.
    const int lead = 441;
    QList<qint16> samples(lead, 0);
    for (int i = 0; i < 4410; ++i)
        samples.append(qint16(20000 * std::sin(2 * M_PI * 440 * i / 44100.0)));
    const int trigger = ORVA_WaveInDevice::triggerMagnitude(capture.threshold());
    int ownOnset = 0;
    while (std::abs(samples[ownOnset]) < trigger)
        ++ownOnset;

    ORVA_Wave wave;
    (void)wave.setFormat(44100, 16);
    wave.appendBlock(WavBytes::samples16(samples));
    std::vector<qint64> starts, answers, dues;
    std::vector<bool> flagged;
    const qint64 glitchesBefore = session.glitchCount();
    const qint64 endUs = clock.nowUs() + qint64(seconds) * 1'000'000;
    const qint64 latestEndUs = clock.nowUs() + 3 * qint64(seconds) * 1'000'000;
    int kept = 0;
    qint64 dueUs = clock.nowUs() + qint64(leadMs) * 1000;
    while (dueUs < endUs || (kept < layout.wantedMeasurements && dueUs < latestEndUs)) {
        onsetUs.reset();
        const qint64 glitchesAtStart = session.glitchCount() + input.overflowCount();
        const qint64 askedUs = clock.nowUs();
        // A sound placed by a clock model that has not settled again after a fault is placed
        // and timed on a line that may still move: touched by that fault.
        const bool settledAtStart = session.output()->isClockSettled() && input.isClockSettled();
        wave.playAt(dueUs);
        const std::optional<qint64> startUs = wave.playStartUs();
        bool faulted = false;
        while (!onsetUs && clock.nowUs() < dueUs + qint64(periodMs - leadMs - 100) * 1000) {
            if (fault && !faulted && int(dues.size()) == faultSound
                && clock.nowUs() >= dueUs + qint64(faultAfterMs) * 1000) {
                faulted = true;
                const qint64 faultUs = clock.nowUs();
                fault(server);
                result.testFaults.push_back({ faultUs, clock.nowUs(), 0 });
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // An answer stamped in time may still wait in the queue when a busy machine held this
        // thread up past the end of the window; the run controller goes by the stamp as well.
        const qint64 windowEndUs = dueUs + qint64(periodMs - leadMs - 100) * 1000;
        if (!onsetUs) {
            QCoreApplication::sendPostedEvents();
            if (onsetUs && *onsetUs >= windowEndUs)
                onsetUs.reset();
        }
        // As the run controller does: a measurement that spans an underrun, an overflow, a
        // stall, a lost device or a re-anchored clock is flagged, and so are one taken while a
        // clock model settles again and a window that ends without an answer while the program
        // does not listen.
        const bool listening = session.output()->isRunning() && !session.output()->isStalled()
            && input.isRunning() && !input.isStalled();
        const bool settled = session.output()->isClockSettled() && input.isClockSettled();
        flagged.push_back(session.glitchCount() + input.overflowCount() != glitchesAtStart
                          || !settledAtStart || !settled || (!onsetUs && !listening));
        if (flagged.back())
            result.flaggedSounds.push_back(int(dues.size()));
        else if (onsetUs)
            ++kept;
        result.spans.push_back({ askedUs, clock.nowUs(), flagged.back() });
        // A sound the player could not time (its clock settling again) is as missed as one
        // without an answer; either is a fault the program must have noticed.
        if ((!onsetUs || !startUs) && flagged.back())
            ++result.missedAndFlagged;
        starts.push_back(startUs.value_or(-1));
        answers.push_back(onsetUs.value_or(-1));
        dues.push_back(dueUs);
        if (qEnvironmentVariableIsSet("ORVA_REFERENCE_TRACE"))
            qInfo("sound %d: asked %lld us ahead%s, leaves %lld us after its time, onset %lld",
                  int(dues.size()), static_cast<long long>(dueUs - askedUs),
                  settledAtStart ? "" : " (clocks unsettled)",
                  static_cast<long long>(startUs.value_or(-1) - dueUs),
                  static_cast<long long>(onsetUs.value_or(-1) - startUs.value_or(0)));
        if (!onsetUs || !startUs)
            ++result.missed;
        dueUs += qint64(periodMs) * 1000;
        // The next sound goes to the output a lead before its time.
        for (qint64 restUs; (restUs = dueUs - qint64(leadMs) * 1000 - clock.nowUs()) > 0;)
            QTest::qWait(int(std::max<qint64>(1, restUs / 1000)));
    }
    QTest::qWait(1500); // the last answer reaches the recordings
    if constexpr (requires { server.renderedApartUs(); }) {
        if (apartUs != PulseServer::kUnknownUs && server.renderedApartUs() != apartUs)
            apartUs = PulseServer::kUnknownUs;
    }
    result.glitches = session.glitchCount() - glitchesBefore;
    capture.stopCapture();
    session.stopDevices();
    AudioSession::setCurrent(previous);
    if (room) {
        room->stop();
        result.headphonesRate = room->framesPerSecond();
    }
    if (ears) {
        ears->terminate(); // both at once, so that both recordings span the same time
        voice->terminate();
        ears->stop();
        voice->stop();
        result.recordedRates = { ears->framesPerSecond(), voice->framesPerSecond() };
        result.headphonesRate = ears->framesPerSecond();
    }
    // What the recorders saw of the host and the server holding the sound up, whatever the
    // program made of it.
    for (const auto *recording : { room.get(), ears.get(), voice.get() }) {
        if (!recording)
            continue;
        const std::vector<Disruption> seen = recording->disruptions();
        result.disruptions.insert(result.disruptions.end(), seen.begin(), seen.end());
        const auto [median, longest] = recording->pieceIntervalsUs();
        result.pieceIntervalsUs = { std::max(result.pieceIntervalsUs.first, median),
                                    std::max(result.pieceIntervalsUs.second, longest) };
    }
    hostHolds.stop();
    const std::vector<Disruption> held = hostHolds.disruptions();
    result.disruptions.insert(result.disruptions.end(), held.begin(), held.end());
    std::sort(result.disruptions.begin(), result.disruptions.end(),
              [](const Disruption &a, const Disruption &b) { return a.fromUs < b.fromUs; });

    // Onsets in the recordings: a sound is 110 ms long and the next comes a period later.
    // A sound that a fault moved may come closer to the next one: a quarter of a second of
    // silence is enough to tell them apart, the sound's own zero crossings are shorter.
    const qint64 quiet = qint64(earsRate) / 4;
    std::vector<qint64> heard, spoken;
    if (room) {
        heard = soundOnsets(room->channel(0), trigger, quiet);
        spoken = layout.identity ? heard : soundOnsets(room->channel(1), trigger, quiet);
    } else if (ears && voice) {
        result.recordedFrames = { qint64(ears->channel(0).size()),
                                  qint64(voice->channel(0).size()) };
        heard = soundOnsets(ears->channel(0), trigger, quiet);
        spoken = soundOnsets(voice->channel(0), trigger, qint64(voiceRate) / 4);
    }
    // The recordings began before the first sound and end after the last. A fault may drop
    // sounds that the program handed to the server (data written while a stream ran dry is
    // skipped): then the sounds before the fault and those after it are matched from either end,
    // and each one in between must be flagged.
    const size_t played = starts.size();
    std::vector<int> recorded(played, -1); // index in the recordings of each sound
    if (heard.size() == played && spoken.size() == played) {
        for (size_t i = 0; i < played; ++i)
            recorded[i] = int(i);
    } else if (faultSound >= 0 && heard.size() == spoken.size() && heard.size() < played
               && heard.size() > size_t(faultSound)) {
        const size_t missing = played - heard.size();
        for (size_t i = 0; i < played; ++i) {
            if (i < size_t(faultSound))
                recorded[i] = int(i);
            else if (i > size_t(faultSound) + missing)
                recorded[i] = int(i - missing);
            else if (!flagged[i])
                result.error = QStringLiteral("sound %1 is not flagged, and the recordings may "
                                              "not hold it")
                                   .arg(i);
        }
    } else if (heard.size() == spoken.size() && heard.size() < played) {
        // A host that held the server up may have dropped sounds too: each sound is then found
        // by its time in the headphones' recording, and one that is not there must be flagged.
        const ParecRecording *headphones = room ? room.get() : ears.get();
        for (size_t i = 0; i < played && result.error.isEmpty(); ++i) {
            for (size_t r = 0; r < heard.size() && starts[i] >= 0; ++r) {
                const std::optional<qint64> atUs = headphones->arrivalUs(heard[r]);
                if (atUs && *atUs > starts[i] - 50'000 && *atUs < starts[i] + 300'000)
                    recorded[i] = int(r);
            }
            if (recorded[i] < 0 && !flagged[i])
                result.error = QStringLiteral("sound %1 is not flagged, and the recordings do "
                                              "not hold it")
                                   .arg(i);
        }
    } else {
        result.error = QStringLiteral("the recordings hold %1 and %2 sounds, the program played %3")
                           .arg(heard.size())
                           .arg(spoken.size())
                           .arg(played);
    }
    if (!result.error.isEmpty())
        return result;
    result.truthKnown = oneClock;
    // The devices' own rates on the program clock (a null sink runs tens of ppm off it, more on
    // a busy machine); a rate that parec's arrivals could not tell is taken as nominal.
    const auto ownRate = [](double measured, int nominal) {
        return std::abs(measured / nominal - 1) < 1e-3 ? measured : double(nominal);
    };
    const double heardRate = ownRate(result.headphonesRate, earsRate);
    const double spokenRate =
        oneClock ? heardRate : ownRate(result.recordedRates.second, voiceRate);
    const double firstUs = double(starts.front());
    for (size_t i = 0; i < played; ++i) {
        if (answers[i] < 0 && !flagged[i] && recorded[i] >= 0) {
            const size_t r = size_t(recorded[i]);
            qWarning("sound %d: no answer and no fault, and the recordings hold one %.2f ms after "
                     "it",
                     int(i), spoken[r] * 1000.0 / spokenRate - heard[r] * 1000.0 / heardRate);
        }
        if (starts[i] < 0 || answers[i] < 0 || recorded[i] < 0)
            continue;
        if (flagged[i]) {
            ++result.flagged;
            continue;
        }
        const size_t r = size_t(recorded[i]);
        result.trialMinutes.push_back((starts[i] - firstUs) / 60e6);
        result.scheduleErrorsFromFirst.push_back((heard[r] - heard[0]) * 1000.0 / heardRate
                                                 - (dues[i] - dues[0]) / 1000.0);
        result.measured.push_back((answers[i] - starts[i]) / 1000.0 - ownOnset / 44.1);
        result.measuredSounds.push_back(int(i));
        result.truth.push_back(spoken[r] * 1000.0 / spokenRate - heard[r] * 1000.0 / heardRate);
        const std::optional<qint64> heardUs = ears ? ears->arrivalUs(heard[r]) : std::nullopt;
        const std::optional<qint64> spokenUs = voice ? voice->arrivalUs(spoken[r]) : std::nullopt;
        if (apartUs != PulseServer::kUnknownUs && heardUs && spokenUs)
            result.alignedErrors.push_back(result.measured.back()
                                           - (*spokenUs - *heardUs + apartUs) / 1000.0);
        if (qEnvironmentVariableIsSet("ORVA_REFERENCE_TRACE"))
            qInfo("TRIAL %d %.3f start %.3f answer %.3f error %.3f", int(i),
                  (starts[i] - firstUs) / 1e6,
                  (starts[i] - firstUs) / 1000.0 - (heard[r] - heard[0]) * 1000.0 / heardRate,
                  (answers[i] - answers[0]) / 1000.0
                      - (spoken[r] - spoken[0]) * 1000.0 / spokenRate,
                  result.measured.back() - result.truth.back());
        // An underrun between two sounds moves the later one: only neighbours both kept count.
        if (i == 0 || flagged[i - 1] || recorded[i - 1] < 0 || starts[i - 1] < 0
            || answers[i - 1] < 0)
            continue;
        const size_t q = size_t(recorded[i - 1]);
        result.scheduleErrors.push_back((heard[r] - heard[q]) * 1000.0 / heardRate
                                        - (dues[i] - dues[i - 1]) / 1000.0);
        result.startIntervalErrors.push_back((starts[i] - starts[i - 1]) / 1000.0
                                             - (heard[r] - heard[q]) * 1000.0 / heardRate);
        result.answerIntervalErrors.push_back((answers[i] - answers[i - 1]) / 1000.0
                                              - (spoken[r] - spoken[q]) * 1000.0 / spokenRate);
    }
    return result;
}

// The two servers the trials run on.
template ReferenceResult
runReferenceTrialsOn<PulseServer>(PulseServer &,
                                  TrialLayout,
                                  const TrialDevices &,
                                  int,
                                  int,
                                  int,
                                  int,
                                  int,
                                  const std::function<void(PulseServer &)> &);
template ReferenceResult
runReferenceTrialsOn<PipeWireServer>(PipeWireServer &,
                                     TrialLayout,
                                     const TrialDevices &,
                                     int,
                                     int,
                                     int,
                                     int,
                                     int,
                                     const std::function<void(PipeWireServer &)> &);

} // namespace orva::test
