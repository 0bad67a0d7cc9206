// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <vector>

namespace orva::test {

/// A PipeWire of the test's own, headless: a session bus of its own (`dbus-daemon --session`),
/// then `pipewire`, `wireplumber` and `pipewire-pulse`, all in a private XDG_RUNTIME_DIR and
/// HOME (no user's settings or remembered stream targets), each stopped by its process id when
/// the object goes, and with the test's process if that dies. The test's own process is pointed
/// at it (XDG_RUNTIME_DIR for libpipewire, PULSE_SERVER for libpulse, parec and pactl).
///
/// The one-clock layout: `room`, a stereo null sink at 44.1 kHz, is the one device;
/// `headphones` is a remap of it onto its left channel, `voice` one onto its right, and the
/// listener a loopback from headphones' monitor to voice, so that a recording of `room.monitor`
/// holds what the client hears and what the microphone hears on one sample clock.
class PipeWireServer
{
public:
    /// `listenerMs` > 0 sets up the one-clock layout with its listener that late; 0 a stereo
    /// null sink `headphones` alone. Check isRunning() afterwards; error() says why not.
    explicit PipeWireServer(int listenerMs = 0);
    ~PipeWireServer() { stop(); }

    bool isRunning() const { return m_running; }
    const QString &error() const { return m_error; }
    /// A folder that lives as long as the object, for the test's recordings.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    /// The PipeWire daemon's process id.
    qint64 pid() const { return m_pipewire ? m_pipewire->processId() : 0; }

    /// Ends pipewire-pulse, wireplumber and pipewire (by their process ids), as when a desktop's
    /// sound server quits; the session bus stays.
    void stopServer();

    /// Starts the server again with the same devices.
    bool startServer();

    void stop();

    /// Runs `pactl` with `arguments` on this server; its output, empty when it failed.
    QString pactl(const QStringList &arguments) const;
    /// Forces the graph's quantum (frames), 0 lets the graph choose again.
    bool forceQuantum(int frames) const;

    /// The module arguments of the `headphones` remap sink, to load it again after it was
    /// unloaded.
    static QString headphonesArguments();

private:
    QProcessEnvironment environment() const;
    QString pulseAddress() const;

    QString run(const QString &name, const QStringList &arguments) const;

    std::unique_ptr<QProcess> launch(const QString &name, const QStringList &arguments = {});

    static void end(std::unique_ptr<QProcess> &process);

    static bool waitFor(const QString &path);

    void start();

    bool loadHeadphones();

    bool loadOneClock();

    QTemporaryDir m_dir;
    const int m_listenerMs;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_pipewire;
    std::unique_ptr<QProcess> m_wireplumber;
    std::unique_ptr<QProcess> m_pulse;
    QString m_busAddress;
    QString m_error;
    bool m_running = false;
};

} // namespace orva::test
