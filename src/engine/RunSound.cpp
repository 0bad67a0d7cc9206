// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunSound.h"

#include "audio/AudioSession.h"
#include "audio/LatencyProbe.h"
#include "audio/ORVA_Wave.h"
#include "audio/ORVA_WaveInDevice.h"
#include "support/Logger.h"
#include "support/StringTable.h"
#include "support/TextIds.h"

#include <QStringList>

namespace orva {

RunSound::RunSound(const Clock &clock, std::function<void(qint64 onsetUs)> onset)
    : m_capture(std::make_unique<ORVA_WaveInDevice>(clock))
{
    // The onsets arrive on the UI thread, as does the calibration.
    m_capture->setOnsetHandler([this, onset = std::move(onset)](qint64 onsetUs) {
        // The offset is read at each onset, so a change of session or calibration applies to the
        // next onset: an onset at 500000 µs with a 12000 µs offset is reported at 488000 µs.
        onset(onsetUs - appliedLatencyOffsetUs());
    });
}

RunSound::~RunSound()
{
    // The capture is stopped before it is destroyed.
    m_capture->stopCapture();
}

void RunSound::setSession(AudioSession *session)
{
    // Setting the same session again leaves its capture running.
    if (session != m_session)
        m_capture->stopCapture();
    m_session = session;
}

bool RunSound::startCapture(int thresholdDb)
{
    m_capture->setThreshold(thresholdDb);
    // Without a session the capture gets no input and is expected to fail, which is logged.
    if (m_capture->startCapture(m_session ? m_session->input() : nullptr))
        return true;
    logMessage(1, "   InitInstance: no capture; voice onsets will not be detected\n");
    return false;
}

void RunSound::stopCapture()
{
    m_capture->stopCapture();
}

void RunSound::setThreshold(int thresholdDb)
{
    m_capture->setThreshold(thresholdDb);
}

std::optional<qint64> RunSound::play(ORVA_Wave &wave)
{
    wave.play(false, false);
    // Empty while the output cannot yet say when the first frame left.
    return wave.playStartUs();
}

std::optional<qint64> RunSound::playAt(ORVA_Wave &wave, qint64 startUs)
{
    wave.playAt(startUs);
    return wave.playStartUs();
}

bool RunSound::isSettled() const
{
    // Without a session there is no clock model to wait for.
    return !m_session || m_session->areClocksSettled();
}

bool RunSound::isListening() const
{
    return !m_session || (m_session->isListening() && m_capture->isCapturing());
}

QString
RunSound::problem(const StringTable &strings, const QString &outputName, const QString &inputName)
{
    if (!m_session)
        return QString();
    QStringList missing;
    AudioOutput *output = m_session->output();
    // An output that is not running is started here; one that is missing or will not start adds a
    // line naming the output device.
    if (!output || (!output->isRunning() && !m_session->startOutput().isOk()))
        missing << strings.text(Text::kNoOutput).arg(outputName);
    if (!m_capture->isCapturing())
        missing << strings.text(Text::kNoInput).arg(inputName);
    // The missing parts, one per line; empty when output and capture both work.
    return missing.join(QLatin1Char('\n'));
}

void RunSound::setCaptureTap(CaptureSink *tap)
{
    m_capture->setTap(tap);
}

void RunSound::addCaptureListener(CaptureSink *listener)
{
    m_capture->addListener(listener);
}

void RunSound::removeCaptureListener(CaptureSink *listener)
{
    m_capture->removeListener(listener);
}

void RunSound::setOnsetFrameHandler(std::function<void(qint64 onsetFrame)> handler)
{
    m_capture->setOnsetFrameHandler(std::move(handler));
}

std::optional<qint64> RunSound::inputFrameAt(qint64 us) const
{
    return m_capture->inputFrameAt(us);
}

namespace {

// Descriptions of the session's devices, empty for a missing one.
std::pair<QString, QString> devicesOf(const AudioSession *session)
{
    // Without a session both descriptions are empty.
    if (!session)
        return {};
    return { session->output() ? session->output()->description() : QString(),
             session->input() ? session->input()->description() : QString() };
}

} // namespace

void RunSound::setLatencyCalibration(const LatencyCalibration &calibration)
{
    m_calibration = calibration;
    // An unset calibration is stored but not logged.
    if (!calibration.isSet())
        return;
    const auto [output, input] = devicesOf(m_session);
    // The log says whether the offset applies to the current devices, or for which other devices
    // it was measured.
    if (calibration.isFor(output, input))
        logMessage(
            1,
            QStringLiteral("   latency: %1 ms (spread %2 ms) taken off the reaction times on "
                           "%3 and %4\n")
                .arg(calibration.offsetMs, 0, 'f', 3)
                .arg(calibration.spreadMs, 0, 'f', 3)
                .arg(output, input));
    else
        logMessage(1,
                   QStringLiteral("   latency: the offset of %1 ms was measured on %2 and %3, not "
                                  "on %4 and %5; nothing taken off\n")
                       .arg(calibration.offsetMs, 0, 'f', 3)
                       .arg(calibration.output, calibration.input, output, input));
}

qint64 RunSound::appliedLatencyOffsetUs() const
{
    const auto [output, input] = devicesOf(m_session);
    // The offset applies only while the session's devices are those the calibration was measured
    // on; otherwise nothing is taken off.
    return m_calibration.isFor(output, input) ? m_calibration.offsetUs() : 0;
}

QString RunSound::latencyWarning(const StringTable &strings) const
{
    if (!m_calibration.isSet() || !m_session)
        return QString();
    const auto [output, input] = devicesOf(m_session);
    if (!m_calibration.isFor(output, input))
        return strings.text(Text::kLatencyOtherDevices)
            .arg(m_calibration.output, m_calibration.input, output, input);
    // A calibration for these devices whose spread is above the probe's default trusted spread is
    // warned about, with its spread to two decimals.
    if (m_calibration.spreadMs > LatencyProbe::Options().trustedSpreadMs)
        return strings.text(Text::kLatencyUntrusted)
            .arg(QString::number(m_calibration.spreadMs, 'f', 2));
    return QString();
}

QString RunSound::latencyNote(const StringTable &strings) const
{
    // No note when nothing is taken off, whether from no calibration, other devices or no session.
    if (appliedLatencyOffsetUs() == 0)
        return QString();
    return strings.text(Text::kLatencyNote)
        .arg(QString::number(m_calibration.offsetMs, 'f', 2), m_calibration.output,
             m_calibration.input);
}

std::optional<qint64> RunSound::heardUntilUs() const
{
    return m_capture->heardUntilUs();
}

qint64 RunSound::glitchCount() const
{
    // 0 without a session.
    return m_session ? m_session->glitchCount() : 0;
}

double RunSound::levelTick(bool listening)
{
    // Each tick first restarts an input that was lost, then reads the peak.
    m_capture->restartLostInput();
    return m_capture->preparePaintVU_Meter(listening);
}

} // namespace orva
