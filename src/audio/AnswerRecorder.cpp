// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/AnswerRecorder.h"

#include "support/Logger.h"

#include <QMutexLocker>

#include <algorithm>

namespace orva {

namespace {

// Two seconds to answer and two to judge, with some to spare.
constexpr qint64 kUsualAnswerFrames = 44100 * 5;

} // namespace

AnswerRecorder::AnswerRecorder(qint64 preRollFrames)
    : m_preRollFrames(std::max<qint64>(1, preRollFrames))
    , m_ring(size_t(m_preRollFrames + kLateBeginFrames), 0)
{ }

void AnswerRecorder::beginAnswer(qint64 syllableStartFrame)
{
    QMutexLocker locker(&m_lock);
    if (m_open)
        finishOpen();
    RecordedAnswer answer;
    answer.syllableStartFrame = syllableStartFrame;
    answer.firstFrame = syllableStartFrame - m_preRollFrames;
    const qint64 oldest = m_ringEndFrame - m_ringFrames;
    if (m_ringFrames > 0 && answer.firstFrame < oldest) {
        // The ring no longer holds the whole pre-roll (the capture has just started): a shorter
        // one, never silence in its place.
        answer.missingFrames = oldest - answer.firstFrame;
        answer.firstFrame = oldest;
    }
    // Room for a usual answer, so that the device's thread seldom waits for a larger buffer.
    answer.samples.reserve(size_t(m_preRollFrames + kUsualAnswerFrames));
    if (m_ringFrames > 0) {
        for (qint64 frame = std::max(answer.firstFrame, oldest); frame < m_ringEndFrame; ++frame)
            answer.samples.push_back(m_ring[ringIndex(frame)]);
    }
    m_open = std::move(answer);
    m_openEndFrame.reset();
}

void AnswerRecorder::markVoiceKey(qint64 frame)
{
    QMutexLocker locker(&m_lock);
    if (m_open)
        m_open->voiceKeyFrame = frame;
}

void AnswerRecorder::endAnswer(qint64 endFrame)
{
    QMutexLocker locker(&m_lock);
    if (!m_open)
        return;
    m_openEndFrame = endFrame;
    if (m_open->endFrame() >= endFrame) {
        m_open->samples.resize(size_t(std::max<qint64>(0, endFrame - m_open->firstFrame)));
        finishOpen();
    }
}

void AnswerRecorder::cancelAnswer()
{
    QMutexLocker locker(&m_lock);
    m_open.reset();
    m_openEndFrame.reset();
}

bool AnswerRecorder::isAnswerOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_open.has_value();
}

std::optional<RecordedAnswer> AnswerRecorder::takeFinished()
{
    QMutexLocker locker(&m_lock);
    if (m_finished.empty())
        return std::nullopt;
    RecordedAnswer answer = std::move(m_finished.front());
    m_finished.pop_front();
    return answer;
}

void AnswerRecorder::samplesCaptured(qint64 firstFrame, const qint16 *samples, qint64 count)
{
    QMutexLocker locker(&m_lock);
    if (m_ringFrames > 0 && firstFrame < m_ringEndFrame) {
        // Frames never repeat; should a device repeat some, the first copy stands.
        const qint64 repeated = std::min(count, m_ringEndFrame - firstFrame);
        firstFrame += repeated;
        samples += repeated;
        count -= repeated;
    }
    if (count <= 0)
        return;
    const qint64 ringSize = qint64(m_ring.size());
    if (m_ringFrames > 0 && firstFrame > m_ringEndFrame) {
        // Skipped frames are silence in the ring, so that each frame keeps its place.
        const qint64 from = std::max(m_ringEndFrame, firstFrame - ringSize);
        for (qint64 frame = from; frame < firstFrame; ++frame)
            m_ring[ringIndex(frame)] = 0;
        m_ringFrames += firstFrame - m_ringEndFrame;
    }
    for (qint64 i = std::max<qint64>(0, count - ringSize); i < count; ++i)
        m_ring[ringIndex(firstFrame + i)] = samples[i];
    m_ringEndFrame = firstFrame + count;
    m_ringFrames = std::min(ringSize, m_ringFrames + count);
    if (m_open)
        appendToOpen(firstFrame, samples, count);
}

size_t AnswerRecorder::ringIndex(qint64 frame) const
{
    const qint64 size = qint64(m_ring.size());
    return size_t((frame % size + size) % size); // a frame below 0, should one come, too
}

void AnswerRecorder::appendToOpen(qint64 firstFrame, const qint16 *samples, qint64 count)
{
    RecordedAnswer &answer = *m_open;
    if (answer.samples.empty() && firstFrame > answer.firstFrame) {
        // Nothing had arrived when the answer began: its pre-roll starts with the first frame.
        answer.missingFrames += std::min(firstFrame, answer.syllableStartFrame) - answer.firstFrame;
        answer.firstFrame = std::min(firstFrame, answer.syllableStartFrame);
    }
    const qint64 skipped = firstFrame - answer.endFrame();
    if (skipped > 0) {
        answer.missingFrames += skipped;
        answer.samples.resize(answer.samples.size() + size_t(skipped), 0);
    }
    const qint64 limit = std::min(m_openEndFrame.value_or(answer.firstFrame + kMaxAnswerFrames),
                                  answer.firstFrame + kMaxAnswerFrames);
    for (qint64 i = 0; i < count && firstFrame + i < limit; ++i)
        if (firstFrame + i >= answer.endFrame())
            answer.samples.push_back(samples[i]);
    if (answer.endFrame() >= limit) {
        if (!m_openEndFrame)
            logMessage(1, "   AnswerRecorder: an answer not ended is closed after %lld frames\n",
                       kMaxAnswerFrames);
        finishOpen();
    }
}

void AnswerRecorder::finishOpen()
{
    m_finished.push_back(std::move(*m_open));
    m_open.reset();
    m_openEndFrame.reset();
    if (int(m_finished.size()) > kMaxFinished) {
        logMessage(1, "   AnswerRecorder: an answer not taken is dropped\n");
        m_finished.pop_front();
    }
}

} // namespace orva
