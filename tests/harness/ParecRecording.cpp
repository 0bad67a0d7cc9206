// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParecRecording.h"

namespace orva::test {

// The watch loop checks m_stop once per 2 ms sleep, so the join returns after about one more
// sleep. The destructor calls stop() again, and joinable() keeps that second call from joining
// twice.
void HostHoldWatch::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// The watch thread appends while tests read, so the list is copied under the lock rather than
// handed out by reference.
std::vector<Disruption> HostHoldWatch::disruptions() const
{
    std::lock_guard lock(m_lock);
    return m_found;
}

// `before` moves on every turn, so each entry measures one sleep's overrun only, and a long hold
// gives one entry rather than many.
void HostHoldWatch::watch()
{
    constexpr qint64 kSleepUs = 2'000;
    const SteadyClock clock;
    qint64 before = clock.nowUs();
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::microseconds(kSleepUs));
        const qint64 now = clock.nowUs();
        // If the loop wakes 30,000 µs after `before`, that is more than 2,000 + 20,000, so the
        // entry runs from `before` to `now` and is 28,000 µs late.
        if (now - before > kSleepUs + kLateUs) {
            std::lock_guard lock(m_lock);
            m_found.push_back({ before, now, now - before - kSleepUs });
        }
        before = now;
    }
}

// On any failure before the fork, m_pid stays -1 and no reader starts, so isRunning() is false and
// stop() has nothing to end.
ParecRecording::ParecRecording(const QString &device, int rate, int channels, QString file)
    : m_file(std::move(file))
    , m_rate(rate)
    , m_channels(channels)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("parec"));
    std::FILE *out = std::fopen(QFile::encodeName(m_file).constData(), "wb");
    int pipe[2];
    // With O_CLOEXEC, neither end of the pipe passes into parec except as the stdout that dup2
    // makes, which does not carry the flag.
    if (program.isEmpty() || !out || ::pipe2(pipe, O_CLOEXEC) != 0) {
        if (out)
            std::fclose(out);
        return;
    }
    // Everything the child needs is ready before the fork: after it, only exec.
    const std::vector<std::string> arguments {
        QFile::encodeName(program).toStdString(),
        "--device=" + device.toStdString(),
        "--raw",
        "--format=s16le",
        "--rate=" + std::to_string(rate),
        "--channels=" + std::to_string(channels),
        "--latency-msec=20",
    };
    // The argv pointers point into `arguments`, which outlives the fork; execv needs the array to
    // end with a null pointer.
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // arrivalLine() and the first seconds it skips are measured from this moment.
    m_startedUs = SteadyClock().nowUs();
    m_pid = ::fork();
    // In the child, parec gets SIGTERM if the test dies, and writes its stdout into the pipe. Exit
    // code 127 is what is left when exec fails.
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // The parent closes its write end so that the reader sees end of file once parec's own copy
    // closes. If the fork failed, both ends and the file are closed here.
    if (m_pid < 0) {
        ::close(pipe[0]);
        std::fclose(out);
        return;
    }
    // The reader thread owns the read end and the file from here on, and closes both when parec's
    // output ends.
    m_reader = std::thread([this, fd = pipe[0], out] { read(fd, out); });
}

// waitpid with WNOHANG reaps parec without blocking. m_exited is mutable so that this const call
// can record the exit, and later calls return false without asking again.
bool ParecRecording::isRunning() const
{
    if (m_pid <= 0 || m_exited)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_exited = true;
    return !m_exited;
}

// Only the first request sets m_stoppedUs, so a repeated terminate() does not move the point after
// which arrivals are ignored.
void ParecRecording::terminate()
{
    if (m_pid <= 0 || m_exited)
        return;
    if (!m_stoppedUs)
        m_stoppedUs = SteadyClock().nowUs();
    ::kill(m_pid, SIGTERM);
}

// The child is polled up to 500 times at 10 ms, about 5 s, before SIGKILL and a blocking wait. The
// reader is joined last, once parec's exit has closed the pipe.
void ParecRecording::stop()
{
    if (m_pid > 0 && !m_exited) {
        terminate();
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) != m_pid; ++i)
            ::usleep(10'000);
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_exited = true;
    }
    if (m_reader.joinable())
        m_reader.join();
}

// This inverts frames = rate × s + framesAtZero. With rate 44100 and framesAtZero -441,000, frame
// 44,100 gives (44,100 + 441,000) / 44,100 = 11 s, which is 11,000,000 µs.
std::optional<qint64> ParecRecording::arrivalUs(qint64 frame) const
{
    const auto [rate, framesAtZero] = arrivalLine();
    if (rate <= 0)
        return std::nullopt;
    return qint64((double(frame) - framesAtZero) / rate * 1e6);
}

// The measured rate is used only within 0.1 % of nominal. At a nominal 44,100, a measured 44,120
// differs by about 4.5e-4 and is used; 44,200 differs by about 2.3e-3, so 44,100 is used. s16le
// gives 2 bytes per channel.
std::vector<Disruption> ParecRecording::disruptions(const DisruptionRules &rules) const
{
    std::vector<std::pair<qint64, qint64>> arrivals;
    {
        std::lock_guard lock(m_lock);
        arrivals = m_arrivals;
    }
    if (m_stoppedUs) {
        const qint64 stopped = m_stoppedUs;
        std::erase_if(arrivals, [stopped](const auto &a) { return a.first > stopped; });
    }
    const double measured = framesPerSecond();
    const double rate = std::abs(measured / m_rate - 1) < 1e-3 ? measured : double(m_rate);
    return findDisruptions(arrivals, rate, 2 * m_channels, rules);
}

// Sorting puts the median at size/2, the upper of the two middle values for an even count, and the
// longest last. With fewer than two arrivals the result is {0, 0}.
std::pair<qint64, qint64> ParecRecording::pieceIntervalsUs() const
{
    std::lock_guard lock(m_lock);
    std::vector<qint64> intervals;
    for (size_t i = 1; i < m_arrivals.size(); ++i)
        intervals.push_back(m_arrivals[i].first - m_arrivals[i - 1].first);
    if (intervals.empty())
        return { 0, 0 };
    std::sort(intervals.begin(), intervals.end());
    return { intervals[intervals.size() / 2], intervals.back() };
}

std::vector<qint16> ParecRecording::channel(int channel) const
{
    QFile file(m_file);
    std::vector<qint16> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    const qint64 frames = bytes.size() / (2 * m_channels);
    samples.resize(static_cast<size_t>(frames));
    // A trailing partial frame was dropped by the integer division above. Each sample is rebuilt
    // as little-endian from its two bytes in the interleaved frame.
    for (qint64 f = 0; f < frames; ++f) {
        const char *p = bytes.constData() + (f * m_channels + channel) * 2;
        samples[f] = static_cast<qint16>(quint8(p[0]) | (quint8(p[1]) << 8));
    }
    return samples;
}

// Each program-clock second keeps the one arrival that came least late against the nominal rate.
// Frames are then fitted against seconds by least squares.
std::pair<double, double> ParecRecording::arrivalLine() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::pair<double, double>> earliest; // (s, frames), one a second
    qint64 second = -1;
    for (const auto &[us, bytes] : m_arrivals) {
        // parec hands over what the server still holds for it when it is asked to end.
        if (us - m_startedUs < 5'000'000 || (m_stoppedUs && us > m_stoppedUs - 1'000'000))
            continue;
        // A partly delivered frame is not counted, because of the integer division.
        const double frames = double(bytes / (2 * m_channels));
        const double s = us / 1e6;
        // Earliest: the least time for the frames at the nominal rate.
        if (us / 1'000'000 != second) {
            second = us / 1'000'000;
            earliest.push_back({ s, frames });
        } else if (s - frames / m_rate < earliest.back().first - earliest.back().second / m_rate) {
            earliest.back() = { s, frames };
        }
    }
    // Ten seconds at least (a recording that a fault ended early tells nothing).
    if (earliest.size() < 10 || earliest.back().first - earliest.front().first < 9.5)
        return { 0, 0 };
    double mt = 0, mf = 0;
    for (const auto &[t, f] : earliest) {
        mt += t / earliest.size();
        mf += f / earliest.size();
    }
    double sxy = 0, sxx = 0;
    for (const auto &[t, f] : earliest) {
        sxy += (t - mt) * (f - mf);
        sxx += (t - mt) * (t - mt);
    }
    if (sxx <= 0)
        return { 0, 0 };
    // The slope is frames per second, and the intercept is the frame count the line gives at
    // program time 0.
    const double rate = sxy / sxx;
    return { rate, mf - rate * mt };
}

// The clock is read before fwrite, so time spent writing the file does not delay the noted
// arrival. `total` is cumulative, which is why each entry holds bytes so far.
void ParecRecording::read(int fd, std::FILE *out)
{
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried; end of file or any other error ends the
        // recording.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const qint64 nowUs = SteadyClock().nowUs();
        std::fwrite(buffer.data(), 1, size_t(n), out);
        total += n;
        std::lock_guard lock(m_lock);
        m_arrivals.push_back({ nowUs, total });
    }
    std::fclose(out);
    ::close(fd);
}
std::vector<Disruption> findDisruptions(const std::vector<std::pair<qint64, qint64>> &arrivals,
                                        double framesPerSecond,
                                        int bytesPerFrame,
                                        const DisruptionRules &rules)
{
    // How late each piece came against frame 0's time; the earliest around it is the baseline.
    std::vector<qint64> late(arrivals.size());
    // While the device runs steadily, late[i] stays near a constant. In mono at 44,100, a piece
    // arriving at 1,010,000 µs with 88,200 bytes (44,100 frames, or 1 s) is 10,000 late.
    for (size_t i = 0; i < arrivals.size(); ++i)
        late[i] = arrivals[i].first
            - qint64(double(arrivals[i].second / bytesPerFrame) / framesPerSecond * 1e6);
    std::vector<Disruption> found;
    // The window [us − baselineUs, us + baselineUs] only moves forward, since arrivals are in time
    // order. It always holds piece i, so min_element never sees an empty range.
    size_t from = 0, to = 0;
    for (size_t i = 0; i < arrivals.size(); ++i) {
        const qint64 us = arrivals[i].first;
        while (arrivals[from].first < us - rules.baselineUs)
            ++from;
        while (to < arrivals.size() && arrivals[to].first <= us + rules.baselineUs)
            ++to;
        const auto earliest = [&](size_t begin, size_t end) {
            return *std::min_element(late.begin() + qint64(begin), late.begin() + qint64(end));
        };
        const qint64 baseline = earliest(from, to);
        const qint64 gapUs = i > 0 ? us - arrivals[i - 1].first : 0;
        // A step: the earliest pieces of the two seconds before and of the two after disagree.
        // Both sides need pieces enough for their earliest to be the device's own position.
        const qint64 stepUs =
            i > from + 20 && to > i + 20 ? std::abs(earliest(i, to) - earliest(from, i)) : 0;
        if (late[i] - baseline <= rules.lateUs && gapUs <= rules.gapUs && stepUs <= rules.stepUs)
            continue;
        // A piece late by 30,000 over its baseline at 5,000,000, with the previous piece at
        // 4,990,000, begins at min(4,970,000, 4,990,000) = 4,970,000.
        const qint64 lateUs = std::max(late[i] - baseline, stepUs);
        const qint64 begin = std::min(us - lateUs, i > 0 ? arrivals[i - 1].first : us);
        // A disruption that begins within mergeUs of the last one's end widens that one instead of
        // adding another.
        if (!found.empty() && begin <= found.back().toUs + rules.mergeUs) {
            found.back().toUs = us;
            found.back().fromUs = std::min(found.back().fromUs, begin);
            found.back().worstLateUs = std::max(found.back().worstLateUs, lateUs);
        } else {
            found.push_back({ begin, us, lateUs });
        }
    }
    return found;
}

} // namespace orva::test
