// SPDX-License-Identifier: GPL-3.0-or-later
#include "PipeWireServer.h"

namespace orva::test {

// The private runtime folder is limited to its owner before anything starts in it. Success or
// failure is left in m_running and m_error.
PipeWireServer::PipeWireServer(int listenerMs)
    : m_listenerMs(listenerMs)
{
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    start();
}

// The processes end in the reverse of their start order. The bus stays, so startServer() reuses
// its address.
void PipeWireServer::stopServer()
{
    m_running = false;
    for (auto *process : { &m_pulse, &m_wireplumber, &m_pipewire })
        end(*process);
}

// start() skips the bus while it still exists, and loads the same layout again by m_listenerMs.
bool PipeWireServer::startServer()
{
    start();
    return m_running;
}

// end() ignores a process already gone, so calling this again from the destructor does nothing
// more.
void PipeWireServer::stop()
{
    stopServer();
    end(m_bus);
}

QString PipeWireServer::pactl(const QStringList &arguments) const
{
    return run(QStringLiteral("pactl"), arguments);
}

// This sets clock.force-quantum on the settings metadata, object 0. If pw-metadata is not found,
// the start fails and waitForFinished returns false.
bool PipeWireServer::forceQuantum(int frames) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStandardPaths::findExecutable(QStringLiteral("pw-metadata")),
                  { QStringLiteral("-n"), QStringLiteral("settings"), QStringLiteral("0"),
                    QStringLiteral("clock.force-quantum"), QString::number(frames) });
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// Both channels of `headphones` map to room's front-left, so whatever the client plays reaches the
// left channel of room.
QString PipeWireServer::headphonesArguments()
{
    return QStringLiteral("sink_name=headphones master=room channels=2 "
                          "master_channel_map=front-left,front-left "
                          "channel_map=front-left,front-right remix=no");
}

// Each child gets HOME, the runtime folder, config and state inside the temporary folder. The
// PipeWire variables are removed, so inherited values cannot point a child at another server.
QProcessEnvironment PipeWireServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath("state"));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath("pulse"));
    environment.insert(QStringLiteral("PULSE_SERVER"), pulseAddress());
    environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    environment.remove(QStringLiteral("PIPEWIRE_RUNTIME_DIR"));
    if (!m_busAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return environment;
}

QString PipeWireServer::pulseAddress() const
{
    return QStringLiteral("unix:") + m_dir.filePath("pulse/native");
}

// A missing program, a 10 s timeout or a nonzero exit gives an empty string. A run that succeeds
// but prints nothing gives one space, so empty means failure only.
QString PipeWireServer::run(const QString &name, const QStringList &arguments) const
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.isEmpty() ? QStringLiteral(" ") : out;
}

// Output and errors are appended to `<name>.log`, so a restart keeps the earlier run's log. On
// failure m_error says why and nullptr is returned.
std::unique_ptr<QProcess> PipeWireServer::launch(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        m_error = QStringLiteral("%1 is not installed").arg(name);
        return nullptr;
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setStandardOutputFile(m_dir.filePath(name + QStringLiteral(".log")),
                                   QIODevice::Append);
    process->setStandardErrorFile(m_dir.filePath(name + QStringLiteral(".log")), QIODevice::Append);
    // A test that crashes or is killed takes its server with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        m_error = QStringLiteral("%1 did not start").arg(name);
        return nullptr;
    }
    return process;
}

// This sends terminate and waits 5 s; then it kills the process and waits up to 2 s more, before
// the QProcess is destroyed.
void PipeWireServer::end(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(2000);
    }
    process.reset();
}

// The path is polled up to 100 times at 50 ms, about 5 s.
bool PipeWireServer::waitFor(const QString &path)
{
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

// Each step needs the one before it. On a failure m_error is set and m_running stays false, while
// processes already launched stay until stopServer() or stop().
void PipeWireServer::start()
{
    m_error.clear();
    QDir().mkpath(m_dir.filePath("config"));
    QDir().mkpath(m_dir.filePath("state"));
    if (!m_bus) {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (dbus.isEmpty()) {
            m_error = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        m_bus = std::make_unique<QProcess>();
        m_bus->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_bus->start(dbus,
                     { QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1") });
        // With --print-address=1 the bus writes its address as the first line of its stdout, which
        // is read next.
        if (!m_bus->waitForStarted(5000) || !m_bus->waitForReadyRead(5000)) {
            m_error = QStringLiteral("the session bus did not start");
            return;
        }
        m_busAddress = QString::fromUtf8(m_bus->readLine()).trimmed();
    }
    m_pipewire = launch(QStringLiteral("pipewire"));
    if (!m_pipewire)
        return;
    if (!waitFor(m_dir.filePath("pipewire-0"))) {
        m_error = QStringLiteral("pipewire opened no socket");
        return;
    }
    m_wireplumber = launch(QStringLiteral("wireplumber"));
    m_pulse = launch(QStringLiteral("pipewire-pulse"));
    if (!m_wireplumber || !m_pulse)
        return;
    if (!waitFor(m_dir.filePath("pulse/native"))) {
        m_error = QStringLiteral("pipewire-pulse opened no socket");
        return;
    }
    // libpipewire finds the server by XDG_RUNTIME_DIR, libpulse by PULSE_SERVER.
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    qputenv("PULSE_SERVER", pulseAddress().toUtf8());
    qunsetenv("PIPEWIRE_REMOTE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
    // WirePlumber has the graph once it announces the default sink's node; the devices come
    // after it, so that their streams are linked.
    for (int i = 0; i < 100 && pactl({ QStringLiteral("info") }).isEmpty(); ++i)
        QThread::msleep(50);
    // A positive m_listenerMs selects the one-clock layout; 0 selects the lone headphones sink.
    if (m_listenerMs > 0 ? !loadOneClock() : !loadHeadphones()) {
        m_error = QStringLiteral("the devices could not be loaded through pipewire-pulse");
        return;
    }
    m_running = true;
}

bool PipeWireServer::loadHeadphones()
{
    if (pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                QStringLiteral("sink_name=headphones"), QStringLiteral("rate=44100"),
                QStringLiteral("channels=2") })
            .isEmpty())
        return false;
    // WirePlumber needs time to link the new node.
    QThread::msleep(300);
    return true;
}

// Each module line is split on spaces into pactl arguments, so no value may hold a space. room
// loads first because the remaps name it as master, and the loopback loads last because it names
// headphones.monitor and voice.
bool PipeWireServer::loadOneClock()
{
    const QStringList modules {
        QStringLiteral("module-null-sink sink_name=room rate=44100 channels=2"),
        QStringLiteral("module-remap-sink ") + headphonesArguments(),
        QStringLiteral("module-remap-sink sink_name=voice master=room channels=1 "
                       "master_channel_map=front-right channel_map=mono remix=no"),
        QStringLiteral("module-loopback source=headphones.monitor sink=voice "
                       "latency_msec=%1")
            .arg(m_listenerMs),
    };
    for (const QString &module : modules) {
        if (pactl(QStringList { QStringLiteral("load-module") } + module.split(QLatin1Char(' ')))
                .isEmpty())
            return false;
    }
    // The new nodes are linked by WirePlumber in its own time.
    QThread::msleep(500);
    return true;
}
} // namespace orva::test
