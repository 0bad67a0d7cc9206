// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AnswerRecorder.h"
#include "records/AnswerRecordings.h"

#include <QObject>
#include <QThreadPool>

#include <deque>

namespace orva {

/// Keeps the answers of the current run: it records each presentation's answer beside the voice
/// key (its capture sink goes to the microphone's listeners), finds the acoustic onset of each on
/// a worker thread and holds the run's recorded answers in presentation order for saving and
/// review. Lives on the UI thread; only the capture sink is called from the device's thread. The
/// owner removes the capture sink from the microphone before it destroys this.
class AnswerKeeping final : public QObject
{
    Q_OBJECT

public:
    explicit AnswerKeeping(QObject *parent = nullptr);
    ~AnswerKeeping() override;

    /// The listener of every captured sample; device's thread.
    CaptureSink &captureSink();

    /// Whether answers are recorded ("Antworten aufnehmen"); off drops the open answer.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    /// A new run: the answers and corrections of the previous one are dropped, and it has no run
    /// file yet.
    void startRun();
    /// Presentation `presentation` (from 1) leaves the output at input frame
    /// `syllableStartFrame`; its answer is recorded from a little before.
    void syllableStarted(int presentation, qint64 syllableStartFrame);
    /// The voice key fired at input frame `frame` on the open answer.
    void voiceKeyFired(qint64 frame);
    /// The open answer ends before input frame `endFrame` (its verification window is over).
    void answerEnded(qint64 endFrame);
    /// The open presentation is rejected or aborted: its answer is not kept.
    void presentationCancelled();
    /// An answer is being recorded now (for the status line).
    bool isRecording() const { return m_recorder.isAnswerOpen(); }

    /// The run's recorded answers, by presentation, with the onsets found so far, and its
    /// correction log.
    const AnswerSet &answers() const { return m_set; }
    /// The answers of a run opened from a file, or after a review was taken over.
    void setAnswers(AnswerSet set);
    /// The run file the answers are kept beside: the one the run was opened from or last saved
    /// to; empty for a run that has none yet. A save of the run replaces this file.
    const QString &runFile() const { return m_runFile; }
    void setRunFile(const QString &path) { m_runFile = path; }
    /// Answers whose onset is still being looked for.
    int pendingAnalyses() const { return m_pendingAnalyses; }
    /// Waits until every finished answer is analysed and kept (before a save, in tests).
    void waitForAnalyses();

signals:
    /// The answer of `presentation` is recorded and its onset found.
    void answerKept(int presentation);

private:
    class Sink;
    void answerFinished(RecordedAnswer answer);
    void keep(StoredAnswer answer);

    AnswerRecorder m_recorder;
    std::unique_ptr<Sink> m_sink;
    QThreadPool m_finders; // one worker: the onsets are found in the order the answers came
    bool m_enabled = true;
    std::deque<int> m_presentations; // of the answers begun and not finished yet, oldest first
    int m_pendingAnalyses = 0;
    AnswerSet m_set;
    QString m_runFile;
};

} // namespace orva
