// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"

namespace orva::test {

QString PulseServer::listenerArguments(int loopbackMs)
{
    // adjust_time=0 switches off the loopback's rate correction, so the delay it starts with
    // stays; for example, loopbackMs 80 gives latency_msec=80.
    return QStringLiteral("source=headphones.monitor sink=voice latency_msec=%1 adjust_time=0")
        .arg(loopbackMs);
}

QString PulseServer::headphonesArguments()
{
    // Both channels of `headphones` map onto `room`'s front-left, and remix=no keeps anything from
    // mixing into front-right, which the `voice` remap uses alone.
    return QStringLiteral("sink_name=headphones master=room channels=2 "
                          "master_channel_map=front-left,front-left "
                          "channel_map=front-left,front-right remix=no");
}

PulseServer::PulseServer(int loopbackMs)
{
    QString script = QStringLiteral("load-module module-null-sink sink_name=headphones "
                                    "rate=44100 channels=2 norewinds=1\n");
    // With loopbackMs 0 only `headphones` is loaded and there is no listener. Here adjust_time=1
    // makes the loopback correct its delay every second.
    if (loopbackMs > 0)
        script +=
            QStringLiteral("load-module module-null-sink sink_name=voice rate=44100 channels=1 "
                           "norewinds=1\n"
                           "load-module module-loopback source=headphones.monitor "
                           "sink=voice latency_msec=%1 adjust_time=1\n")
                .arg(loopbackMs);
    // start() puts the protocol module before these lines.
    start(script);
}

PulseServer::PulseServer(Layout layout, int loopbackMs)
{
    QString script;
    // In the one-clock layouts `room` is loaded first, because both remaps name it as their
    // master.
    switch (layout) {
    case Layout::OneClock:
    case Layout::OneClock48k:
    case Layout::OneClockSpare:
        script = QStringLiteral(
                     "load-module module-null-sink sink_name=room rate=%1 channels=2 norewinds=1\n"
                     "load-module module-remap-sink %2\n"
                     "load-module module-remap-sink sink_name=voice master=room channels=1 "
                     "master_channel_map=front-right channel_map=mono remix=no\n")
                     .arg(layout == Layout::OneClock48k ? 48000 : 44100)
                     .arg(headphonesArguments());
        break;
    case Layout::TwoDevices:
    case Layout::Voice48k:
        script = QStringLiteral("load-module module-null-sink sink_name=headphones rate=44100 "
                                "channels=2 norewinds=1\n"
                                "load-module module-null-sink sink_name=voice rate=%1 "
                                "channels=1 norewinds=1\n")
                     .arg(layout == Layout::Voice48k ? 48000 : 44100);
        break;
    }
    // `spare` is loaded after the others. set-default-sink makes it the sink that streams are
    // moved to when theirs goes away.
    if (layout == Layout::OneClockSpare)
        script += QStringLiteral(
            "load-module module-null-sink sink_name=spare rate=44100 channels=2 norewinds=1\n"
            "set-default-sink spare\n");
    // Every layout gets the listener, from headphones.monitor into `voice`. In the one-clock
    // layouts `voice` is `room`'s right channel, so room.monitor records the listener too.
    script += QStringLiteral("load-module module-loopback %1\n").arg(listenerArguments(loopbackMs));
    start(script);
}

void PulseServer::stop()
{
    // Cleared first, so isRunning() is false even when the server never started.
    m_running = false;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM gets 5 s. A server still running after that is killed and given 2 s more to be
    // reaped.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

void PulseServer::holdUp(int ms)
{
    // The result of prlimit is not checked: if the limit cannot be raised, the server is still
    // stopped.
    const pid_t server = pid_t(pid());
    const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
    (void)::prlimit(server, RLIMIT_RTTIME, &unlimited, nullptr);
    ::kill(server, SIGSTOP);
    // SIGCONT comes from a timer, so it is only sent when this thread's event loop runs after
    // `ms`.
    QTimer::singleShot(ms, [server] { ::kill(server, SIGCONT); });
}

std::optional<qint64> PulseServer::configuredLatencyUs(const QString &name) const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sinks") });
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return std::nullopt;
    bool inSink = false;
    const QStringList lines = QString::fromUtf8(pactl.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        // Each "Name: " line starts a new sink, so inSink is true only for the lines under the
        // sink called `name`.
        if (text.startsWith(QStringLiteral("Name: ")))
            inSink = text.mid(6) == name;
        const int at = text.indexOf(QStringLiteral("configured "));
        if (inSink && text.startsWith(QStringLiteral("Latency: ")) && at >= 0) {
            bool ok = false;
            // 11 is the length of "configured ". For "Latency: 0 usec, configured 40000 usec" this
            // reads 40000. The first latency line of the sink decides the result.
            const qint64 us = text.mid(at + 11).section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
            return ok ? std::optional<qint64>(us) : std::nullopt;
        }
    }
    return std::nullopt;
}

qint64 PulseServer::renderedApartUs() const
{
    const std::optional<qint64> voiceUs = configuredLatencyUs(QStringLiteral("voice"));
    const std::optional<qint64> earsUs = configuredLatencyUs(QStringLiteral("headphones"));
    // For example, voice 60000 and headphones 40000 give 20000. If either value is missing, the
    // result is kUnknownUs.
    return voiceUs && earsUs ? *voiceUs - *earsUs : kUnknownUs;
}

void PulseServer::start(const QString &modules)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("pulseaudio is not installed");
        return;
    }
    // Each failure below sets m_error and returns with m_running still false.
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    const QString script =
        QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n")
            .arg(socket)
        + modules;
    QFile file(m_dir.filePath(QStringLiteral("session.pa")));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the server's script");
        return;
    }
    file.write(script.toUtf8());
    file.close();
    // HOME and both runtime paths point into the temporary folder, so the server's state and files
    // stay there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"),
                       m_dir.filePath(QStringLiteral("runtime")));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes or is killed takes its server with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -n skips the default script, -F loads session.pa, and --exit-idle-time=-1 keeps the server
    // up while no client is connected.
    m_process.start(program,
                    { QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                      QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-F"), file.fileName(),
                      QStringLiteral("--log-target=stderr") });
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("the PulseAudio server did not start");
        return;
    }
    // Polls for at most 100 × 100 ms = 10 s until the server has created its socket.
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(100);
    if (!QFile::exists(socket)) {
        m_error = QStringLiteral("the PulseAudio server opened no socket");
        return;
    }
    // PULSE_SERVER is set in this process's environment only on success, so clients started later
    // connect to this server.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    m_running = true;
}
} // namespace orva::test
