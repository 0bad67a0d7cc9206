// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/AnswerKeeping.h"

#include "audio/OnsetFinder.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>

#include <algorithm>

namespace orva {

namespace {

constexpr int kSampleRate = 44100;

// The marks of one answer with its acoustic onset, as indices into its samples.
StoredAnswer analysed(int presentation, RecordedAnswer answer)
{
    StoredAnswer stored;
    stored.sampleRate = kSampleRate;
    AnswerMarks &marks = stored.marks;
    marks.presentation = presentation;
    marks.syllableStart = answer.indexOf(answer.syllableStartFrame);
    marks.missingFrames = answer.missingFrames;
    if (answer.voiceKeyFrame) {
        marks.voiceKey = answer.indexOf(*answer.voiceKeyFrame);
        const AcousticOnset onset =
            OnsetFinder::find(answer.samples, marks.syllableStart, *marks.voiceKey, kSampleRate);
        marks.kind = onsetKindName(onset.kind);
        if (onset.isDecided())
            marks.acousticOnset = onset.onsetSample;
        marks.voicingOnset = onset.voicingSample;
    }
    stored.samples = std::move(answer.samples);
    return stored;
}

} // namespace

/// Hands the microphone's samples to the recorder and each finished answer to the UI thread.
class AnswerKeeping::Sink final : public CaptureSink
{
public:
    explicit Sink(AnswerKeeping &keeping)
        : m_keeping(keeping)
    { }
    void samplesCaptured(qint64 firstFrame, const qint16 *samples, qint64 count) override
    {
        m_keeping.m_recorder.samplesCaptured(firstFrame, samples, count);
        while (std::optional<RecordedAnswer> answer = m_keeping.m_recorder.takeFinished()) {
            QMetaObject::invokeMethod(
                &m_keeping,
                [keeping = &m_keeping, answer = std::move(*answer)]() mutable {
                    keeping->answerFinished(std::move(answer));
                },
                Qt::QueuedConnection);
        }
    }

private:
    AnswerKeeping &m_keeping;
};

AnswerKeeping::AnswerKeeping(QObject *parent)
    : QObject(parent)
    , m_sink(std::make_unique<Sink>(*this))
{
    m_finders.setMaxThreadCount(1);
}

AnswerKeeping::~AnswerKeeping()
{
    // A finder still running posts to this object; Qt drops what is posted to a deleted object.
    m_finders.waitForDone();
}

CaptureSink &AnswerKeeping::captureSink()
{
    return *m_sink;
}

void AnswerKeeping::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        presentationCancelled();
}

void AnswerKeeping::startRun()
{
    presentationCancelled();
    m_set = {};
    m_runFile.clear();
}

void AnswerKeeping::syllableStarted(int presentation, qint64 syllableStartFrame)
{
    if (!m_enabled)
        return;
    // An answer still open (its end not yet heard) is closed by the recorder with what it has.
    m_recorder.beginAnswer(syllableStartFrame);
    m_presentations.push_back(presentation);
}

void AnswerKeeping::voiceKeyFired(qint64 frame)
{
    m_recorder.markVoiceKey(frame);
}

void AnswerKeeping::answerEnded(qint64 endFrame)
{
    m_recorder.endAnswer(endFrame);
}

void AnswerKeeping::presentationCancelled()
{
    if (!m_recorder.isAnswerOpen())
        return;
    m_recorder.cancelAnswer();
    if (!m_presentations.empty())
        m_presentations.pop_back();
}

void AnswerKeeping::setAnswers(AnswerSet set)
{
    m_set = std::move(set);
}

void AnswerKeeping::waitForAnalyses()
{
    // Answers the device's thread has finished are posted to this thread; the finders post back.
    QCoreApplication::sendPostedEvents(this);
    while (m_pendingAnalyses > 0) {
        m_finders.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    }
}

void AnswerKeeping::answerFinished(RecordedAnswer answer)
{
    if (m_presentations.empty())
        return; // the presentation was cancelled after its answer was finished
    const int presentation = m_presentations.front();
    m_presentations.pop_front();
    if (!m_enabled)
        return;
    ++m_pendingAnalyses;
    m_finders.start([this, presentation, answer = std::move(answer)]() mutable {
        StoredAnswer stored = analysed(presentation, std::move(answer));
        QMetaObject::invokeMethod(
            this, [this, stored = std::move(stored)]() mutable { keep(std::move(stored)); },
            Qt::QueuedConnection);
    });
}

void AnswerKeeping::keep(StoredAnswer answer)
{
    --m_pendingAnalyses;
    const int presentation = answer.marks.presentation;
    auto at =
        std::lower_bound(m_set.answers.begin(), m_set.answers.end(), presentation,
                         [](const StoredAnswer &a, int p) { return a.marks.presentation < p; });
    if (at != m_set.answers.end() && at->marks.presentation == presentation)
        *at = std::move(answer); // the presentation was repeated: its last answer counts
    else
        m_set.answers.insert(at, std::move(answer));
    emit answerKept(presentation);
}

} // namespace orva
