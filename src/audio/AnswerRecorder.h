// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioInput.h"

#include <QMutex>

#include <deque>
#include <optional>
#include <vector>

namespace orva {

/// One answer as the microphone took it, on the input's frame timeline: sample i is input frame
/// firstFrame + i, so the syllable start, the voice key's trigger and every later mark index it.
struct RecordedAnswer
{
    qint64 firstFrame = 0;
    std::vector<qint16> samples;
    qint64 syllableStartFrame = 0;
    /// The sample at which the voice key fired; nothing when it did not.
    std::optional<qint64> voiceKeyFrame;
    /// Frames the input skipped within the answer (silence stands in for them) plus those of the
    /// pre-roll that were no longer there; 0 for a whole recording.
    qint64 missingFrames = 0;

    qint64 endFrame() const { return firstFrame + qint64(samples.size()); }
    /// The index of input frame `frame` in `samples`.
    qint64 indexOf(qint64 frame) const { return frame - firstFrame; }
};

/// Cuts one recording per presentation out of the microphone's samples: it listens beside the
/// voice key (a CaptureSink on the device's thread) and keeps the last kPreRollFrames and
/// kLateBeginFrames in a ring,
/// so that an answer reaches back before its syllable for the noise floor; the run marks where an
/// answer begins and ends in input frames and takes the finished answer on its own thread.
/// Memory is bounded: the ring, the open answer up to kMaxAnswerFrames and what is not taken yet.
/// Thread-safe; samplesCaptured() holds a lock only to copy the samples.
class AnswerRecorder final : public CaptureSink
{
public:
    /// Before the syllable start: 300 ms of the room's noise.
    static constexpr qint64 kPreRollFrames = 44100 * 3 / 10;
    /// How late the run may begin an answer after its syllable started (a held-up UI thread, a
    /// sound server that reports the start late) and still have the whole pre-roll.
    static constexpr qint64 kLateBeginFrames = 44100 * 2;
    /// An answer that is not ended is closed at 30 s.
    static constexpr qint64 kMaxAnswerFrames = 44100 * 30;
    /// Finished answers that are not taken are dropped beyond this many, oldest first.
    static constexpr int kMaxFinished = 8;

    explicit AnswerRecorder(qint64 preRollFrames = kPreRollFrames);

    /// Opens the answer of the syllable that starts at input frame `syllableStartFrame` (in the
    /// past, with what the ring still holds, or ahead); an answer still open is closed first.
    void beginAnswer(qint64 syllableStartFrame);
    /// The voice key fired at input frame `frame` in the open answer.
    void markVoiceKey(qint64 frame);
    /// The open answer ends before input frame `endFrame`; it is finished once that frame has
    /// arrived (at once when it has).
    void endAnswer(qint64 endFrame);
    /// Drops the open answer (a rejected or aborted presentation).
    void cancelAnswer();
    bool isAnswerOpen() const;
    /// The oldest finished answer; nothing while none is finished.
    std::optional<RecordedAnswer> takeFinished();

    // CaptureSink, on the device's thread
    void samplesCaptured(qint64 firstFrame, const qint16 *samples, qint64 count) override;

private:
    void appendToOpen(qint64 firstFrame, const qint16 *samples, qint64 count);
    void finishOpen();
    size_t ringIndex(qint64 frame) const;

    const qint64 m_preRollFrames;
    mutable QMutex m_lock; // guards everything below between the device's thread and the run's
    std::vector<qint16> m_ring;
    qint64 m_ringEndFrame = 0; // the frame after the newest in the ring
    qint64 m_ringFrames = 0; // frames held, up to the ring's size
    std::optional<RecordedAnswer> m_open;
    std::optional<qint64> m_openEndFrame;
    std::deque<RecordedAnswer> m_finished;
};

} // namespace orva
