// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/ORVA_WaveInDevice.h"

#include "audio/AudioSession.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/Logger.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orva {

// Sets the recording's format at once, so the meter's target has a format before any capture
// starts.
ORVA_WaveInDevice::ORVA_WaveInDevice(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    (void)m_recording.setFormat(44100, 16);
}

ORVA_WaveInDevice::~ORVA_WaveInDevice()
{
    // Stops the input before the members it reports into are destroyed.
    stopCapture();
}

// Returns the smallest sample magnitude whose level in dB of full scale reaches thresholdDb, so
// the scan compares integers. For example, -6 dB first holds at magnitude 16423, and any threshold
// of -91 or below gives 1.
int ORVA_WaveInDevice::triggerMagnitude(int thresholdDb)
{
    // The same decision as comparing the logarithm, made once per threshold.
    for (int magnitude = 1; magnitude <= 32768; ++magnitude) {
        if (thresholdDb <= 20.0 * std::log10(magnitude / 32767.0))
            return magnitude;
    }
    return 32769; // never reached
}

// 88,200 bytes a second is 44,100 frames times the 2-byte frame.
WaveFormat ORVA_WaveInDevice::captureFormat()
{
    return WaveFormat { 1, 1, 44100, 88200, 2, 16 };
}

// Stops any earlier capture first, so each call starts from a closed device; returns whether
// recording is running afterwards.
bool ORVA_WaveInDevice::startCapture(AudioInput *input)
{
    logMessage(1, "WAVE record\n");
    stopCapture();
    if (!input) {
        logMessage(1, "   WAVE record: no capture device\n");
        return false;
    }
    // No fallback: a device that cannot record the capture format is not used at all.
    if (!input->supportsCaptureFormat()) {
        logMessage(1,
                   QStringLiteral("   WAVE record: %1 cannot record 44,100 Hz 16-bit mono\n")
                       .arg(input->description()));
        return false;
    }
    if (!open(input, captureFormat()))
        return false;
    // The meter's buffer starts empty for the new device.
    m_recording.clear();
    (void)m_recording.setFormat(44100, 16);
    (void)startRecording(input, m_recording, kBufferBytes);
    // startRecording's result is not needed here: m_running is true only when it succeeded.
    return m_running;
}

void ORVA_WaveInDevice::stopCapture()
{
    // Nothing to do when the device was never opened, so repeated calls and the destructor return
    // at once.
    if (!m_open && !m_input)
        return;
    logMessage(1, "WAVE record stop\n");
    close();
    m_target->clear();
}

// An open device is kept when it can take the requested format; a closed one opens only for
// captureFormat().
bool ORVA_WaveInDevice::open(AudioInput *input, const WaveFormat &format)
{
    if (m_open) {
        if (queryFormat(format))
            return true;
        reportError("Open for different format", 1, true);
        return false;
    }
    if (!input || !input->supportsCaptureFormat() || format != captureFormat())
        return false;
    m_input = input;
    m_open = true;
    return true;
}

bool ORVA_WaveInDevice::queryFormat(const WaveFormat &format) const
{
    if (!m_open) {
        reportError("Not open", 1, true);
        return false;
    }
    return m_input->supportsCaptureFormat() && format == captureFormat();
}

// Reuses the open device or opens it, then starts it writing into target in buffers of
// bufferBytes.
bool ORVA_WaveInDevice::startRecording(AudioInput *input, ORVA_Wave &target, int bufferBytes)
{
    if (m_open) {
        if (!queryFormat(target.format())) {
            reportError("Input device is already open and doesn't support format", 1, true);
            return false;
        }
    } else if (!open(input, target.format())) {
        reportError("No input device supports format", 1, true);
        return false;
    }
    // A running input is stopped before it is started again with this object as its sink.
    if (m_running)
        m_input->stop();
    m_running = false;
    // Whole samples only; a buffer holds at least one.
    m_bufferBytes = std::max(2, bufferBytes & ~1);
    m_target = &target;
    // Half a buffer from an earlier start would be joined to the new samples, so it is dropped.
    m_pending.clear();
    const DeviceResult result = m_input->start(*this);
    if (!result.isOk()) {
        // Like a device that cannot be opened: no box, the program goes on without capture.
        logMessage(1,
                   QStringLiteral("   WAVE record: %1 did not start: %2\n")
                       .arg(m_input->description(), result.name()));
        return false;
    }
    m_running = true;
    logMessage(1, QStringLiteral("   WAVE record from %1\n").arg(m_input->description()));
    return true;
}

// Brings back an input that stopped on its own; returns true only when the input is running
// afterwards.
bool ORVA_WaveInDevice::restartLostInput()
{
    if (!m_running || !m_input)
        return false;
    if (m_input->isRunning())
        return true;
    const qint64 nowUs = m_clock.nowUs();
    // An empty m_lastRestartUs marks the first attempt since the loss, which is counted and logged
    // once; later attempts are at least kRestartIntervalMs apart.
    if (!m_lastRestartUs) {
        // What the microphone heard meanwhile is lost, like audio no buffer was free for.
        if (AudioSession *session = AudioSession::current())
            session->countCaptureOverflow();
        logMessage(1,
                   QStringLiteral("   WAVE record: %1 stopped; trying to start it again\n")
                       .arg(m_input->description()));
    } else if (nowUs - *m_lastRestartUs < qint64(kRestartIntervalMs) * 1000) {
        return false;
    }
    // Stamped before the start, so the interval counts from the beginning of this attempt.
    m_lastRestartUs = nowUs;
    // The device's thread is gone once it stopped: its half-filled buffer can be dropped here.
    m_input->stop();
    m_pending.clear();
    m_dropping = false;
    const DeviceResult result = m_input->start(*this);
    if (!result.isOk()) {
        // A server that is there but does not answer holds the UI thread until the device gives
        // up; that is not done to the operator again and again.
        if (m_clock.nowUs() - nowUs > qint64(kRestartMaxWaitMs) * 1000) {
            logMessage(1,
                       QStringLiteral("   WAVE record: %1 does not answer (%2); no more attempts\n")
                           .arg(m_input->description(), result.name()));
            // Clearing m_running ends the attempts: later calls return false at the top.
            m_running = false;
        }
        return false;
    }
    // Cleared so that a later loss is counted and logged again.
    m_lastRestartUs.reset();
    logMessage(1, QStringLiteral("   WAVE record from %1 again\n").arg(m_input->description()));
    return true;
}

// Resets only the device state; the target, tap and listeners stay as they are.
void ORVA_WaveInDevice::close()
{
    if (m_input && m_running)
        m_input->stop();
    m_running = false;
    m_open = false;
    m_input = nullptr;
    m_lastRestartUs.reset();
    m_heardUntilFrame.reset();
}

void ORVA_WaveInDevice::setTap(CaptureSink *tap)
{
    QMutexLocker locker(&m_tapLock);
    m_tap = tap;
}

// A null listener, or one already added, is ignored, so each listener gets every sample once.
void ORVA_WaveInDevice::addListener(CaptureSink *listener)
{
    QMutexLocker locker(&m_tapLock);
    if (listener
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void ORVA_WaveInDevice::removeListener(CaptureSink *listener)
{
    QMutexLocker locker(&m_tapLock);
    std::erase(m_listeners, listener);
}

// Runs on the device's thread. The tap and listeners see the samples at once under the lock. The
// samples are then gathered into buffers of m_bufferBytes, scanned for an onset and queued to the
// UI thread.
void ORVA_WaveInDevice::samplesCaptured(qint64 firstFrame, const qint16 *samples, qint64 count)
{
    {
        QMutexLocker locker(&m_tapLock);
        if (m_tap)
            m_tap->samplesCaptured(firstFrame, samples, count);
        for (CaptureSink *listener : m_listeners)
            listener->samplesCaptured(firstFrame, samples, count);
    }
    // Works sample by sample, so a buffer can span two device callbacks and its first frame is
    // that of its first sample.
    for (qint64 i = 0; i < count; ++i) {
        if (m_pending.isEmpty())
            m_pendingFirstFrame = firstFrame + i;
        m_pending.append(reinterpret_cast<const char *>(samples + i), 2);
        if (m_pending.size() == m_bufferBytes) {
            const QByteArray buffer = m_pending;
            const qint64 bufferFrame = m_pendingFirstFrame;
            m_pending.clear();
            // Scanned and stamped here, where the samples arrive, so that the stamp does not
            // wait for the UI thread.
            const std::optional<qint64> onsetFrame = findOnsetFrame(bufferFrame, buffer);
            const std::optional<qint64> onsetUs =
                onsetFrame ? std::optional(stampOf(*onsetFrame)) : std::nullopt;
            // Once kMaximumWaiting buffers are queued, later ones carry no samples; m_dropping
            // limits the log line to once for each stretch of drops.
            const bool keep = m_outstanding.load() < kMaximumWaiting;
            if (!keep && !m_dropping) {
                // Only the level meter misses these samples; their onsets still go through.
                logMessage(1, "   WAVE record: %d buffers wait; samples dropped from the meter\n",
                           kMaximumWaiting);
            }
            m_dropping = !keep;
            // A dropped buffer is still queued, with an empty byte array, when it holds an onset,
            // so the voice key does not miss a trigger.
            if (!keep && !onsetUs)
                continue;
            m_outstanding.fetch_add(1);
            // Queued to the UI thread: buffers arrive there in the order they were filled.
            QMetaObject::invokeMethod(
                this,
                [this, end = bufferFrame + buffer.size() / 2, buffer = keep ? buffer : QByteArray(),
                 onsetUs, onsetFrame] {
                    m_outstanding.fetch_sub(1);
                    // end is the frame after the buffer's last sample: for example, 4096 bytes
                    // from frame 1000 give 3048. It is recorded only while the device is open.
                    if (m_open)
                        m_heardUntilFrame = end;
                    deliver(buffer, onsetUs, onsetFrame);
                },
                Qt::QueuedConnection);
        }
    }
}

// Returns the frame of the first sample whose absolute value reaches the trigger; each sample is
// read with memcpy, which works whatever the alignment of the bytes.
std::optional<qint64> ORVA_WaveInDevice::findOnsetFrame(qint64 firstFrame,
                                                        const QByteArray &bytes) const
{
    const int n = static_cast<int>(bytes.size() / 2);
    // Loaded once, so a threshold changed from another thread applies to the whole buffer.
    const int trigger = m_trigger.load();
    for (int i = 0; i < n; ++i) {
        qint16 sample;
        std::memcpy(&sample, bytes.constData() + 2 * i, 2);
        if (std::abs(int(sample)) >= trigger)
            return firstFrame + i;
    }
    return std::nullopt;
}

std::optional<qint64> ORVA_WaveInDevice::scanForOnset(qint64 firstFrame,
                                                      const QByteArray &bytes) const
{
    const std::optional<qint64> frame = findOnsetFrame(firstFrame, bytes);
    return frame ? std::optional(stampOf(*frame)) : std::nullopt;
}

// Falls back to the current time when there is no input or its clock model gives no time for the
// frame.
qint64 ORVA_WaveInDevice::stampOf(qint64 frame) const
{
    // The time the qualifying sample entered the input, by the input's clock model.
    const AudioInput *input = m_input;
    const std::optional<qint64> stampUs = input ? input->frameTimeUs(frame) : std::nullopt;
    return stampUs.value_or(m_clock.nowUs());
}

// Delivers a finished buffer directly and scans it twice, once for the time stamp and once for the
// frame.
void ORVA_WaveInDevice::onBufferDone(qint64 firstFrame, const QByteArray &bytes)
{
    if (!m_open)
        return;
    deliver(bytes, scanForOnset(firstFrame, bytes), findOnsetFrame(firstFrame, bytes));
}

// The time of the end of the last delivered buffer by the input's clock model; empty until a
// buffer has been delivered since opening.
std::optional<qint64> ORVA_WaveInDevice::heardUntilUs() const
{
    if (!m_running || !m_input || !m_heardUntilFrame)
        return std::nullopt;
    return m_input->frameTimeUs(*m_heardUntilFrame);
}

// Converts a time to an input frame by linear extrapolation from the last delivered frame: for
// example, 10,000 us after that frame's time gives 441 frames later.
std::optional<qint64> ORVA_WaveInDevice::inputFrameAt(qint64 us) const
{
    if (!m_running || !m_input || !m_heardUntilFrame)
        return std::nullopt;
    const qint64 reference = *m_heardUntilFrame;
    const std::optional<qint64> referenceUs = m_input->frameTimeUs(reference);
    if (!referenceUs)
        return std::nullopt;
    // The clock model is close to linear over the seconds between a syllable and its answer.
    const double frames = double(us - *referenceUs) * 44100.0 / 1e6;
    return reference + qint64(std::llround(frames));
}

void ORVA_WaveInDevice::deliver(const QByteArray &bytes,
                                std::optional<qint64> onsetUs,
                                std::optional<qint64> onsetFrame)
{
    // Buffers still on their way when the device closed are dropped.
    if (!m_open)
        return;
    // The frame callback is called only when the stamp is also known, and it runs before the time
    // callback.
    if (onsetUs && onsetFrame && m_onsetFrame)
        m_onsetFrame(*onsetFrame);
    if (onsetUs && m_onset)
        m_onset(*onsetUs);
    // Empty for a buffer the meter dropped.
    if (!bytes.isEmpty())
        m_target->appendBlock(bytes);
}

// Takes the peak of the last 1024 samples gathered since the previous call, or of all of them
// while waiting for audio, then empties the buffer so the next call sees only newer samples. With
// nothing new, it returns the previous peak.
double ORVA_WaveInDevice::preparePaintVU_Meter(bool waitingForAudio)
{
    logMessage(9, "BEGIN: preparePaintVU_Meter\n");
    ORVA_Wave &recording = *m_target;
    const qint32 count = recording.sampleCount();
    if (count > 0) {
        m_peak = 0;
        // For example, with 5000 samples and not waiting, samples 3976 to 4999 are scanned.
        const qint32 first = (waitingForAudio || count <= 1024) ? 0 : count - 1024;
        for (qint32 i = first; i < count; ++i)
            m_peak = std::max<double>(m_peak, std::abs(recording.getSample(i)));
        recording.clear();
    }
    logMessage(9, "END: preparePaintVU_Meter\n");
    return m_peak;
}

} // namespace orva
