// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Clock.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orva::test {

/// A time when a reference recording saw the sound path held up: parec's pieces came later than
/// the device's own rate says, or none came for a while. On the program clock (µs).
struct Disruption
{
    qint64 fromUs = 0;
    qint64 toUs = 0;
    qint64 worstLateUs = 0; ///< how much later than its rate the latest piece in it came
};

/// What a reference recording calls a disruption, and how it merges them.
struct DisruptionRules
{
    /// A piece this much later than the earliest pieces around it: the host or the server held
    /// the device up. parec's pieces come a few ms late on an idle machine, 10 at worst.
    qint64 lateUs = 12'000;
    /// No piece for this long (parec reads every 10 to 20 ms).
    qint64 gapUs = 60'000;
    /// The earliest pieces within this distance either side make the baseline, so that a step in
    /// the device's position (frames lost or doubled) is a disruption where it happens only.
    qint64 baselineUs = 2'000'000;
    /// Disruptions this close together are one.
    qint64 mergeUs = 100'000;
    /// The earliest pieces before a moment and after it this far apart: the device's position
    /// moved (a server that skipped or repeated a little after a hold), which moves every sound
    /// after it though no single piece came noticeably late. The program's clock models notice
    /// a jump of 2 ms.
    qint64 stepUs = 1'000;
};

/// The disruptions in a recording's `arrivals` (program clock µs, bytes so far), of
/// `bytesPerFrame` at `framesPerSecond`: each piece against the earliest pieces around it, and
/// the gaps between pieces.
std::vector<Disruption> findDisruptions(const std::vector<std::pair<qint64, qint64>> &arrivals,
                                        double framesPerSecond,
                                        int bytesPerFrame,
                                        const DisruptionRules &rules = {});

/// A recording of one sound server device by `parec`, a program that shares no code with ours:
/// raw 16-bit samples at the device's own rate, written to a file until stop(). A thread of its
/// own reads parec's output as it comes and notes when each piece arrived on the program clock,
/// so that the device's rate against that clock is known from the recording itself.
/// The host holding this test's own process up, seen by a thread of the test's that only sleeps
/// for 2 ms and reads the clock: a wake-up more than 20 ms late is a disruption that the server's
/// recordings cannot see, since the program's threads were held with the test's. A disruption
/// excuses a flag only, never a wrong value.
class HostHoldWatch
{
public:
    static constexpr qint64 kLateUs = 20'000;

    HostHoldWatch()
        : m_thread([this] { watch(); })
    { }
    HostHoldWatch(const HostHoldWatch &) = delete;
    HostHoldWatch &operator=(const HostHoldWatch &) = delete;
    ~HostHoldWatch() { stop(); }

    void stop();
    std::vector<Disruption> disruptions() const;

private:
    void watch();

    std::atomic<bool> m_stop { false };
    mutable std::mutex m_lock;
    std::vector<Disruption> m_found;
    std::thread m_thread; // last: it starts once the rest is made
};

class ParecRecording
{
public:
    ParecRecording(const QString &device, int rate, int channels, QString file);
    ~ParecRecording() { stop(); }

    ParecRecording(const ParecRecording &) = delete;
    ParecRecording &operator=(const ParecRecording &) = delete;

    bool isRunning() const;
    /// When parec was started, on the program clock (µs): its first sample came a little later.
    qint64 startedUs() const { return m_startedUs; }
    /// Asks parec to end (by its process id); stop() waits for it.
    void terminate();
    /// Ends parec by its process id; it writes what it has and quits.
    void stop();

    /// How many frames a second the device delivered on the program clock. Each piece of the
    /// recording arrives some time after the device delivered it, never before, and later when
    /// the machine is busy: so the rate is the slope of the earliest arrivals, one a second,
    /// the first seconds and the last left out; 0 when that leaves too little.
    double framesPerSecond() const { return arrivalLine().first; }
    /// When frame `frame` of the recording arrived, by the line of the earliest arrivals: a few
    /// milliseconds after the device delivered it, enough to find a sound by its time.
    std::optional<qint64> arrivalUs(qint64 frame) const;

    /// When the device was held up, by the recording alone (findDisruptions()). Once stopped;
    /// what parec handed over when asked to end is left out.
    std::vector<Disruption> disruptions(const DisruptionRules &rules = {}) const;
    /// The time between two pieces of the recording, in µs: the median and the longest.
    std::pair<qint64, qint64> pieceIntervalsUs() const;

    /// The samples of `channel` (0 left), once stopped.
    std::vector<qint16> channel(int channel) const;

private:
    /// The line through the earliest arrivals: (frames a second, frames at program time 0).
    std::pair<double, double> arrivalLine() const;

    /// The reader's thread: parec's output to the file, each piece noted with its arrival.
    void read(int fd, std::FILE *out);

    QString m_file;
    int m_rate = 44100;
    int m_channels = 1;
    pid_t m_pid = -1;
    mutable bool m_exited = false;
    qint64 m_startedUs = 0;
    std::atomic<qint64> m_stoppedUs { 0 };
    std::thread m_reader;
    mutable std::mutex m_lock;
    std::vector<std::pair<qint64, qint64>> m_arrivals; ///< (program clock µs, bytes so far)
};

} // namespace orva::test
